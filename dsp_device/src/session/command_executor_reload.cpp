// The repeated load of the unit, on the application's request.
#include "command_executor_steps.h"
#include "dsp_device/session/device_load.h"

#include <utility>

namespace dsp_device::session::detail {

Step execute(const command::Reload&, TaskContext& context) {
    // A failure is the command's alone: no LoadFailed, no warning, and the
    // background reads planned so far go on.
    auto load = co_await load_device(context.unit);
    if (!load)
        co_return result::Failed{std::move(load).error()};
    // Whatever was left to read belongs to the old load (a recovery load
    // plans nothing, so it would otherwise keep the old plan).
    context.read_plan.clear();
    // A gone event receiver loses Loaded; the task ends at its next wait.
    (void)co_await publish_load(context, std::move(load).value());
    co_return result::Done{};
}

} // namespace dsp_device::session::detail
