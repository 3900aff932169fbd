// The reset-required decision at connect: whether a unit that has just
// loaded must first be told about, or asked to finish, a firmware update.
#pragma once

#include "dsp_device/capability/firmware/rebase_image.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace dsp_device::session {
struct AttachedUnit;
}

namespace merovane::screen::modal {

// The kind of the reset-required dialog; one byte, 255 = no dialog.
enum class ResetRequired : std::uint8_t {
    RestartPending = 0,
    RestartRequired = 1,
    UpgradeFailed = 2,
    UpgradeInterrupted = 3,
    UpdateNotFinished = 4,
    UpdateNotFinishedDeviceRunning = 5,
    FirmwareUpgradeNeeded = 6,
    UpdateInProgress = 7,
};

// "RestartPending", ...
[[nodiscard]] std::string_view debug_text(ResetRequired kind);

// A kind with its flag: for UpdateNotFinished, a rebase image is available;
// for RestartRequired, the user has to power-cycle the unit.
struct ResetRequiredDialog {
    ResetRequired kind = ResetRequired::RestartPending;
    bool flag = false;
    friend bool operator==(const ResetRequiredDialog&, const ResetRequiredDialog&) = default;
};

// Decides the dialog from the unit's connect-time upgrade status and
// pending restart; logs why under merovane::screen::modal::reset_required.
// `image` is the recovery image the program carries for the unit, if any.
[[nodiscard]] std::optional<ResetRequiredDialog> reset_required_on_connect(
    const dsp_device::session::AttachedUnit& unit,
    const std::optional<dsp_device::capability::firmware::RebaseImage>& image);

// The unit reports a recovery-image update that can still be retried: its
// pending flag, or an interrupted one whose failure is not the invalid slot.
[[nodiscard]] bool rebase_pending_at_connect(const dsp_device::session::AttachedUnit& unit);

} // namespace merovane::screen::modal
