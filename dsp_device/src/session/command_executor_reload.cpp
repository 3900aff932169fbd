// The repeated load of the unit.
#include "command_executor_steps.h"

namespace dsp_device::session::detail {

Step execute(const command::Reload&, TaskContext&) {
    // The device load is not in this build yet: refuse rather than leave
    // the command unanswered.
    co_return unsupported();
}

} // namespace dsp_device::session::detail
