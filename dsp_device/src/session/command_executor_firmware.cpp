// The firmware commands: the upgrade and the rewrite of the factory image
// with the carried recovery image, each with its progress forwarded as
// events before the reply.
#include "base/async/watch.h"
#include "command_executor_steps.h"
#include "dsp_device/capability/firmware/rebase.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "dsp_device/session/command_executor.h"

#include <optional>
#include <utility>

namespace dsp_device::session::detail {

namespace {

using capability::firmware::ProgressValue;

// A fresh progress route: nothing published yet.
base::watch::Channel<ProgressValue> progress_route() {
    return base::watch::channel<ProgressValue>(std::nullopt);
}

} // namespace

Step execute(command::Upgrade& command, TaskContext& context) {
    auto route = progress_route();
    // The operation owns the sending side; the channel closes when it ends,
    // which ends the forwarder after the last phase.
    auto upgrade = capability::firmware::upgrade_firmware(context.unit, std::move(route.sender),
                                                          command.images);
    auto upgraded = co_await upgrade_with_progress(std::move(upgrade), std::move(route.receiver),
                                                   context.events, context.serial_number);
    if (!upgraded)
        co_return result::Failed{std::move(upgraded).error()};
    co_return result::Upgraded{*upgraded == capability::firmware::RestartKind::NeedsPowerCycle};
}

Step execute(const command::Rebase& command, TaskContext& context) {
    if (!context.unit.capabilities.rebase)
        co_return unsupported();
    auto route = progress_route();
    auto rebase =
        capability::firmware::rebase_firmware(context.unit, command.image, std::move(route.sender));
    auto rebased = co_await upgrade_with_progress(std::move(rebase), std::move(route.receiver),
                                                  context.events, context.serial_number);
    if (!rebased)
        co_return result::Failed{std::move(rebased).error()};
    co_return result::Rebased{};
}

} // namespace dsp_device::session::detail
