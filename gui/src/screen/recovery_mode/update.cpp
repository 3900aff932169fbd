/*
 * Drives the recovery screen: each message changes the state and may yield an action, an export
 * job or a key to scroll to for the caller to carry out. The operation field holds the one device
 * command in flight and blocks another from starting, while the modal field holds the open dialog.
 * Results of a reflash or a factory reset step are first recorded in its progress; a later
 * animation tick acts on them once the bar has settled, and for a factory reset that tick also
 * sends the next write. Restarts and rebases have no such delay on failure.
 */
#include "gui/screen/recovery_mode/update.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"
#include "gui/unit/log_notation.h"

#include <fmt/format.h>

namespace merovane::screen::recovery_mode {
namespace {

constexpr std::string_view target = "merovane::screen::recovery_mode";
namespace session = dsp_device::session;
namespace outcome = normal_mode::outcome;
using modal::ResetRequired;

using base::Overloaded;

// Bytes taken from a slot when its raw image is exported; a dump that holds fewer from the slot's
// offset on yields no export.
constexpr std::size_t slot_image_size = 0x37C00;

RecoveryAction send(dsp_protocol::SerialNumber serial, session::Command command) {
    return app::UnitCommand{serial, std::move(command)};
}

// Replaces whatever dialog is open. What the flag means depends on the kind: for RestartRequired
// it carries the low bit of the success flag, for UpdateNotFinished whether a rebase image exists.
void show_prompt(RecoveryModeState& s, ResetRequired kind, bool flag = false) {
    s.modal = dialog::ResetRequired{modal::ResetRequiredDialog{kind, flag}};
}

// The rebase offered again: kind 4, its flag saying whether it can run.
void offer_rebase(RecoveryModeState& s) {
    show_prompt(s, ResetRequired::UpdateNotFinished, s.rebase_image.has_value());
}

std::string profile_name(std::size_t slot) {
    return fmt::format("Profile {}", slot);
}

// Null when nothing runs or something else does. The pointer leads into s.operation, so it dangles
// once the operation is reset or assigned; copy or move out what is still needed first.
template <class T>
T* in_flight(RecoveryModeState& s) {
    return s.operation ? std::get_if<T>(&*s.operation) : nullptr;
}

template <class T>
T* open_dialog(RecoveryModeState& s) {
    return s.modal ? std::get_if<T>(&*s.modal) : nullptr;
}

// Step numbers double as profile ids: step 0 restores the settings, and step 2 writes profile 2. A
// step that is no valid id yields no command.
std::optional<RecoveryAction> profile_write(const RecoveryModeState& s,
                                            const FactoryResetRun& run) {
    auto slot = dsp_protocol::ProfileId::from_byte(static_cast<std::uint8_t>(run.step));
    if (!slot)
        return std::nullopt;
    return send(s.serial, session::command::WriteProfile{run.default_profile, *slot});
}

// A step's success: learn its duration, note the profile it wrote, then
// start the next step or end the reset.
std::optional<RecoveryAction> factory_step_succeeded(RecoveryModeState& s, FactoryResetRun run,
                                                     Instant now) {
    // The progress is already finished here, so measured() stops at the finish time and the
    // closing run of the bar is not learnt as part of the step.
    record_duration(s.estimates,
                    run.step == 0 ? EstimateKind::SettingsRestore : EstimateKind::ProfileWrite,
                    run.progress.measured(now));
    if (run.step >= 1 && run.step < factory_reset_steps) {
        // Steps count profiles from 1 and the array from 0, so step 2 fills index 1. From here on
        // an export of this slot serialises the new profile first, rather than reading the flash
        // dump.
        s.slot_profiles[run.step - 1] = run.default_profile;
        if (auto slot = dsp_protocol::ProfileId::from_byte(static_cast<std::uint8_t>(run.step)))
            classify_slot(s, *slot);
    }
    // The caller has already cleared s.operation, so returning here without storing the run again
    // is what ends the reset.
    if (run.step + 1 >= factory_reset_steps) {
        base::info(target, "Factory reset complete");
        s.modal.reset();
        return action::Notify{
            "Factory reset complete - settings and all four profiles are back to their defaults"};
    }
    ++run.step;
    // The run keeps the estimates it began with, so the total behind the overall bar stays put.
    // What was just learnt goes into s.estimates and serves a later reset.
    run.progress = TimedProgress::start(now, run.estimates[run.step]);
    // Built before the run is moved into s.operation below, as it reads the step and the profile
    // from it.
    auto next = profile_write(s, run);
    s.operation = operation::FactoryReset{std::move(run)};
    return next;
}

// Waiting for settled() lets the bar reach its end before a prompt or the next step appears. The
// operation stays in flight during that wait, so new commands are still refused.
std::optional<RecoveryAction> animation_tick(RecoveryModeState& s, Instant now) {
    if (auto* r = in_flight<operation::Reflash>(s)) {
        if (!r->progress.settled(now))
            return std::nullopt;
        // Copied because the reset on the next line destroys the progress that holds it.
        const ProgressOutcome result = *r->progress.outcome;
        s.operation.reset();
        if (const auto* ok = std::get_if<ProgressSuccess>(&result)) {
            // The low bit was set from needs_power_cycle when the write was reported, so a unit
            // that needs one gets the prompt with its flag true.
            show_prompt(s, ResetRequired::RestartRequired, (ok->flag & 1U) != 0);
        } else {
            base::warn(target, "Failed to reflash firmware",
                       base::field("error", std::get<ProgressFailure>(result).text));
            show_prompt(s, ResetRequired::UpgradeFailed);
        }
        return std::nullopt;
    }
    if (auto* f = in_flight<operation::FactoryReset>(s)) {
        if (!f->run.progress.settled(now))
            return std::nullopt;
        // Moved out before the reset, since f points into the operation. On success the run goes
        // back into s.operation with its next step.
        FactoryResetRun run = std::move(f->run);
        s.operation.reset();
        const ProgressOutcome result = *run.progress.outcome;
        if (const auto* failed = std::get_if<ProgressFailure>(&result)) {
            base::warn(target, "Factory reset stopped part way through",
                       base::field("step", normal_mode::factory_reset_step_text(
                                               static_cast<std::uint8_t>(run.step))),
                       base::field("error", failed->text));
            // The failure text goes into the factory reset dialog if that is still the open one.
            // If the user has closed or replaced it, the failure is only logged.
            if (auto* d = open_dialog<dialog::FactoryReset>(s))
                d->result = failed->text;
            return std::nullopt;
        }
        return factory_step_succeeded(s, std::move(run), now);
    }
    // The wait starts when the unit accepts the restart, which sets leaving, and not when the
    // command is sent.
    if (auto* r = in_flight<operation::Restart>(s)) {
        // A unit that accepted the restart leaves the bus, and this state
        // with it; one still here once the wait has passed stayed.
        if (!r->leaving || now - r->leaving->started_at < r->leaving->expected)
            return std::nullopt;
        base::warn(target, "The device accepted the restart but did not restart");
        s.operation.reset();
        // Set before the status text below is derived from the state. It stays set until another
        // operation starts, as each of the four functions that start one clears it.
        s.restart_missed = true;
        // Said where the user may be looking by now as well as under the
        // button.
        return action::Notify{*restart_status_text(s)};
    }
    // A rebase ends by its own outcome.
    return std::nullopt;
}

// Only marks the step as done; the next write goes out from animation_tick once the bar has
// settled. A repeated success changes nothing, because the progress keeps its first outcome.
void finish_factory_step(RecoveryModeState& s, Instant now) {
    if (auto* f = in_flight<operation::FactoryReset>(s))
        f->run.progress.finish(now, ProgressSuccess{});
}

std::optional<RecoveryAction> command_result(RecoveryModeState& s, normal_mode::CommandOutcome o,
                                             Instant now) {
    return std::visit(
        Overloaded{
            [&](const outcome::Done&) -> std::optional<RecoveryAction> {
                // Checking leaving keeps a second Done from starting the wait over.
                if (auto* r = in_flight<operation::Restart>(s); r && !r->leaving)
                    r->leaving = TimedProgress::start(now, restart_wait);
                // A factory reset step may report success as Done or as SettingsApplied, so both
                // handlers end the step.
                finish_factory_step(s, now);
                return std::nullopt;
            },
            [&](const outcome::SettingsApplied& a) -> std::optional<RecoveryAction> {
                // Kept even when no factory reset is running, because the factory reset dialog
                // builds its settings snapshot from it when opened.
                s.settings_read_back = a.settings;
                finish_factory_step(s, now);
                return std::nullopt;
            },
            [&](const outcome::UpgradeWritten& w) -> std::optional<RecoveryAction> {
                if (auto* r = in_flight<operation::Reflash>(s)) {
                    // Recorded as soon as the write is reported, while the restart prompt waits
                    // for the bar to settle.
                    s.upgrade_written = true;
                    s.reflash_done = true;
                    r->progress.finish(now, ProgressSuccess{static_cast<std::uint8_t>(
                                                w.needs_power_cycle ? 1 : 0)});
                }
                return std::nullopt;
            },
            [&](const outcome::RebaseCommitted&) -> std::optional<RecoveryAction> {
                // A commit that no rebase is waiting for is ignored, so it cannot close an
                // unrelated dialog or clear another operation.
                if (!in_flight<operation::Rebase>(s))
                    return std::nullopt;
                base::info(target, "The recovery image update committed");
                s.operation.reset();
                // Lifts the block that makes begin_reflash refuse while a rebase is pending.
                s.rebase_pending = false;
                s.modal.reset();
                return action::Notify{"The update finished"};
            },
            [&](const outcome::UpgradeInterrupted& e) -> std::optional<RecoveryAction> {
                // The upgrade prompt is meant for a refused restart. For another operation the
                // same outcome is handled as an ordinary failure of whatever is in flight.
                if (!in_flight<operation::Restart>(s))
                    return on_recovery_command_failed(s, now, e.text);
                base::error(target,
                            "The device refused to restart: its last upgrade was interrupted",
                            base::field("error", e.text));
                s.operation.reset();
                show_prompt(s, ResetRequired::UpgradeInterrupted);
                return std::nullopt;
            },
            [&](const outcome::RebasePendingRefusal& e) -> std::optional<RecoveryAction> {
                base::error(target,
                            "The device refused the reflash: a recovery image update is pending",
                            base::field("error", e.text));
                // The reflash is dropped at once instead of being finished as a failure, so no
                // tick later replaces the rebase offer with the UpgradeFailed prompt.
                if (in_flight<operation::Reflash>(s))
                    s.operation.reset();
                s.rebase_pending = true;
                offer_rebase(s);
                return std::nullopt;
            },
            [&](const outcome::RebaseSlotInvalid& e) -> std::optional<RecoveryAction> {
                base::error(target,
                            "The recovery image update failed: the upgrade slot is not valid; "
                            "offering a reflash instead",
                            base::field("error", e.text));
                if (in_flight<operation::Rebase>(s))
                    s.operation.reset();
                // Must be cleared for the prompt below to work: its retry goes through
                // begin_reflash, which would otherwise refuse and offer the rebase again.
                s.rebase_pending = false;
                show_prompt(s, ResetRequired::FirmwareUpgradeNeeded);
                return std::nullopt;
            },
            [&](const outcome::Failed& e) -> std::optional<RecoveryAction> {
                return on_recovery_command_failed(s, now, e.text);
            },
            [](const auto&) -> std::optional<RecoveryAction> { return std::nullopt; },
        },
        o);
}

RecoveryUpdateResult export_selected(RecoveryModeState& s, dsp_protocol::ProfileId slot,
                                     bool& file_dialog_open) {
    // One file dialog at a time: a second click while it is open does nothing.
    if (file_dialog_open)
        return {};
    // Fetched before the dialog flag is set, so a slot that cannot be exported does not leave
    // exports blocked.
    auto bytes = export_profile_bytes(s, slot);
    if (!bytes) {
        base::warn(target, "Export requested for a profile outside the flash dump; ignoring",
                   base::field("profile_id", static_cast<std::int64_t>(slot.value())));
        return {};
    }
    // Stays set until a ProfileSavedToDisk message arrives. The caller has to send one for a
    // cancelled or failed export as well, or later clicks on export do nothing.
    file_dialog_open = true;
    ExportJob job;
    job.model = s.model;
    job.serial = s.serial;
    job.slot = slot;
    // The job owns its bytes, so later changes to the slot or the loaded dump do not alter what is
    // being saved.
    job.image = std::make_shared<const base::Bytes>(std::move(*bytes));
    job.stem = fmt::format("profile_{}", slot.value());
    return {std::nullopt, std::move(job)};
}

// The dialog data comes by value because several branches clear or replace s.modal, where the
// original lives. A payload that does not fit the prompt's kind is ignored and leaves the prompt
// open.
RecoveryUpdateResult reset_required_message(RecoveryModeState& s, modal::ResetRequiredDialog p,
                                            std::uint8_t payload, Instant now) {
    switch (payload) {
    case 0: // Dismiss
        s.modal.reset();
        return {};
    case 1: // Retry
        if (p.kind == ResetRequired::UpgradeFailed || p.kind == ResetRequired::UpgradeInterrupted ||
            p.kind == ResetRequired::FirmwareUpgradeNeeded) {
            base::info(target, "Retrying an interrupted firmware upgrade by reflashing");
            // Must come before begin_reflash, which may put the rebase offer in the modal instead;
            // in the other order this dialog would cover that offer.
            s.modal = dialog::Reflash{};
            return {begin_reflash(s, now), std::nullopt};
        }
        return {};
    case 2: // RetryFinish
        // UpdateNotFinished relies on the flag stored when the prompt was made, the other kind
        // looks for the image now. retry_rebase checks for the image again in both cases.
        if ((p.kind == ResetRequired::UpdateNotFinished && p.flag) ||
            (p.kind == ResetRequired::UpdateNotFinishedDeviceRunning && s.rebase_image))
            return {retry_rebase(s), std::nullopt};
        return {};
    case 3: // FinishLater
        // Postponing leaves the state as it is apart from the dialog; nothing is sent to the unit.
        if (p.kind == ResetRequired::UpdateNotFinishedDeviceRunning) {
            base::info(target, "The step that finishes the firmware upgrade was left for now; it "
                               "runs again on the next connect");
            s.modal.reset();
        }
        return {};
    default:
        return {};
    }
}

// The restart, with the status under its button brought into view, where
// the user pressed it.
RecoveryUpdateResult start_restart(RecoveryModeState& s) {
    auto started = begin_recovery_command(s);
    // Refused when another operation is in flight: the dialog then stays open and nothing is
    // scrolled. On success begin_recovery_command has already closed the dialog.
    if (!started)
        return {};
    return {std::move(started), std::nullopt, std::string(restart_status_key)};
}

RecoveryUpdateResult modal_message(RecoveryModeState& s, RecoveryModalMessage m, Instant now,
                                   bool& file_dialog_open) {
    // A late click on a dialog that has since closed or changed does nothing.
    if (!s.modal || s.modal->index() != m.target)
        return {};
    // The bit has opposite senses: payload 1 confirms a restart, but closes the factory reset and
    // reflash dialogs. Payload 0 does the reverse.
    const bool bit0 = (m.payload & 1U) != 0;
    // The handlers get a reference into s.modal, so after resetting or replacing the modal they
    // must not touch the dialog again.
    return std::visit(Overloaded{
                          [&](dialog::ExportProfiles& d) -> RecoveryUpdateResult {
                              // Slot ids are tried first, so the codes for export and close have
                              // to stay outside the range of valid ids.
                              if (auto slot = dsp_protocol::ProfileId::from_byte(m.payload)) {
                                  d.selected = *slot;
                                  return {};
                              }
                              if (m.payload == export_profiles::export_selected)
                                  return export_selected(s, d.selected, file_dialog_open);
                              if (m.payload >= export_profiles::close)
                                  s.modal.reset();
                              return {};
                          },
                          [&](dialog::FactoryReset&) -> RecoveryUpdateResult {
                              if (bit0) {
                                  s.modal.reset();
                                  return {};
                              }
                              return {begin_factory_reset(s, now), std::nullopt};
                          },
                          [&](dialog::RestartDevice&) -> RecoveryUpdateResult {
                              if (!bit0) {
                                  s.modal.reset();
                                  return {};
                              }
                              return start_restart(s);
                          },
                          [&](dialog::Reflash&) -> RecoveryUpdateResult {
                              if (bit0) {
                                  s.modal.reset();
                                  return {};
                              }
                              return {begin_reflash(s, now), std::nullopt};
                          },
                          [&](dialog::ResetRequired& d) -> RecoveryUpdateResult {
                              return reset_required_message(s, d.prompt, m.payload, now);
                          },
                      },
                      *s.modal);
}

// Cancelling is the user's own choice and gives no notice; success and failure are both logged and
// shown.
std::optional<RecoveryAction> profile_saved(const message::ProfileSavedToDisk& m) {
    return std::visit(
        Overloaded{
            [](const file_ops::ExportCancelled&) -> std::optional<RecoveryAction> {
                return std::nullopt;
            },
            [&](const file_ops::ExportSaved& saved) -> std::optional<RecoveryAction> {
                base::info(target, "Profile saved to disk",
                           base::field("profile_id", static_cast<std::int64_t>(m.slot.value())),
                           base::field("path", saved.path.string()));
                return action::Notify{fmt::format(
                    "{} saved to \"{}\"", dsp_protocol::to_string(m.slot), saved.path.string())};
            },
            [&](const file_ops::ExportFailed& failed) -> std::optional<RecoveryAction> {
                base::warn(target, "Failed to save profile to disk",
                           base::field("error", failed.error ? failed.error->text
                                                             : std::string("unknown error")),
                           base::field("filepath", failed.path.string()));
                return action::Notify{
                    fmt::format("Failed to save profile {} to disk", m.slot.value())};
            },
        },
        m.outcome);
}

} // namespace

// The phrases start in lower case and have no full stop because they are also placed inside longer
// messages, for example after "firmware upgrade failed: ".
std::string_view rejection_text(session::CommandRejection reason) {
    switch (reason) {
    case session::CommandRejection::Superseded:
        return "superseded by a newer request";
    case session::CommandRejection::QueueFull:
        return "the device is busy";
    case session::CommandRejection::DeviceGone:
        return "the device was disconnected";
    case session::CommandRejection::Unsupported:
        return "not supported by this device";
    case session::CommandRejection::NotAccepted:
        return "the device did not accept the value";
    }
    // Reached only for a value outside the named cases, so the function returns text even then.
    return "the device did not accept the value";
}

// Composes the dialog text from the step that failed. With step 3, profiles 1 and 2 are listed as
// restored along with the settings, and profiles 3 and 4 as left as they were.
std::string factory_reset_failure_text(std::size_t step, const std::string& error) {
    if (step == 0) {
        // This case is recognised by wording alone. If the phrase in the error text changes, the
        // user gets the general message below instead.
        if (error.find("declined the settings restore") != std::string::npos)
            return "Your device would not restore its settings.\n\nIt accepted the request and "
                   "then ignored it, which is what a device does while it is waiting to be "
                   "restarted, while it is in standby, or when it cannot vouch for its stored "
                   "settings.\n\nTurn the device off and on again, then run the factory reset "
                   "once more. Nothing has been changed.";
        return fmt::format("Your device's settings could not be restored.\n\n{}\n\nNothing has "
                           "been changed. Turn the device off and on again, then try once more.",
                           error);
    }
    // Capped at the last profile so that the list of profiles left is not empty, whatever step is
    // passed.
    const std::size_t k = std::min<std::size_t>(step, 4);
    std::vector<std::string> written;
    for (std::size_t i = 1; i < k; ++i)
        written.push_back(profile_name(i));
    std::vector<std::string> left;
    for (std::size_t i = k; i <= 4; ++i)
        left.push_back(profile_name(i));
    // At step 1 no profile has been written yet, so the settings are named alone and the empty
    // list is not joined.
    const std::string done = k == 1 ? std::string("the device settings were")
                                    : fmt::format("the device settings and {} were",
                                                  normal_mode::join_with_and(written));
    return fmt::format("{} could not be written.\n\n{}\n\nThe factory reset stopped there: {} "
                       "restored, and {} left as {} were. Turn the device off and on again, then "
                       "run the factory reset once more.",
                       profile_name(k), error, done, normal_mode::join_with_and(left),
                       k == 4 ? "it" : "they");
}

// Gives the text to show when the unit goes away during a reflash or a factory reset, and nothing
// for a restart, a rebase or an idle screen. The state is only read, so clearing the operation is
// left to the caller.
std::optional<std::string> interrupted_by_detach(const RecoveryModeState& s) {
    if (const auto* r = s.operation ? std::get_if<operation::Reflash>(&*s.operation) : nullptr) {
        // A written image is the restart's business, not a failure.
        const auto* failed =
            r->progress.outcome ? std::get_if<ProgressFailure>(&*r->progress.outcome) : nullptr;
        if (r->progress.outcome && !failed)
            return std::nullopt;
        // A failure recorded while the bar was still running out names the real cause, so it is
        // preferred; with no outcome yet, the disconnection itself is the cause.
        const std::string error =
            failed ? failed->text
                   : std::string(rejection_text(session::CommandRejection::DeviceGone));
        base::warn(target, "Failed to reflash firmware", base::field("error", error));
        return "Error: firmware upgrade failed: " + error;
    }
    const auto* f = s.operation ? std::get_if<operation::FactoryReset>(&*s.operation) : nullptr;
    if (!f)
        return std::nullopt;
    std::string text = factory_reset_failure_text(
        f->run.step, std::string(rejection_text(session::CommandRejection::DeviceGone)));
    // The recorded failure text was already composed for its step by on_recovery_command_failed,
    // so it replaces the disconnection text as it stands.
    if (f->run.progress.outcome)
        if (const auto* failed = std::get_if<ProgressFailure>(&*f->run.progress.outcome))
            text = failed->text;
    base::warn(target, "Factory reset stopped part way through",
               base::field("step", normal_mode::factory_reset_step_text(
                                       static_cast<std::uint8_t>(f->run.step))),
               base::field("error", text));
    return text;
}

// The checks run from the operation in flight to the pending rebase and then the image. The
// operation is stored before the command is returned, so a further click is refused even before
// the unit has answered.
std::optional<RecoveryAction> begin_reflash(RecoveryModeState& s, Instant now) {
    if (in_flight<operation::Reflash>(s)) {
        // A second click on "Flash" must not send a second upgrade.
        base::debug(target, "A reflash is already in flight; ignoring the second request");
        return std::nullopt;
    }
    if (s.operation) {
        base::warn(target, "Not reflashing: another recovery command is in flight; ignoring");
        return std::nullopt;
    }
    if (s.rebase_pending) {
        base::error(target, "Not reflashing: a recovery image update is pending, and a reflash "
                            "would erase the only bootable image; offering the rebase again");
        offer_rebase(s);
        return std::nullopt;
    }
    // Checked before the state is touched, so a missing image leaves no operation behind that
    // would block other commands.
    if (!s.reflash_image)
        return action::Notify{"Error: no firmware image available for this model"};
    s.restart_missed = false;
    s.operation =
        operation::Reflash{TimedProgress::start(now, estimate(s.estimates, EstimateKind::Upgrade))};
    return send(s.serial, session::command::Upgrade{
                              dsp_device::capability::firmware::upgrade_images(*s.reflash_image)});
}

std::optional<RecoveryAction> begin_factory_reset(RecoveryModeState& s, Instant now) {
    if (s.operation)
        return std::nullopt;
    FactoryResetRun run;
    // Built once from the model and reused by each profile step, so the slots all receive the same
    // defaults.
    run.default_profile = dsp_protocol::default_channels(s.model);
    run.step = 0;
    // Estimates for all steps are taken up front, because the overall fraction and remaining time
    // need the later steps before they begin.
    run.estimates[0] = estimate(s.estimates, EstimateKind::SettingsRestore);
    for (std::size_t i = 1; i < factory_reset_steps; ++i)
        run.estimates[i] = estimate(s.estimates, EstimateKind::ProfileWrite);
    run.progress = TimedProgress::start(now, run.estimates[0]);
    s.restart_missed = false;
    s.operation = operation::FactoryReset{std::move(run)};
    return send(s.serial, session::command::RestoreSettings{});
}

std::optional<RecoveryAction> begin_recovery_command(RecoveryModeState& s) {
    if (s.operation)
        return std::nullopt;
    s.modal.reset();
    s.restart_missed = false;
    // Starts with leaving unset; the Done outcome fills it in, and until then animation_tick
    // leaves the restart alone.
    s.operation = operation::Restart{};
    return send(s.serial, session::command::Reset{});
}

std::optional<RecoveryAction> retry_rebase(RecoveryModeState& s) {
    if (s.operation)
        return std::nullopt;
    if (!s.rebase_image) {
        base::warn(target, "Rebase retry requested with no rebase image for this unit");
        return std::nullopt;
    }
    base::info(target, "Retrying an interrupted recovery image update",
               base::field("first_user_sector",
                           static_cast<std::int64_t>(s.rebase_image->first_user_sector)),
               base::field("len", static_cast<std::int64_t>(s.rebase_image->image.size())));
    s.restart_missed = false;
    s.operation = operation::Rebase{};
    // This kind matches neither retry nor finish later in reset_required_message, so its buttons
    // can at most dismiss it. The rebase's outcome then replaces or closes the prompt.
    show_prompt(s, ResetRequired::UpdateInProgress);
    return send(s.serial, session::command::Rebase{*s.rebase_image});
}

// Ends a restart or a rebase at once, but only records the failure of a reflash or a factory reset
// step, whose bar first runs out. Rejected commands arrive here too, so they are treated like
// failures reported by the unit.
std::optional<RecoveryAction> on_recovery_command_failed(RecoveryModeState& s, Instant now,
                                                         const std::string& error) {
    if (!s.operation) {
        base::warn(target, "A recovery-mode command failed with nothing in flight",
                   base::field("error", error));
        return std::nullopt;
    }
    return std::visit(
        Overloaded{
            [&](operation::Restart&) -> std::optional<RecoveryAction> {
                base::warn(target, "Failed to restart the device", base::field("error", error));
                s.operation.reset();
                return action::Notify{
                    "Your device could not be restarted. Please turn it off and on again"};
            },
            [&](operation::Rebase&) -> std::optional<RecoveryAction> {
                base::error(target, "The recovery image update failed; offering it again",
                            base::field("error", error));
                s.operation.reset();
                // Keeps begin_reflash refusing from now on, until a rebase commits or its slot is
                // reported as not valid.
                s.rebase_pending = true;
                offer_rebase(s);
                return std::nullopt;
            },
            [&](operation::Reflash& r) -> std::optional<RecoveryAction> {
                r.progress.finish(now, ProgressFailure{error});
                return std::nullopt;
            },
            [&](operation::FactoryReset& f) -> std::optional<RecoveryAction> {
                // The text is composed now, while the failed step is known, and is later shown or
                // logged unchanged.
                f.run.progress.finish(
                    now, ProgressFailure{factory_reset_failure_text(f.run.step, error)});
                return std::nullopt;
            },
        },
        *s.operation);
}

// Prefers the parsed profile and writes it in the format the unit supports. With no parsed
// profile, or if serialising fails, it falls back to the raw bytes of the loaded dump.
std::optional<base::Bytes> export_profile_bytes(const RecoveryModeState& s,
                                                dsp_protocol::ProfileId slot) {
    // Profile 1 is at index 0. An id of 0 would wrap to a huge index and fail the size check.
    const std::size_t i = slot.value() - 1U;
    if (i < s.slot_profiles.size() && s.slot_profiles[i]) {
        const auto version = s.capabilities.profile_format_v2 ? dsp_protocol::FormatVersion::V2
                                                              : dsp_protocol::FormatVersion::V1;
        if (auto image = dsp_protocol::serialise_profile(*s.slot_profiles[i], version, s.model))
            return std::move(image).value();
    }
    if (!s.load)
        return std::nullopt;
    // A damaged slot is exported as it lies; the importer parses it again.
    const auto bytes = s.load->dump.bytes();
    // Profile n starts n blocks into the dump, so the first profile begins at block 1 and not at
    // block 0.
    const std::size_t offset = std::size_t{slot.value()} * dsp_protocol::FlashDump::block_size;
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end, making a short dump look long enough.
    if (offset > bytes.size() || bytes.size() - offset < slot_image_size)
        return std::nullopt;
    const auto image = bytes.subspan(offset, slot_image_size);
    return base::Bytes(image.begin(), image.end());
}

RecoveryUpdateResult recovery_mode_update(RecoveryModeState& s, RecoveryModeMessage message,
                                          Instant now, bool& file_dialog_open) {
    // A tick carries its own time, which replaces the caller's so that drawn_at and the progress
    // checks use the same instant.
    if (const auto* tick = std::get_if<message::AnimationTick>(&message))
        now = tick->now;
    s.drawn_at = now;
    return std::visit(
        Overloaded{
            [&](message::OpenReflash&) -> RecoveryUpdateResult {
                // Opening a dialog replaces the current one but leaves a running operation alone,
                // so its results still arrive.
                s.modal = dialog::Reflash{};
                return {};
            },
            [&](message::OpenRestartDevice&) -> RecoveryUpdateResult {
                s.modal = dialog::RestartDevice{};
                return {};
            },
            [&](message::OpenExportProfiles&) -> RecoveryUpdateResult {
                s.modal = dialog::ExportProfiles{};
                return {};
            },
            [&](message::OpenFactoryReset&) -> RecoveryUpdateResult {
                // A fresh dialog drops the failure text of an earlier attempt. Without a loaded
                // dump its settings keep their default value.
                dialog::FactoryReset d;
                if (s.load)
                    d.settings = settings_snapshot(s.settings_read_back, s.load->dump);
                s.modal = std::move(d);
                return {};
            },
            [&](message::CopySupportAddress&) -> RecoveryUpdateResult {
                return {action::CopySupportAddress{}, std::nullopt};
            },
            [&](message::Menu& m) -> RecoveryUpdateResult {
                return {action::Menu{m.action}, std::nullopt};
            },
            [&](message::Modal& m) -> RecoveryUpdateResult {
                return modal_message(s, m.message, now, file_dialog_open);
            },
            [&](message::CommandResult& m) -> RecoveryUpdateResult {
                return {command_result(s, std::move(m.outcome), now), std::nullopt};
            },
            [&](message::CommandRejected& m) -> RecoveryUpdateResult {
                base::warn(target, "A recovery-mode command was rejected",
                           base::field("reason", normal_mode::debug_text(m.reason)));
                // The rejection is charged to whatever is in flight; with nothing in flight it is
                // logged and dropped.
                return {on_recovery_command_failed(s, now, std::string(rejection_text(m.reason))),
                        std::nullopt};
            },
            [&](message::AnimationTick& m) -> RecoveryUpdateResult {
                return {animation_tick(s, m.now), std::nullopt};
            },
            [&](message::ProfileSavedToDisk& m) -> RecoveryUpdateResult {
                // Cleared before the outcome is looked at, so saving, cancelling and failing all
                // allow the next export.
                file_dialog_open = false;
                return {profile_saved(m), std::nullopt};
            },
        },
        message);
}

} // namespace merovane::screen::recovery_mode
