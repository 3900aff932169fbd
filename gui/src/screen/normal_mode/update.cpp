/*
 * Runs the normal mode screen of one device: each message changes the DeviceState and yields an
 * action, a task or nothing. normal_mode_update decides beforehand whether the message may change
 * a profile, lets handle_message dispatch it, and then refreshes the load estimates and limit
 * errors if so. Volume, mute, source and active profile are shown as requested at once, and
 * replaced by the device's own values when its settings arrive. An import raises file_dialog_open
 * before its task starts, and the ProfileImported message it ends with lowers it again.
 */
#include "gui/screen/normal_mode/update.h"

#include "dsp_protocol/default_profile.h"
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/import_profile_file.h"
#include "gui/screen/telemetry/audio_io_page.h"
#include "gui/screen/telemetry/telemetry_record.h"
#include "gui/screen/telemetry/wire_page.h"
#include "update_internal.h"

#include <bit>
#include <cstring>

namespace merovane::screen::normal_mode {
namespace detail {

base::Field device_field(const DeviceState& s) {
    return base::field("device", devices::debug_text(s.unit.identity()));
}

base::Field slot_field(dsp_protocol::ProfileId slot) {
    return base::field("profile_id", slot.value());
}

void open_modal(DeviceState& s, NormalModeModal modal) {
    s.modal = std::move(modal);
}

void close_modal(DeviceState& s) {
    s.modal.reset();
}

void settings_changed(DeviceState& s, const dsp_protocol::GlobalSettings& g) {
    // The reported settings overwrite what the screen showed, including values it had set ahead of
    // the device's answer.
    s.muted = g.muted;
    s.volume = g.volume;
    s.audio_source = g.audio_source;
    s.active_profile = g.active_profile;
    s.settings.volume_mode = g.volume_mode;
    s.settings.display_timeout = g.display_timeout;
    s.settings.full_scale_voltage = g.full_scale_voltage;
    s.settings.display_brightness = g.display_brightness;
    // The standby dialog follows the device: it closes when standby ends, and opens only if no
    // other dialog is up. A dialog in use is therefore not replaced, and standby is shown with the
    // first settings that arrive after it closes.
    if (open_dialog_as<dialog::Standby>(s) && !g.in_standby)
        close_modal(s);
    else if (!s.modal && g.in_standby)
        open_modal(s, dialog::Standby{});
}

} // namespace detail

namespace {

namespace session = dsp_device::session;
namespace st = dsp_device::capability::setting;
using detail::device_field;
using detail::Overloaded;
using detail::target;

constexpr std::uint8_t no_unknown_rate = 9;
constexpr std::uint8_t unknown_depth = 2;

// Present: code 2 or more, but not 4 or 5.
bool telemetry_present(std::uint8_t code) {
    // Codes 2, 3 and 6 count as present, for example, while 0, 1, 4 and 5 do not.
    return code >= 2 && code != 4 && code != 5;
}

std::uint8_t depth_code(std::uint32_t bits) {
    // A depth of 0 is treated like 16 bits and gives code 0; 24 gives 1, and another depth such as
    // 32 gives 2, unknown.
    if (bits == 0 || bits == 16)
        return 0;
    return bits == 24 ? 1 : unknown_depth;
}

// Codes outside the unit bar's table read as unknown.
std::uint8_t rate_code(unsigned code) {
    return code <= no_unknown_rate ? static_cast<std::uint8_t>(code) : no_unknown_rate;
}

std::uint64_t packed_input_peaks(const dsp_protocol::ADSPData& adsp) {
    const auto peaks = telemetry::input_peaks(adsp);
    std::uint64_t word = 0;
    // Copies the first eight bytes of the peaks in memory order, so the array must hold at least
    // that many. A reader of the word has to take it apart in the same byte order.
    std::memcpy(&word, peaks.data(), sizeof(word));
    return word;
}

UpdateResult telemetry_frame(DeviceState& s, message::Telemetry& m) {
    if (!m.frame)
        return {};
    const auto& f = *m.frame;
    if (f.adsp) {
        // Going over the budget only logs a warning; the frame is still used. At the 192k rate the
        // budget is half the other one.
        const std::uint32_t budget = f.adsp->rate_192k ? 2'666'666U : 5'333'333U;
        if (f.adsp->total_cycles > budget)
            base::warn(target, "DSP cycle count exceeded the expected maximum",
                       base::field("total_cycles", f.adsp->total_cycles),
                       base::field("max_cycles", budget));
    }
    if (f.global_settings.audio_source != 0) {
        // For a source other than 0 the rate and depth start as unknown and are filled in only if
        // the receiver is enabled and locked and the audio type is not 1. This keeps values from
        // an earlier signal from staying on screen.
        s.input_sample_rate = no_unknown_rate;
        s.input_bit_depth = unknown_depth;
        if (f.adsp && f.adsp->receiver_enabled && f.adsp->locked && f.adsp->audio_type != 1) {
            s.input_sample_rate = rate_code(f.adsp->sampling_frequency);
            s.input_bit_depth = depth_code(f.adsp->word_length);
        }
    } else {
        // The USB codes sit three places higher in the unit bar's table: USB code 0 becomes 3, and
        // codes from 6 up end at 9, which reads as unknown.
        s.input_sample_rate = rate_code(static_cast<unsigned>(f.usb_sample_rate) + 3U);
        s.input_bit_depth = depth_code(f.usb_sample_resolution);
    }
    // The meters exist only while telemetry is present, so a frame without ADSP data, or a unit
    // without meters, leaves this part untouched.
    if (f.adsp && s.meters) {
        const auto peaks = telemetry::output_peaks(*f.adsp);
        for (std::size_t i = 0; i < peaks.size(); ++i)
            s.meters->readings[i] = {peaks[i], 0};
        s.meters->word = packed_input_peaks(*f.adsp);
        s.meters->profile = f.global_settings.active_profile;
    }
    // Has to come after the last use of f, which refers to the frame inside the message. Without a
    // response, the earlier telemetry record is kept.
    s.telemetry = std::move(m.frame);
    if (m.response)
        s.telemetry_record = std::make_shared<const telemetry::TelemetryRecord>(
            telemetry::telemetry_record_from(*m.response));
    return {};
}

UpdateResult adsp_status(DeviceState& s, const message::AdspStatus& m) {
    const auto& next = m.status;
    // An absent frame counts as valid here, just as Ok does, so going from one to the other logs
    // nothing.
    const bool invalid =
        !std::holds_alternative<dsp_protocol::AdspFrameStatus::Ok>(next.adsp_status.value) &&
        !std::holds_alternative<dsp_protocol::AdspFrameStatus::Absent>(next.adsp_status.value);
    bool was_invalid = false;
    // With no earlier status the previous one is taken as valid: a first status of Ok is silent
    // and a first invalid one is logged.
    bool differs = true;
    if (s.adsp_status) {
        const auto& v = s.adsp_status->adsp_status.value;
        was_invalid = !std::holds_alternative<dsp_protocol::AdspFrameStatus::Ok>(v) &&
                      !std::holds_alternative<dsp_protocol::AdspFrameStatus::Absent>(v);
        differs = !(s.adsp_status->adsp_status == next.adsp_status);
    }
    // Logs on a change only, as the same status may arrive again and again. Ok to invalid warns,
    // one kind of invalid to another warns again, the same invalid status is silent, and invalid
    // to Ok reports the recovery.
    if (invalid != was_invalid || (differs && invalid)) {
        if (!invalid) {
            base::info(target, "ADSP telemetry recovered", device_field(s));
        } else if (s.telemetry_presence != 4) {
            const auto why =
                telemetry::explain_frame_size_mismatch(next.adsp_status, next.rx_stats);
            base::warn(target,
                       "ADSP telemetry frame is invalid, so peak meters and other live telemetry "
                       "are stale. " +
                           (why ? *why : std::string("There is no one likely cause for this.")),
                       device_field(s), base::field("adsp_status", next.adsp_status.debug_text()),
                       base::field("response_len", next.last_frame_len),
                       base::field("hardware_presence", s.telemetry_presence));
        } else {
            // With presence code 4 an invalid status is expected and goes to the debug log, so
            // that it does not alarm anyone.
            base::debug(target, "No ADSP telemetry, as expected for a board without the UART link",
                        device_field(s), base::field("adsp_status", next.adsp_status.debug_text()));
        }
    }
    s.adsp_status = next;
    return {};
}

UpdateResult telemetry_presence(DeviceState& s, std::uint8_t code) {
    base::info(target, "Check if telemetry is present", device_field(s),
               base::field("presence", code));
    s.telemetry_presence = code;
    // Meters need both a present code and a unit that can be polled. Existing meters are kept when
    // the code comes again, so their readings do not blank.
    if (!telemetry_present(code) || !s.unit.capabilities.telemetry_poll)
        s.meters.reset();
    else if (!s.meters)
        s.meters = Meters{};
    return {};
}

UpdateResult profile_read(DeviceState& s, message::ProfileRead& m) {
    if (!m.profile)
        return {};
    // The slot is replaced whole, so edits made in it before the read arrived are lost. A message
    // without a profile changes nothing.
    load_slot_from_profile(s.profiles.slots, m.slot, *m.profile);
    m.profile.reset();
    return {};
}

UpdateResult profile_read_failed(DeviceState& s, message::ProfileReadFailed& m) {
    base::warn(target, "Could not read a profile from the device; its tab will say so",
               device_field(s), detail::slot_field(m.slot), base::field("error", m.error));
    auto& slot = s.profiles.at(m.slot);
    // The tab keeps the name the unit announced.
    if (const auto* reading = std::get_if<slot::Reading>(&slot))
        slot = slot::Unreadable{std::move(m.error), reading->name};
    return {};
}

UpdateResult profile_imported(DeviceState& s, message::ProfileImported& m, bool& file_dialog_open) {
    // Lowered for every outcome, failures included; otherwise import_profile would refuse all
    // later imports.
    file_dialog_open = false;
    if (auto* imported = std::get_if<file_ops::Imported>(&m.outcome)) {
        // A demo slot takes the file as its new stored state, while a loaded slot on a real unit
        // takes it as edits that still have to be saved.
        if (s.profiles.demo) {
            load_slot_from_profile(s.profiles.slots, m.slot, imported->profile);
        } else if (auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(m.slot))) {
            load_profile_as_edits(loaded->editor, imported->profile);
        } else {
            // Reporting success would claim a profile the slot never took.
            return {action::Notify{"Failed to import profile to " +
                                   dsp_protocol::to_string(m.slot) +
                                   " as it has not been read from the device"},
                    {}};
        }
    }
    // Rejected and failed imports end up here too, so the application can report each outcome
    // together with its path.
    return {action::ProfileImported{m.slot, std::move(m.outcome), std::move(m.path)}, {}};
}

UpdateResult save_changes(DeviceState& s, Instant now) {
    // Looks through all slots although only the shown one is saved, because persist_profile
    // commits the typed values of every slot.
    for (const auto& slot : s.profiles.slots)
        if (const auto* loaded = std::get_if<slot::Loaded>(&slot);
            loaded && has_unapplied_filter_edits(loaded->editor)) {
            detail::replace_modal(s, dialog::UnappliedChanges{s.profiles.shown_slot});
            return {};
        }
    return persist_profile(s, s.profiles.shown_slot, now);
}

UpdateResult import_profile(DeviceState& s, dsp_protocol::ProfileId slot, bool& file_dialog_open) {
    if (file_dialog_open)
        return {};
    // Raised before the task runs, so that a second request in the meantime does not open another
    // file dialog.
    file_dialog_open = true;
    return {std::nullopt,
            Task::perform(
                ImportProfileFile{s.unit.capabilities.model},
                [slot](file_ops::ImportOutcome outcome) -> NormalModeMessage {
                    // The path is copied out before outcome is moved into the message. An outcome
                    // of another kind leaves it empty.
                    std::filesystem::path path;
                    if (const auto* i = std::get_if<file_ops::Imported>(&outcome))
                        path = i->path;
                    else if (const auto* r = std::get_if<file_ops::ImportRejected>(&outcome))
                        path = r->path;
                    else if (const auto* f = std::get_if<file_ops::ImportReadFailed>(&outcome))
                        path = f->path;
                    return message::ProfileImported{slot, std::move(outcome), std::move(path)};
                })};
}

UpdateResult controls(DeviceState& s, const ControlsMessage& c, bool& file_dialog_open,
                      Instant now) {
    // Empty when the argument is no profile id. The commands that need a slot then do nothing,
    // while the rest ignore it or receive the raw argument.
    const auto slot = dsp_protocol::ProfileId::from_byte(c.argument);
    switch (c.kind) {
    case ControlsKind::AppMenu:
        return {action::AppMenu{c.menu}, {}};
    case ControlsKind::ImportProfile:
        return slot ? import_profile(s, *slot, file_dialog_open) : UpdateResult{};
    case ControlsKind::ExportProfile:
        return slot ? UpdateResult{action::ExportProfile{*slot}, {}} : UpdateResult{};
    case ControlsKind::SaveProfile:
        return slot ? persist_profile(s, *slot, now) : UpdateResult{};
    case ControlsKind::RevertProfile:
        // A slot that is not loaded has no stored side to go back to and is left alone.
        if (slot)
            if (auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(*slot)))
                revert_profile(loaded->editor);
        return {};
    case ControlsKind::ResetProfile:
        if (slot)
            reset_profile(s.profiles.slots, *slot, s.unit.capabilities.model, s.profiles.demo);
        return {};
    case ControlsKind::OpenTelemetry:
        return {action::OpenTelemetry{}, {}};
    case ControlsKind::OpenCopyProfile:
    case ControlsKind::OpenDeviceSettings:
    case ControlsKind::OpenFirmwareUpgrade:
    case ControlsKind::OpenSignalGenerator:
        return detail::open_from_controls(s, c.kind, c.argument);
    }
    return {};
}

} // namespace

// Decides whether the estimates and limit errors are worked out again after a message. It looks at
// the message alone, so it may say yes when nothing changes in the end.
bool may_change_profile(const NormalModeMessage& message) {
    if (const auto* c = std::get_if<message::Controls>(&message))
        return c->controls.kind == ControlsKind::RevertProfile ||
               c->controls.kind == ControlsKind::ResetProfile;
    if (const auto* m = std::get_if<message::Modal>(&message))
        return std::holds_alternative<modal_message::CopyProfile>(m->message) ||
               std::holds_alternative<modal_message::UnstableFilters>(m->message) ||
               std::holds_alternative<modal_message::UnappliedChanges>(m->message);
    if (const auto* e = std::get_if<message::Editor>(&message))
        if (const auto* edit = std::get_if<profile_view::Edit>(&e->message))
            return !editor::changes_only_the_look(edit->edit);
    // A setting or the signal generator applied touches no profile.
    if (const auto* r = std::get_if<message::CommandResult>(&message))
        return !std::holds_alternative<outcome::SettingsApplied>(r->outcome) &&
               !std::holds_alternative<outcome::SignalGeneratorState>(r->outcome);
    return std::holds_alternative<message::ProfileRead>(message) ||
           std::holds_alternative<message::ProfileReadFailed>(message) ||
           std::holds_alternative<message::Editor>(message) ||
           std::holds_alternative<message::ProfileImported>(message);
}

// An edit leaves the device's side of each profile as it is, so the load estimates for that side
// can be used again.
bool keeps_profiles_on_device(const NormalModeMessage& message) {
    const auto* e = std::get_if<message::Editor>(&message);
    return e != nullptr && std::holds_alternative<profile_view::Edit>(e->message);
}

bool is_animating(const DeviceState& state) {
    return state.busy.has_value();
}

// Wider than is_animating: a pending operation locks the filter editor even when no progress is
// shown.
bool filter_editor_inert(const DeviceState& state) {
    return state.busy.has_value() || state.pending.has_value();
}

namespace {
UpdateResult handle_message(DeviceState& s, NormalModeMessage message, bool& file_dialog_open,
                            Instant now);

// The answer to the active slot's reload after a save: the unit loads what
// it already holds, and the save's own answer has checked that already.
bool answers_reload(const DeviceState& s, const NormalModeMessage& message) {
    // The number must match as well as the kind, because an answer to another command may arrive
    // while the reload is pending.
    const auto* r = std::get_if<message::CommandResult>(&message);
    return r && s.pending && s.pending->request == r->request &&
           std::holds_alternative<pending::ReloadActive>(s.pending->kind);
}
} // namespace

void refresh_profile_checks(DeviceState& s, bool on_device_kept) {
    ++s.profile_checks;
    // Passing the previous estimates lets the part about the device's profiles be kept; null asks
    // for all of them anew.
    s.load_estimates = estimate_dsp_load(s.profiles, s.unit.capabilities.model,
                                         on_device_kept ? &s.load_estimates : nullptr);
    // Limit errors are kept for the shown slot only, and a slot that is not loaded clears them.
    const auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(s.profiles.shown_slot));
    s.limit_errors =
        loaded ? check_profile_limits(loaded->editor, s.profiles.model, s.profiles.firmware)
               : std::vector<editor::ProfileLimitError>{};
}

UpdateResult normal_mode_update(DeviceState& s, NormalModeMessage message, bool& file_dialog_open,
                                Instant now) {
    // Both questions are settled before the message is handled, since handling moves the message
    // away and may clear the pending operation that answers_reload compares with.
    const bool profiles_change = may_change_profile(message) && !answers_reload(s, message);
    const bool on_device_kept = keeps_profiles_on_device(message);
    UpdateResult r = handle_message(s, std::move(message), file_dialog_open, now);
    if (profiles_change)
        refresh_profile_checks(s, on_device_kept);
    return r;
}

namespace {
UpdateResult handle_message(DeviceState& s, NormalModeMessage message, bool& file_dialog_open,
                            Instant now) {
    s.drawn_at = now;
    return std::visit(
        Overloaded{
            [&](message::Controls& m) { return controls(s, m.controls, file_dialog_open, now); },
            [&](message::SetVolume& m) {
                // Setting a volume also ends muting, on the screen and in the command. Mute and
                // level travel in one setting, so each sender passes both and neither is lost.
                s.muted = false;
                s.volume = m.level;
                return detail::send_setting(s, st::Volume{false, m.level});
            },
            [&](message::ToggleMute&) {
                s.muted = !s.muted;
                return detail::send_setting(s, st::Volume{s.muted, s.volume});
            },
            [&](message::ResendVolume&) {
                return detail::send_setting(s, st::Volume{s.muted, s.volume});
            },
            [&](message::SetActiveProfile& m) {
                s.active_profile = m.profile;
                return detail::send_setting(s, st::ActiveProfile{m.profile.value()});
            },
            [&](message::SetAudioSource& m) {
                s.audio_source = m.source;
                return detail::send_setting(s, st::AudioSource{m.source});
            },
            [&](message::Telemetry& m) { return telemetry_frame(s, m); },
            [&](message::SettingsChanged& m) -> UpdateResult {
                detail::settings_changed(s, m.settings);
                return {};
            },
            [&](message::ProfileRead& m) { return profile_read(s, m); },
            [&](message::ProfileReadFailed& m) { return profile_read_failed(s, m); },
            [&](message::AdspStatus& m) { return adsp_status(s, m); },
            [&](message::TelemetryPresence& m) { return telemetry_presence(s, m.value); },
            [&](message::CommandResult& m) { return detail::command_result(s, m, now); },
            [&](message::CommandRejected& m) { return detail::command_rejected(s, m, now); },
            [&](message::UpgradePhase& m) { return detail::upgrade_phase(s, m); },
            [&](message::FlushDeferredCommand&) -> UpdateResult {
                if (!s.deferred_command)
                    return {};
                // The image is copied and the deferred command cleared before sending, so that a
                // second flush finds nothing and the rebase is sent once.
                auto image = *s.deferred_command;
                s.deferred_command.reset();
                return send_command(s, session::command::Rebase{image});
            },
            [&](message::Modal& m) { return detail::modal_message(s, m.message, now); },
            [&](message::AnimationTick&) { return detail::animation_tick(s, now); },
            [&](message::Editor& m) {
                return detail::editor_message(s, m.message, file_dialog_open, now);
            },
            [&](message::ProfileImported& m) { return profile_imported(s, m, file_dialog_open); },
            [&](message::SaveChanges&) { return save_changes(s, now); },
            [&](message::FlushHeldSettings&) { return detail::flush_held_settings(s); },
        },
        message);
}

} // namespace

} // namespace merovane::screen::normal_mode
