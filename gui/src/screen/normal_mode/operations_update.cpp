// Operations in flight: command results and rejections applied to what the
// unit waits for, upgrade phases, the overlay's end on the animation tick,
// the deferred rebase and the repair start.
#include "dsp_protocol/upgrade_status.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/editor/saved_baseline.h"
#include "update_internal.h"

#include <algorithm>
#include <cctype>

namespace merovane::screen::normal_mode {
namespace detail {
namespace {

namespace session = dsp_device::session;
namespace phase = dsp_device::capability::firmware::phase;
using base::field;

// Time a finished timed operation stays on the overlay before animation_tick takes its outcome.
// Phase-driven upgrades and rebases do not wait for it.
constexpr auto tick_hold = std::chrono::milliseconds(180);
// Indexes into s.estimates, read by expected_duration and written by record_busy_duration. They
// must agree with the layout of that array, or one operation would learn from the durations of
// another.
constexpr std::size_t saving_kind = 0;
constexpr std::size_t repairing_kind = 1;
constexpr std::size_t upgrading_kind = 3;

constexpr std::string_view reload_failed_text = "Error: failed to reload profile on device";
constexpr std::string_view signal_generator_failed_text =
    "Error: could not update signal generator (audio stream may be in use?)";

// The screen's texts of the rejection reasons.
std::string_view rejection_text(session::CommandRejection reason) {
    switch (reason) {
    // command_rejected returns on Superseded before it asks for a text, so this empty one does not
    // reach an overlay from there.
    case session::CommandRejection::Superseded:
        return "";
    case session::CommandRejection::QueueFull:
        return "the device is busy";
    case session::CommandRejection::DeviceGone:
        return "the device was disconnected";
    case session::CommandRejection::Unsupported:
        return "not supported by this device";
    case session::CommandRejection::NotAccepted:
        return "the device did not accept the value";
    }
    return "not supported by this device";
}

base::Field reason_field(session::CommandRejection reason) {
    return field("reason", std::string(debug_text(reason)));
}

// An operation whose request is still empty matches no answer, because an empty optional never
// equals a number. Answers to other commands therefore cannot end it.
bool pending_matches(const DeviceState& s, std::uint64_t request) {
    return s.pending && s.pending->request == request;
}
bool generator_matches(const DeviceState& s, std::uint64_t request) {
    return s.signal_generator_pending && s.signal_generator_request == request;
}
bool busy_matches(const DeviceState& s, std::uint64_t request) {
    return s.busy && s.busy->request == request;
}

// Once nothing is pending, the setting changes held back meanwhile go out.
UpdateResult with_held_settings(const DeviceState& s, UpdateResult r) {
    // Callers pass the result of the handler that ended the operation, so s already shows what
    // that handler did. If a save went on to a reload or a retry, s.pending is set again and the
    // held settings keep waiting.
    if (s.pending || s.held_settings.empty())
        return r;
    r.task = Task::batch({std::move(r.task), Task::done(message::FlushHeldSettings{})});
    return r;
}

// Needs s.pending to be set. The kind is moved out and the entry cleared first, because the Save
// branch may put a new operation in its place; p then refers to the local copy and not to the
// state being replaced.
UpdateResult done(DeviceState& s, Instant now) {
    PendingKind kind = std::move(s.pending->kind);
    s.pending.reset();
    return std::visit(
        Overloaded{
            [&](pending::Save& p) -> UpdateResult {
                record_busy_duration(s, now);
                if (s.busy)
                    if (auto* saving = std::get_if<busy::Saving>(&s.busy->kind))
                        saving->progress.finish(now, OperationOutcome::success());
                const auto slot = p.slot;
                // The written profile becomes the stored half; edits made
                // since the save began still show as changes.
                if (auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(slot)))
                    editor::mark_profile_saved_as(loaded->editor, p.profile);
                else
                    load_slot_from_profile(s.profiles.slots, slot, p.profile);
                // Only the active slot needs a second step. The save overlay has already been
                // given its success, so a reload that fails later is told by its own notification
                // and does not turn the save into a failure.
                if (slot == s.active_profile) {
                    s.pending = PendingOperation{pending::ReloadActive{slot}, std::nullopt};
                    return send_command(s, session::command::ReloadProfile{slot});
                }
                return {};
            },
            [&](pending::ReloadActive& p) -> UpdateResult {
                base::info(target, "Active profile reloaded", device_field(s), slot_field(p.slot));
                return {};
            },
            [&](pending::Repair& p) -> UpdateResult {
                base::info(target, "Torn profile repaired and read back", device_field(s),
                           slot_field(p.slot));
                record_busy_duration(s, now);
                if (s.busy)
                    if (auto* repairing = std::get_if<busy::Repairing>(&s.busy->kind))
                        repairing->progress.finish(now, OperationOutcome::success());
                return {};
            },
        },
        kind);
}

// Needs s.pending to be set. A save gets one more try: attempt 0 is sent again as attempt 1, and a
// failure of that one ends the overlay. During the retry the overlay keeps its original start
// time, so the bar does not jump back.
UpdateResult pending_failed(DeviceState& s, const std::string& error, Instant now) {
    PendingKind kind = std::move(s.pending->kind);
    s.pending.reset();
    return std::visit(
        Overloaded{
            [&](pending::Save& p) -> UpdateResult {
                if (p.attempt == 0) {
                    base::warn(target, "Failed to save profile; retrying", device_field(s),
                               field("error", error));
                    const auto slot = p.slot;
                    // The profile is copied into the new pending entry before it is moved into the
                    // command. done() needs that copy to mark what was written as the stored half,
                    // so the two statements cannot be swapped.
                    s.pending = PendingOperation{pending::Save{p.profile, slot, 1}, std::nullopt};
                    return send_command(s,
                                        session::command::WriteProfile{std::move(p.profile), slot});
                }
                base::warn(target, "Failed to save profile", device_field(s),
                           field("error", error));
                finish_busy_state(s, now, OperationOutcome::failure(error));
                return {};
            },
            [&](pending::ReloadActive&) -> UpdateResult {
                base::warn(target, "Failed to reload active profile", device_field(s),
                           field("error", error));
                return {action::Notify{std::string(reload_failed_text)}, {}};
            },
            [&](pending::Repair& p) -> UpdateResult {
                base::warn(target, "Failed to repair a torn profile", device_field(s),
                           slot_field(p.slot), field("error", error));
                finish_busy_state(s, now, OperationOutcome::failure(error));
                return {};
            },
        },
        kind);
}

// Clears both the flag and the request number, so a second answer to the same command no longer
// matches. s.signal_generator is left alone and keeps the last reported state.
UpdateResult generator_failed(DeviceState& s, bool rejected, base::Field detail) {
    s.signal_generator_pending = false;
    s.signal_generator_request.reset();
    base::warn(target,
               rejected ? "Signal generator command rejected" : "Signal generator command failed",
               device_field(s), std::move(detail));
    return {action::Notify{std::string(signal_generator_failed_text)}, {}};
}

// A failure of the upgrade or rebase the overlay follows.
void busy_failed(DeviceState& s, bool rejected, const std::string& text, base::Field detail,
                 Instant now) {
    // Needs s.busy to be set. The failure is only stored here; the overlay stays until
    // animation_tick picks up the outcome and runs end_upgrade or end_rebase, which decide what
    // the user is told.
    if (auto* upgrading = std::get_if<busy::Upgrading>(&s.busy->kind)) {
        base::error(target, rejected ? "Firmware upgrade rejected" : "Firmware upgrade failed",
                    device_field(s), std::move(detail));
        finish_progress(upgrading->progress, now, OperationOutcome::failure(text));
        return;
    }
    if (auto* rebasing = std::get_if<busy::Rebasing>(&s.busy->kind)) {
        base::error(target,
                    rejected ? "Finishing the firmware upgrade failed: the factory rebase was "
                               "rejected"
                             : "Finishing the firmware upgrade failed: the factory rebase failed",
                    device_field(s), std::move(detail));
        if (!rebasing->outcome)
            rebasing->outcome = OperationOutcome::failure(text);
        return;
    }
    base::warn(target, rejected ? "Device command rejected" : "Device command failed",
               device_field(s), std::move(detail));
}

// Saves and repairs are answered through s.pending, so their overlays are ended from there. An
// upgrade or rebase has no pending kind, and the request number on the overlay itself is what ties
// a failure to it.
bool follows_command(const BusyState& busy) {
    return std::holds_alternative<busy::Upgrading>(busy.kind) ||
           std::holds_alternative<busy::Rebasing>(busy.kind);
}

// The request number decides whose failure this is: the pending operation first, then the signal
// generator, then the upgrade or rebase on the overlay. A failure that matches none of them is
// logged and changes nothing else.
UpdateResult failed(DeviceState& s, const std::string& error, std::uint64_t request, Instant now) {
    if (pending_matches(s, request))
        return with_held_settings(s, pending_failed(s, error, now));
    if (generator_matches(s, request))
        return generator_failed(s, false, field("error", error));
    if (busy_matches(s, request) && follows_command(*s.busy)) {
        busy_failed(s, false, error, field("error", error), now);
        return {};
    }
    base::warn(target, "Device command failed", device_field(s), field("error", error));
    return {};
}

// The result always holds a dialog, which is why callers dereference it without a check. Its flag
// is true when either a rebase plan or a fallback image is at hand.
std::optional<modal::ResetRequiredDialog> update_not_finished(const DeviceState& s) {
    return modal::ResetRequiredDialog{modal::ResetRequired::UpdateNotFinished,
                                      s.rebase_plan.has_value() || s.fallback_image.has_value()};
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string_view failure_reason_text(std::uint8_t code) {
    // Codes 1 to 11 are looked up in the protocol's descriptions; 0, 12 and above get the general
    // text, so the lookup is not asked about a code outside that range.
    if (code < 1 || code > 11)
        return "an unrecognised failure";
    return dsp_protocol::upgrade_failure_description(code);
}

// With an end at 1000 ms, a tick at 1100 ms is too early and one at 1180 ms is due. While
// completed is empty nothing is due.
bool timed_outcome_due(const TimedProgress& p, Instant now) {
    return p.completed && now - *p.completed >= tick_hold;
}

// How a failed upgrade is told, on the overlay's end or on the unit's leave.
std::string upgrade_failed_text(const std::string& error, bool phase_driven) {
    std::string text = "Error: firmware upgrade failed: " + error;
    // The advice is added only for a phase-driven upgrade, and only if the error does not already
    // speak of a retry in upper or lower case, so the user is not told twice.
    if (phase_driven && lower(error).find("retry") == std::string::npos)
        text += ". The DSP is still running its previous firmware: keep it powered and retry the "
                "upgrade.";
    return text;
}

// animation_tick has already cleared s.busy when this runs. On success only the flags change: the
// modal stays open and no notification is sent. On failure the modal is closed and the error is
// told.
UpdateResult end_upgrade(DeviceState& s, OperationOutcome outcome, bool phase_driven,
                         Instant /*now*/) {
    s.upgrade_in_flight = false;
    s.last_upgrade_outcome = outcome;
    if (outcome.ok)
        return {};
    close_modal(s);
    return {action::Notify{upgrade_failed_text(outcome.error, phase_driven)}, {}};
}

UpdateResult end_rebase(DeviceState& s, OperationOutcome outcome, bool underway, Instant now) {
    if (outcome.ok) {
        s.rebase_plan.reset();
        s.rebase_offered = false;
        // An upgrade refused because of a pending rebase resumes here. The flag is cleared before
        // the upgrade starts, so that it runs once. The completion message and the closing of the
        // modal are skipped, since the work is not over yet.
        if (s.held_upgrade) {
            s.held_upgrade = false;
            base::info(target, "Factory rebase committed; running the upgrade it held up",
                       device_field(s),
                       field("to_version", dsp_protocol::to_string(s.held_upgrade_target)));
            return start_firmware_upgrade(s, s.held_upgrade_target, now);
        }
        base::info(target, "Firmware upgrade complete", device_field(s),
                   field("firmware_version",
                         debug_text(dsp_protocol::FwVersion{s.unit.capabilities.major,
                                                            s.unit.capabilities.minor})));
        close_modal(s);
        return {action::Notify{"Firmware upgrade complete"}, {}};
    }
    // underway means at least one phase reached the rebase's bar. Neither failure path clears
    // held_upgrade or rebase_plan, so a retry that succeeds still runs the upgrade that was
    // waiting.
    if (underway) {
        base::error(target,
                    "Finishing the firmware upgrade failed once the factory rebase was underway; "
                    "offering a retry",
                    device_field(s), field("error", outcome.error));
        s.rebase_offered = true;
        open_modal(s, dialog::ResetRequired{*update_not_finished(s)});
        return {};
    }
    base::error(target,
                "Finishing the firmware upgrade failed before the factory rebase started; "
                "offering a retry",
                device_field(s), field("error", outcome.error));
    // No phase was seen, so the dialog shown is the one for a device that is still running, and
    // rebase_offered is left as it was.
    open_modal(
        s, dialog::ResetRequired{{modal::ResetRequired::UpdateNotFinishedDeviceRunning, false}});
    return {};
}

} // namespace

// kind is one of the index constants above. The floor keeps a very short estimate from making the
// bar rush to 0.9 at once.
std::chrono::nanoseconds expected_duration(const DeviceState& s, std::size_t kind) {
    return std::max<std::chrono::nanoseconds>(s.estimates[kind], least_busy_duration);
}

// Updates the estimate for the operation on the overlay. It must run while s.busy is still set, as
// start time and kind both come from there; with no overlay it does nothing.
void record_busy_duration(DeviceState& s, Instant now) {
    if (!s.busy)
        return;
    const TimedProgress* progress = nullptr;
    std::size_t kind = 0;
    if (const auto* saving = std::get_if<busy::Saving>(&s.busy->kind)) {
        progress = &saving->progress;
        kind = saving_kind;
    } else if (const auto* repairing = std::get_if<busy::Repairing>(&s.busy->kind)) {
        progress = &repairing->progress;
        kind = repairing_kind;
    } else if (const auto* upgrading = std::get_if<busy::Upgrading>(&s.busy->kind)) {
        // Null for a phase-driven upgrade, whose bar follows the device and not the clock. Such an
        // upgrade leaves the estimate untouched, and so does a rebase, which matches none of these
        // branches.
        progress = std::get_if<TimedProgress>(&upgrading->progress);
        kind = upgrading_kind;
    }
    if (!progress)
        return;
    // If the operation was already finished, its own end time counts, so a late call does not
    // stretch the measurement. A negative span is taken as zero.
    const Instant end = progress->completed.value_or(now);
    const auto measured =
        std::max<std::chrono::nanoseconds>(end - progress->start, std::chrono::nanoseconds::zero());
    // Learnt as 0.7 of the old value and 0.3 of the new, never below 250 ms.
    const double learnt =
        0.7 * static_cast<double>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(s.estimates[kind]).count()) +
        0.3 * static_cast<double>(measured.count());
    // An old estimate of 2000 ms and a measured 3000 ms give 1400 + 900 = 2300 ms. The casts drop
    // any part below a millisecond.
    const auto value = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(static_cast<std::int64_t>(learnt)));
    s.estimates[kind] = std::max<std::chrono::milliseconds>(value, least_busy_duration);
}

// Stores the outcome but leaves s.busy in place, since animation_tick ends the overlay. An outcome
// stored earlier wins over this one in each branch. Just one branch runs, so each may move the
// outcome.
void finish_busy_state(DeviceState& s, Instant now, OperationOutcome outcome) {
    if (!s.busy)
        return;
    std::visit(
        Overloaded{
            [&](busy::Saving& b) { b.progress.finish(now, std::move(outcome)); },
            [&](busy::Repairing& b) { b.progress.finish(now, std::move(outcome)); },
            [&](busy::Upgrading& b) { finish_progress(b.progress, now, std::move(outcome)); },
            [&](busy::Rebasing& b) {
                if (!b.outcome)
                    b.outcome = std::move(outcome);
            },
        },
        s.busy->kind);
}

// Applies one answer from the device. Done and Failed are matched by request number; the other
// outcomes are recognised by their type alone and act on whatever state they find.
UpdateResult command_result(DeviceState& s, message::CommandResult& m, Instant now) {
    ++s.outcomes_received;
    return std::visit(
        Overloaded{
            [&](outcome::Done&) -> UpdateResult {
                // A Done that belongs to no pending operation, such as one for a setting, needs no
                // further step.
                if (!pending_matches(s, m.request))
                    return {};
                return with_held_settings(s, done(s, now));
            },
            [&](outcome::Failed& f) { return failed(s, f.text, m.request, now); },
            [&](outcome::SettingsApplied& a) -> UpdateResult {
                settings_changed(s, a.settings);
                return {};
            },
            [&](outcome::UpgradeWritten& w) -> UpdateResult {
                // The value passed on with the success is 1 when the unit needs a power cycle and
                // 0 when it does not.
                const std::uint8_t written = w.needs_power_cycle ? 1 : 0;
                base::info(target, "Firmware upgrade write finished", device_field(s),
                           field("outcome", written));
                record_busy_duration(s, now);
                s.upgrade_written = true;
                s.upgrade_in_flight = false;
                if (s.busy)
                    if (auto* upgrading = std::get_if<busy::Upgrading>(&s.busy->kind))
                        finish_progress(upgrading->progress, now,
                                        OperationOutcome::success(written));
                return {};
            },
            [&](outcome::SignalGeneratorState& g) -> UpdateResult {
                // Taken without comparing request numbers: any reported state settles the question
                // of what the generator is doing, so a change still waiting counts as answered.
                s.signal_generator_pending = false;
                s.signal_generator_request.reset();
                s.signal_generator = g.state;
                signal_generator_reported(s, g.state);
                return {};
            },
            [&](outcome::RebaseCommitted&) -> UpdateResult {
                base::info(target, "Factory rebase committed", device_field(s));
                if (s.busy)
                    if (auto* rebasing = std::get_if<busy::Rebasing>(&s.busy->kind);
                        rebasing && !rebasing->outcome)
                        rebasing->outcome = OperationOutcome::success();
                return {};
            },
            [&](outcome::UpgradeInterrupted& e) -> UpdateResult {
                base::error(target, "The device reports an interrupted upgrade", device_field(s),
                            field("error", e.text));
                open_modal(
                    s, dialog::ResetRequired{{modal::ResetRequired::UpgradeInterrupted, false}});
                return {};
            },
            [&](outcome::RebasePendingRefusal& e) -> UpdateResult {
                base::error(target,
                            "The device refused the upgrade: a factory rebase is pending; "
                            "offering it again, then the upgrade",
                            device_field(s), field("error", e.text));
                // The overlay is dropped at once and given no outcome. Otherwise a later tick
                // would run end_upgrade, which closes the modal opened below and reports a
                // failure, although the upgrade is only put off.
                if (s.busy && std::holds_alternative<busy::Upgrading>(s.busy->kind))
                    s.busy.reset();
                // Must come before upgrade_in_flight is cleared below, because that flag tells
                // whether there is an upgrade to resume. end_rebase reads the remembered target
                // and starts it again.
                if (s.upgrade_in_flight) {
                    s.held_upgrade = true;
                    s.held_upgrade_target = s.upgrade_target;
                }
                s.upgrade_in_flight = false;
                s.rebase_offered = true;
                open_modal(s, dialog::ResetRequired{*update_not_finished(s)});
                return {};
            },
            [&](outcome::RebaseSlotInvalid& e) -> UpdateResult {
                base::error(target,
                            "The factory rebase failed: the upgrade slot is not valid; offering "
                            "the ordinary upgrade instead",
                            device_field(s), field("error", e.text));
                // Dropped without an outcome for the same reason as above: end_rebase would
                // replace the dialog opened here with an offer to retry the rebase. With the slot
                // invalid, that offer is withdrawn as well.
                if (s.busy && std::holds_alternative<busy::Rebasing>(s.busy->kind))
                    s.busy.reset();
                s.rebase_offered = false;
                open_modal(
                    s, dialog::ResetRequired{{modal::ResetRequired::FirmwareUpgradeNeeded, false}});
                return {};
            },
            // Answers to commands this screen does not send.
            [](auto&) -> UpdateResult { return {}; },
        },
        m.outcome);
}

UpdateResult command_rejected(DeviceState& s, const message::CommandRejected& m, Instant now) {
    ++s.outcomes_received;
    // A superseded command is counted as answered but neither logged as a warning nor shown to the
    // user.
    if (m.reason == session::CommandRejection::Superseded)
        return {};
    const std::string text(rejection_text(m.reason));
    if (pending_matches(s, m.request)) {
        // Unlike a failure in pending_failed, a rejected save is not tried again: the overlay gets
        // its failure at once. The entry is cleared first, so that with_held_settings below finds
        // nothing pending and releases the held settings.
        PendingKind kind = std::move(s.pending->kind);
        s.pending.reset();
        UpdateResult r =
            std::visit(Overloaded{
                           [&](pending::Save&) -> UpdateResult {
                               base::warn(target, "Profile save rejected", device_field(s),
                                          reason_field(m.reason));
                               finish_busy_state(s, now, OperationOutcome::failure(text));
                               return {};
                           },
                           [&](pending::ReloadActive&) -> UpdateResult {
                               base::warn(target, "Profile reload rejected", device_field(s),
                                          reason_field(m.reason));
                               return {action::Notify{std::string(reload_failed_text)}, {}};
                           },
                           [&](pending::Repair&) -> UpdateResult {
                               base::warn(target, "Profile repair rejected", device_field(s),
                                          reason_field(m.reason));
                               finish_busy_state(s, now, OperationOutcome::failure(text));
                               return {};
                           },
                       },
                       kind);
        return with_held_settings(s, std::move(r));
    }
    // Same order of matching as in failed(), with the rejection reason in the log and the screen's
    // own text as the stored error.
    if (generator_matches(s, m.request))
        return generator_failed(s, true, reason_field(m.reason));
    if (busy_matches(s, m.request) && follows_command(*s.busy)) {
        busy_failed(s, true, text, reason_field(m.reason), now);
        return {};
    }
    base::warn(target, "Device command rejected", device_field(s), reason_field(m.reason));
    return {};
}

UpdateResult upgrade_phase(DeviceState& s, const message::UpgradePhase& m) {
    const std::string phase_text = dsp_device::capability::firmware::debug_text(m.phase);
    // A Failed phase is only logged here and does not end the overlay; that takes an outcome,
    // which comes with the answer to the command.
    if (const auto* f = std::get_if<phase::Failed>(&m.phase))
        base::error(target, "The device abandoned the upgrade", device_field(s),
                    field("reason", failure_reason_text(f->reason)));
    else
        base::info(target, "Upgrade phase", device_field(s), field("phase", phase_text));
    // Stays null with no overlay, during a save or repair, and for an upgrade timed by the clock.
    // The phase is then logged and dropped.
    PhaseBar* bar = nullptr;
    if (s.busy) {
        if (auto* rebasing = std::get_if<busy::Rebasing>(&s.busy->kind))
            bar = &rebasing->bar;
        else if (auto* upgrading = std::get_if<busy::Upgrading>(&s.busy->kind))
            if (auto* driven = std::get_if<PhaseDriven>(&upgrading->progress))
                bar = &driven->bar;
    }
    if (!bar) {
        base::debug(target, "Upgrade phase with no phase-driven bar to move", device_field(s),
                    field("phase", phase_text));
        return {};
    }
    // Any phase, even Failed, fills the bar's last value. For a rebase that alone makes
    // animation_tick treat it as underway, which selects the retry dialog in end_rebase.
    bar->apply(m.phase);
    return {};
}

// Works in two steps: first it takes an outcome that is due from the overlay, then it ends the
// overlay and does what follows for that kind. While no outcome is due, it returns without
// changing the state.
UpdateResult animation_tick(DeviceState& s, Instant now) {
    if (!s.busy)
        return {};
    std::optional<OperationOutcome> outcome;
    bool phase_driven = false;
    bool underway = false;
    std::visit(Overloaded{
                   [&](busy::Saving& b) {
                       // finish() sets the end time and the outcome together, so once the hold has
                       // passed there is an outcome to take. Before that the local outcome stays
                       // empty and the overlay remains.
                       if (timed_outcome_due(b.progress, now))
                           outcome = std::move(b.progress.outcome);
                   },
                   [&](busy::Repairing& b) {
                       if (timed_outcome_due(b.progress, now))
                           outcome = std::move(b.progress.outcome);
                   },
                   [&](busy::Upgrading& b) {
                       if (auto* timed = std::get_if<TimedProgress>(&b.progress)) {
                           if (timed_outcome_due(*timed, now))
                               outcome = std::move(timed->outcome);
                       } else {
                           // No hold applies here: the first tick after the outcome is stored ends
                           // the overlay. Moving from an outcome that is still empty leaves it
                           // empty, so doing this on every tick is harmless.
                           phase_driven = true;
                           outcome = std::move(std::get<PhaseDriven>(b.progress).outcome);
                       }
                   },
                   [&](busy::Rebasing& b) {
                       underway = b.bar.last.has_value();
                       outcome = std::move(b.outcome);
                   },
               },
               s.busy->kind);
    if (!outcome)
        return {};
    // The overlay is cleared before its ending runs, because end_rebase may start the held
    // upgrade, and clearing afterwards would wipe the state of that new operation.
    BusyKind kind = std::move(s.busy->kind);
    s.busy.reset();
    return std::visit(
        Overloaded{
            [&](busy::Saving&) -> UpdateResult {
                close_modal(s);
                if (!outcome->ok)
                    return {action::Notify{"Error: failed to save profile to device"}, {}};
                return {};
            },
            [&](busy::Repairing&) -> UpdateResult {
                close_modal(s);
                if (!outcome->ok)
                    return {action::Notify{"Error: failed to repair profile on device"}, {}};
                return {};
            },
            [&](busy::Upgrading&) {
                return end_upgrade(s, std::move(*outcome), phase_driven, now);
            },
            [&](busy::Rebasing&) { return end_rebase(s, std::move(*outcome), underway, now); },
        },
        kind);
}

UpdateResult start_repair(DeviceState& s, dsp_protocol::ProfileId slot, Instant now) {
    // A slot that is not damaged is left alone, so a repeated request after a finished repair
    // sends nothing.
    if (!std::holds_alternative<slot::Damaged>(s.profiles.at(slot)))
        return {};
    // Both entries are in place before the command goes out. s.pending receives the answer,
    // through done() or pending_failed(), and s.busy carries the overlay that those two then
    // finish.
    s.pending = PendingOperation{pending::Repair{slot}, std::nullopt};
    s.busy = BusyState{
        busy::Repairing{TimedProgress::started(now, expected_duration(s, repairing_kind))},
        std::nullopt};
    open_modal(s, dialog::RepairingProfile{});
    base::info(target, "Repairing a torn profile from its copy-zone backup at the user's request",
               device_field(s), slot_field(slot));
    return send_command(s, session::command::RepairProfile{slot});
}

UpdateResult send_setting(DeviceState& s, dsp_device::capability::Setting setting) {
    if (s.pending) {
        // Sent once the operation has ended, so that its answer and this
        // change's can never be taken for each other.
        auto same_kind = [&](const dsp_device::capability::Setting& held) {
            return held.index() == setting.index();
        };
        // Only the newest value of each kind is kept, and it moves to the end. With A=1 and B=2
        // held, a new A=3 leaves B=2 and then A=3.
        s.held_settings.erase(
            std::remove_if(s.held_settings.begin(), s.held_settings.end(), same_kind),
            s.held_settings.end());
        s.held_settings.push_back(setting);
        return {};
    }
    return send_command(s, session::command::Set{setting});
}

// Sends one setting per message and posts the message again while more are held. If an operation
// has begun in the meantime, the list is kept, and with_held_settings starts the flush again once
// that operation has ended.
UpdateResult flush_held_settings(DeviceState& s) {
    if (s.pending || s.held_settings.empty())
        return {};
    // auto makes a copy here, which is needed because the erase below destroys the element that
    // front() refers to.
    auto setting = s.held_settings.front();
    s.held_settings.erase(s.held_settings.begin());
    UpdateResult r = send_command(s, session::command::Set{setting});
    if (!s.held_settings.empty())
        r.task = Task::batch({std::move(r.task), Task::done(message::FlushHeldSettings{})});
    return r;
}

} // namespace detail

// Gives the error to tell when the unit leaves during an operation, or nothing if there is none to
// tell. It reads the overlay, so it has to be called before s.busy is cleared. Repairs and rebases
// yield no text.
std::optional<std::string> interrupted_by_detach(const DeviceState& s) {
    using detail::device_field;
    using detail::target;
    if (!s.busy)
        return std::nullopt;
    if (const auto* saving = std::get_if<busy::Saving>(&s.busy->kind)) {
        // A failure already stored has not been shown yet: the overlay that
        // would show it goes with the unit.
        if (saving->progress.outcome && saving->progress.outcome->ok)
            return std::nullopt;
        base::warn(target, "The unit was disconnected before its profile save completed",
                   device_field(s));
        return std::string("Error: failed to save profile to device");
    }
    const auto* upgrading = std::get_if<busy::Upgrading>(&s.busy->kind);
    if (!upgrading)
        return std::nullopt;
    // Null means the upgrade is phase-driven. Both forms keep an outcome, and one that succeeded
    // but is still on the overlay counts as finished, so the detach is not reported as an error.
    const auto* timed = std::get_if<TimedProgress>(&upgrading->progress);
    const std::optional<OperationOutcome>& outcome =
        timed ? timed->outcome : std::get<PhaseDriven>(upgrading->progress).outcome;
    if (outcome && outcome->ok)
        return std::nullopt;
    std::string error;
    // A failure already stored was logged when it arrived, so its text is reused without a second
    // log entry. With no outcome yet, the detach itself is the cause and is logged here.
    if (outcome) {
        error = outcome->error;
    } else {
        error =
            std::string(detail::rejection_text(dsp_device::session::CommandRejection::DeviceGone));
        base::error(target, "Firmware upgrade failed", device_field(s),
                    base::field("error", error));
    }
    // A phase-driven upgrade cut off midway reads "Error: firmware upgrade failed: the device was
    // disconnected", followed by the advice to keep the DSP powered and retry. A timed one ends
    // after the cause.
    return detail::upgrade_failed_text(error, timed == nullptr);
}

} // namespace merovane::screen::normal_mode
