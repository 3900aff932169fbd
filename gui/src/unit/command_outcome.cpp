/*
 * Translates the result of a device session command into the outcome type used on the screen side.
 * to_command_outcome picks one handler by the alternative the result holds and moves any bulky
 * payload across. Device errors take a further step through failure, which singles out a few cases
 * that get an outcome of their own and leaves the others as a general Failed with text.
 */
#include "gui/unit/command_outcome.h"

#include "base/overloaded.h"

namespace merovane::screen::normal_mode {
namespace {

namespace result = dsp_device::session::result;
using dsp_device::device::DeviceError;

// The unit's failure code for an upgrade refused while a rebase is pending,
// and for a recovery-image update refused because the upgrade slot is not
// valid.
constexpr std::uint8_t rebase_pending_failure = 11;
// Each code counts only with its own error kind: a 9 inside UpgradeFailed is not matched and ends
// as outcome::Failed.
constexpr std::uint8_t invalid_slot_failure = 9;

CommandOutcome failure(const DeviceError& error) {
    // Built before the tests because every outcome below carries this same text.
    std::string text = error.to_string();
    if (std::holds_alternative<DeviceError::UpgradeUnfinished>(error.error))
        return outcome::UpgradeInterrupted{std::move(text)};
    if (const auto* f = std::get_if<DeviceError::UpgradeFailed>(&error.error);
        f && f->failure == rebase_pending_failure)
        return outcome::RebasePendingRefusal{std::move(text)};
    if (const auto* f = std::get_if<DeviceError::RecoveryImageFailed>(&error.error);
        f && f->failure == invalid_slot_failure)
        return outcome::RebaseSlotInvalid{std::move(text)};
    return outcome::Failed{std::move(text)};
}

using base::Overloaded;

} // namespace

// The result is taken by value and the handlers bind to it by non-const reference, so they can
// move its data out. Each handler names CommandOutcome as its return type because std::visit needs
// one common type. An alternative without a matching handler fails to compile.
CommandOutcome to_command_outcome(dsp_device::session::CommandResult r) {
    return std::visit(
        Overloaded{
            [](result::CalibrationRead& v) -> CommandOutcome {
                return outcome::CalibrationRead{std::move(v.data)};
            },
            [](result::Done&) -> CommandOutcome { return outcome::Done{}; },
            [](result::ProfileImage& v) -> CommandOutcome {
                return outcome::ProfileImage{std::move(v.image)};
            },
            [](result::DumpImage& v) -> CommandOutcome {
                return outcome::DumpImage{std::move(v.dump)};
            },
            [](result::Upgraded& v) -> CommandOutcome {
                return outcome::UpgradeWritten{v.needs_power_cycle};
            },
            [](result::Rebased&) -> CommandOutcome { return outcome::RebaseCommitted{}; },
            [](result::Settings& v) -> CommandOutcome {
                return outcome::SettingsApplied{v.settings};
            },
            [](result::SignalGeneratorState& v) -> CommandOutcome {
                return outcome::SignalGeneratorState{v.state};
            },
            [](result::CalibrationModeState& v) -> CommandOutcome {
                return outcome::CalibrationModeState{v.state};
            },
            [](result::Failed& v) -> CommandOutcome { return failure(v.error); },
            [](result::Rejected& v) -> CommandOutcome {
                return outcome::Failed{std::string(dsp_device::session::to_string(v.reason))};
            },
        },
        r);
}

} // namespace merovane::screen::normal_mode
