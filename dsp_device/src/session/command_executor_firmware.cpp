// The firmware commands: the upgrade with its progress events, and the
// rewrite of the factory image with the carried recovery image.
#include "command_executor_steps.h"

namespace dsp_device::session::detail {

Step execute(command::Upgrade&, TaskContext&) {
    // The upgrade procedures are not in this build yet: refuse rather than
    // leave the command unanswered.
    co_return unsupported();
}

Step execute(const command::Rebase&, TaskContext& context) {
    if (!context.unit.capabilities.rebase)
        co_return unsupported();
    // The recovery image update is not in this build yet.
    co_return unsupported();
}

} // namespace dsp_device::session::detail
