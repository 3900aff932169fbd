/*
 * Decides, from what a unit reports as it connects, whether the user must be shown a dialog about
 * an unfinished firmware or recovery-image update. reset_required_on_connect tests the cases in a
 * fixed order, logs the one that applies and returns its dialog, or nothing when no case does. A
 * running update comes first, then a pending rebase, then the kind and reason of a failed
 * transaction. rebase_pending_at_connect answers the narrower question of whether a rebase is
 * still owed.
 */
#include "gui/dialogs/reset_required.h"

#include "base/log.h"
#include "dsp_device/session/session_event.h"
#include "gui/unit/log_notation.h"

#include <array>
#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

constexpr std::string_view target = "merovane::screen::modal::reset_required";

using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;

// The failure code this unit reports when its upgrade slot is not valid.
constexpr std::uint8_t invalid_upgrade_slot = 9;

// These are the states in which a transaction is under way. Failed is not among them and is
// handled separately by the callers' logic.
bool in_progress(UpgradeState s) {
    return s == UpgradeState::Preparing || s == UpgradeState::ReadyForData ||
           s == UpgradeState::Receiving || s == UpgradeState::Committing;
}

} // namespace

// The kind's number is the index, so the names must stay in the enum's order and a new kind needs
// its name added here.
std::string_view debug_text(ResetRequired kind) {
    static constexpr std::array<std::string_view, 8> names{
        "RestartPending",        "RestartRequired",   "UpgradeFailed",
        "UpgradeInterrupted",    "UpdateNotFinished", "UpdateNotFinishedDeviceRunning",
        "FirmwareUpgradeNeeded", "UpdateInProgress"};
    return names[static_cast<std::size_t>(kind)];
}

// True for a reported pending flag, or for a failed rebase even without the flag. A failed rebase
// with reason 9 and no flag gives false, because that unit needs an ordinary upgrade first. A unit
// without an upgrade status also gives false.
bool rebase_pending_at_connect(const dsp_device::session::AttachedUnit& unit) {
    if (!unit.upgrade_status)
        return false;
    const auto& s = *unit.upgrade_status;
    return s.rebase_pending || (s.state == UpgradeState::Failed && s.kind == UpgradeKind::Rebase &&
                                s.reason != invalid_upgrade_slot);
}

// The image only sets the dialog's second value and, for a failed rebase, the log text; whether a
// dialog appears does not depend on it.
std::optional<ResetRequiredDialog> reset_required_on_connect(
    const dsp_device::session::AttachedUnit& unit,
    const std::optional<dsp_device::capability::firmware::RebaseImage>& image) {
    using normal_mode::debug_text;
    const std::string_view model = debug_text(unit.capabilities.model);
    const dsp_protocol::FwVersion fw{unit.capabilities.major, unit.capabilities.minor};
    const bool have_image = image.has_value();
    // Without a status, the restart flag is the only evidence. It counts only for firmware that
    // restarts itself after an upgrade; on other firmware a pending restart gives no dialog from
    // here.
    if (!unit.upgrade_status) {
        if (unit.requires_restart && unit.capabilities.upgrade_restart) {
            base::error(target,
                        "The device holds a restart pending at connect, and its firmware restarts "
                        "itself after an upgrade, so an upgrade was started and never finished; "
                        "offering a retry rather than a power cycle, which would fall back to the "
                        "factory image",
                        base::field("model", model),
                        base::field("firmware_version", debug_text(fw)));
            return ResetRequiredDialog{ResetRequired::UpgradeInterrupted, have_image};
        }
        return std::nullopt;
    }
    const auto& s = *unit.upgrade_status;
    // Tested before the pending flag and the failure cases, so no retry is offered while the unit
    // is still working.
    if (in_progress(s.state)) {
        base::warn(target,
                   "An update is still in progress on the device at connect; asking the user to "
                   "keep it powered",
                   base::field("model", model),
                   base::field("state", dsp_protocol::to_string(s.state)),
                   base::field("kind", dsp_protocol::to_string(s.kind)));
        return ResetRequiredDialog{ResetRequired::UpdateInProgress, have_image};
    }
    const bool interrupted = s.state == UpgradeState::Failed;
    // A pending rebase outranks a failed ordinary upgrade: with the flag set, Failed and Upgrade
    // give UpdateNotFinished, not UpgradeInterrupted. A failed rebase is let through even with the
    // flag set, because its reason has to be read below.
    if (s.rebase_pending && !(interrupted && s.kind == UpgradeKind::Rebase)) {
        base::warn(target,
                   "The device reports a recovery-image update pending even though its last "
                   "transaction is not reported as an interrupted rebase; offering to retry it "
                   "before any upgrade",
                   base::field("model", model), base::field("firmware_version", debug_text(fw)));
        return ResetRequiredDialog{ResetRequired::UpdateNotFinished, have_image};
    }
    // Nothing pending and nothing failed: no dialog.
    if (!interrupted)
        return std::nullopt;
    const std::string reason(dsp_protocol::upgrade_failure_description(s.reason));
    // After this branch, any remaining failure is treated as one of the recovery image.
    if (s.kind == UpgradeKind::Upgrade) {
        base::error(target,
                    "The device reports its last firmware upgrade as interrupted; offering a retry",
                    base::field("model", model), base::field("firmware_version", debug_text(fw)),
                    base::field("reason", reason));
        return ResetRequiredDialog{ResetRequired::UpgradeInterrupted, have_image};
    }
    // Must come before the image check, since having an image would otherwise lead to a rebase
    // retry that this reason rules out.
    if (s.reason == invalid_upgrade_slot) {
        base::error(target,
                    "The device reports its last recovery image update as interrupted because its "
                    "upgrade slot is not valid; nothing was erased, so an ordinary firmware "
                    "upgrade is offered instead",
                    base::field("model", model), base::field("firmware_version", debug_text(fw)),
                    base::field("reason", "the upgrade slot is not valid, upgrade first"));
        return ResetRequiredDialog{ResetRequired::FirmwareUpgradeNeeded, have_image};
    }
    // The image is known to be present on this path, hence the plain true.
    if (have_image) {
        base::error(target,
                    "The device reports its last recovery image update as interrupted; offering to "
                    "retry it",
                    base::field("model", model), base::field("reason", reason));
        return ResetRequiredDialog{ResetRequired::UpdateNotFinished, true};
    }
    // Both branches log the same error; the first adds the sector when a fingerprint was read, in
    // hexadecimal, so 4096 appears as 0x1000.
    if (unit.factory_fingerprint)
        base::error(target,
                    "The device reports its last recovery image update as interrupted, and this "
                    "build carries no recovery image for it; it cannot be retried from here",
                    base::field("model", model), base::field("reason", reason),
                    base::field("first_user_sector",
                                fmt::format("{:#x}", unit.factory_fingerprint->first_user_sector)));
    else
        base::error(target,
                    "The device reports its last recovery image update as interrupted, and this "
                    "build carries no recovery image for it; it cannot be retried from here",
                    base::field("model", model), base::field("reason", reason));
    // The same kind as the retry case above, but false tells the dialog that there is no image to
    // retry with.
    return ResetRequiredDialog{ResetRequired::UpdateNotFinished, false};
}

} // namespace merovane::screen::modal
