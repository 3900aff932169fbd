// The executor's steps, one per command: each runs its command to the
// result it ends with. Gates come first and send nothing; operation failures
// become result::Failed. Events a step publishes itself go out before it
// returns, so they always precede the command's outcome.
#pragma once

#include "dsp_device/session/command.h"
#include "dsp_device/session/task_context.h"

#include <asio/awaitable.hpp>

namespace dsp_device::session::detail {

using Step = asio::awaitable<CommandResult>;

// Profiles.
[[nodiscard]] Step execute(const command::ReadProfile& command, TaskContext& context);
[[nodiscard]] Step execute(const command::RepairProfile& command, TaskContext& context);
[[nodiscard]] Step execute(const command::WriteProfile& command, TaskContext& context);
[[nodiscard]] Step execute(const command::ReloadProfile& command, TaskContext& context);

// Never run here: the device task's loop takes every Set into the
// pending-settings table. Panics.
[[nodiscard]] Step execute(const command::Set& command, TaskContext& context);

// Firmware.
[[nodiscard]] Step execute(command::Upgrade& command, TaskContext& context);
[[nodiscard]] Step execute(const command::Rebase& command, TaskContext& context);

// The unit as a whole and its settings.
[[nodiscard]] Step execute(const command::FullDump& command, TaskContext& context);
[[nodiscard]] Step execute(const command::RestoreSettings& command, TaskContext& context);
[[nodiscard]] Step execute(const command::Reset& command, TaskContext& context);
[[nodiscard]] Step execute(const command::SetTelemetryPolling& command, TaskContext& context);
[[nodiscard]] Step execute(const command::RetryParkedSettings& command, TaskContext& context);
[[nodiscard]] Step execute(const command::Reload& command, TaskContext& context);

// Signal generator and calibration.
[[nodiscard]] Step execute(const command::SignalGenerator& command, TaskContext& context);
[[nodiscard]] Step execute(const command::CalibrationMode& command, TaskContext& context);
[[nodiscard]] Step execute(const command::Calibrate& command, TaskContext& context);
[[nodiscard]] Step execute(const command::CalibrationValue& command, TaskContext& context);

// The reply of a gate that refuses: nothing has been sent.
[[nodiscard]] inline CommandResult unsupported() {
    return result::Rejected{CommandRejection::Unsupported};
}

// Done, or Failed with the operation's error.
template <class R>
[[nodiscard]] CommandResult done_or_failed(R outcome) {
    if (!outcome)
        return result::Failed{std::move(outcome).error()};
    return result::Done{};
}

} // namespace dsp_device::session::detail
