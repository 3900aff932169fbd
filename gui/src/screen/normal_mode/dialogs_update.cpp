// The normal-mode dialogs' logic: which control opens which dialog, and what
// each message of the open dialog does. A message for another dialog than
// the open one changes nothing.
#include "gui/screen/editor/profile_slot.h"
#include "update_internal.h"

#include <fmt/format.h>

namespace merovane::screen::normal_mode {
namespace detail {
namespace {

namespace session = dsp_device::session;
namespace st = dsp_device::capability::setting;
namespace mm = modal_message;
using dsp_protocol::ProfileId;

// 0x6666666 is 107374182, a tenth of 2^30 rounded down; a tenth in amplitude is 20 dB.
constexpr std::uint32_t minus_20_dbfs = 0x6666666;

// The first loaded slot after `from` in the cycle 1, 2, 3, 4, 1, or the next
// slot when no other is loaded.
ProfileId next_loaded(const std::array<bool, 4>& loaded, ProfileId from) {
    // Slot numbers run from 1 to 4 and indexes from 0 to 3. From slot 3, step 1 gives index 3
    // (slot 4) and step 2 gives index 0 (slot 1). Three steps visit the other slots, so `from`
    // itself is never tried.
    for (std::uint8_t step = 1; step < 4; ++step) {
        const auto index = static_cast<std::uint8_t>((from.value() - 1U + step) % 4U);
        if (loaded[index])
            return *ProfileId::from_byte(static_cast<std::uint8_t>(index + 1U));
    }
    // The modulo wraps the last slot: 2 gives 3, and 4 gives 1.
    return *ProfileId::from_byte(static_cast<std::uint8_t>(from.value() % 4U + 1U));
}

bool is_loaded(const DeviceState& s, ProfileId slot) {
    return std::holds_alternative<slot::Loaded>(s.profiles.at(slot));
}

// A setter stores the new value in the state first and then sends it, so the views show it without
// waiting for the unit. The volume mode is the exception: selecting only changes the dialog's
// choice, and applying stores and sends it.
UpdateResult device_settings(DeviceState& s, dialog::DeviceSettings& d,
                             const mm::DeviceSettings& m) {
    using K = mm::DeviceSettingsKind;
    auto& u = s.settings;
    switch (m.kind) {
    case K::SetBrightness:
        u.display_brightness = m.value;
        return send_setting(s, st::DisplayBrightness{m.value});
    case K::SetDisplayTimeout:
        u.display_timeout = m.value;
        return send_setting(s, st::DisplayTimeout{m.value});
    case K::SetFullScaleVoltage:
        u.full_scale_voltage = m.value;
        return send_setting(s, st::FullScaleVoltage{m.value});
    case K::SelectVolumeMode:
        // Only the lowest bit counts, which keeps the choice at 0 or 1.
        d.volume_mode_choice = m.value & 1U;
        return {};
    case K::ApplyVolumeMode:
        u.volume_mode = d.volume_mode_choice;
        return send_setting(s, st::VolumeMode{d.volume_mode_choice != 0});
    case K::SetOverviewMode:
        u.overview_mode = m.value & 1U;
        return send_setting(s, st::OverviewMode{(m.value & 1U) != 0});
    case K::Close:
        close_modal(s);
        return {};
    // The resend kinds ignore the message's value and send again what the state holds.
    case K::ResendBrightness:
        return send_setting(s, st::DisplayBrightness{u.display_brightness});
    case K::ResendDisplayTimeout:
        return send_setting(s, st::DisplayTimeout{u.display_timeout});
    }
    return {};
}

// From and To only change the dialog's choices; Apply does the copy. A slot byte that is no valid
// profile number leaves the choice as it was.
UpdateResult copy_profile_message(DeviceState& s, dialog::CopyProfile& d,
                                  const mm::CopyProfile& m) {
    using K = mm::CopyProfileKind;
    switch (m.kind) {
    case K::From:
        if (auto slot = ProfileId::from_byte(m.slot)) {
            d.source = *slot;
            // Keeps the two choices apart when the new source is the current target. With slots 1,
            // 2 and 4 loaded and 2 as target, picking 2 as source moves the target to 4.
            if (d.target == d.source)
                d.target = next_loaded(d.loaded, d.source);
        }
        return {};
    case K::To:
        // The target may be set equal to the source here; Apply then closes the dialog without
        // copying.
        if (auto slot = ProfileId::from_byte(m.slot))
            d.target = *slot;
        return {};
    case K::Apply: {
        // Both are copied out because d is part of the open dialog, which is closed before they
        // are used.
        const auto source = d.source;
        const auto target = d.target;
        close_modal(s);
        // Only a copy that happened is reported.
        if (source == target || !is_loaded(s, source) || !is_loaded(s, target))
            return {};
        // The target comes first. Only its editor takes the source's content; nothing is sent to
        // the unit in this step.
        copy_profile(std::get<slot::Loaded>(s.profiles.at(target)).editor,
                     std::get<slot::Loaded>(s.profiles.at(source)).editor);
        return {action::ProfileCopied{source, target}, {}};
    }
    case K::Cancel:
        close_modal(s);
        return {};
    }
    return {};
}

// Gives the positions in `choices` their meaning. The order must match the `fields` array in
// signal_generator_reported, or a reported value would come back to the unit under another
// setting.
dsp_device::capability::SiggenStep step_of(const SignalGeneratorParams& p) {
    dsp_device::capability::SiggenStep step;
    step.frequency = p.frequency;
    step.level = p.amplitude;
    step.waveform = p.choices[0];
    step.rate = p.choices[1];
    step.frequency_mode = p.choices[2];
    step.fft_length = p.choices[3];
    step.channels = p.choices[4];
    return step;
}

// Play, stop and read-state commands all pass through here, so the pending flag is set and the
// earlier request dropped before any of them is sent.
UpdateResult send_generator(DeviceState& s, session::SignalGeneratorCommand command) {
    s.signal_generator_pending = true;
    s.signal_generator_request.reset();
    return send_command(s, session::command::SignalGenerator{std::move(command)});
}

UpdateResult enable_generator(DeviceState& s, const SignalGeneratorParams& p) {
    // A report from the unit sets the code to 0 or 1. While it is still no_request_code, nothing
    // is played.
    if (p.request_code == no_request_code)
        return {};
    // Code 1 asks the unit to play the block; 0 arms it with the block
    // without starting it, which this firmware does by playing as well.
    return send_generator(s, session::siggen_command::Play{step_of(p)});
}

// Each setter changes the dialog's parameters and then leaves the switch, so that the check below
// it can pass the change on to a playing generator. Enable, Disable and Close return directly and
// skip that check.
UpdateResult signal_generator_message(DeviceState& s, dialog::SignalGenerator& d,
                                      const mm::SignalGenerator& m) {
    using K = mm::SignalGeneratorKind;
    auto set_choice = [&](std::size_t index) {
        // A value beyond the number of choices is ignored and the earlier choice stays, so
        // `choices` keeps valid indexes.
        if (m.value < signal_generator_choice_counts[index])
            d.params.choices[index] = static_cast<std::uint8_t>(m.value);
    };
    switch (m.kind) {
    case K::Setter0:
        set_choice(0);
        // Picking any valid first choice other than 0 also puts the amplitude back to full scale;
        // picking 0 leaves the amplitude alone.
        if (m.value != 0 && m.value < signal_generator_choice_counts[0])
            d.params.amplitude = dsp_device::capability::siggen_full_scale;
        break;
    case K::Setter1:
        set_choice(1);
        break;
    case K::Setter2:
        set_choice(2);
        break;
    case K::Setter3:
        set_choice(3);
        break;
    case K::Amplitude:
        d.params.amplitude = m.value;
        break;
    // The fifth choice has index 4, one less than its setter's number, because the amplitude sits
    // between the setters but is not an entry in `choices`.
    case K::Setter5:
        set_choice(4);
        break;
    case K::Enable:
        return enable_generator(s, d.params);
    case K::Disable:
        return send_generator(s, session::siggen_command::Stop{});
    case K::Close:
        close_modal(s);
        return {};
    }
    // A change while the generator plays reaches the unit at once.
    if (d.status != no_state_reported && d.enabled && d.params.request_code != no_request_code) {
        const auto params = d.params;
        return enable_generator(s, params);
    }
    return {};
}

// Tells whether the dialog has an entry for this level. Full scale and -60 dBFS are offered for
// every unit, -20 dBFS only with the wider generator.
bool offered_level(std::uint32_t level, bool wider) {
    return level == dsp_device::capability::siggen_full_scale ||
           level == dsp_device::capability::siggen_minus_60_dbfs ||
           (wider && level == minus_20_dbfs);
}

// One dialog type serves several prompts, so each answer is first checked against the kind of
// prompt shown. An answer that does not belong to that kind changes nothing and leaves the prompt
// open.
UpdateResult reset_required_message(DeviceState& s, const dialog::ResetRequired& d,
                                    const mm::ResetRequired& m, Instant now) {
    using K = mm::ResetRequiredKind;
    using R = modal::ResetRequired;
    const auto kind = d.dialog.kind;
    switch (m.kind) {
    case K::Shown:
        return {};
    case K::Retry:
        // Retry belongs to the three prompts about an upgrade that failed, was interrupted or is
        // still needed.
        if (kind != R::UpgradeFailed && kind != R::UpgradeInterrupted &&
            kind != R::FirmwareUpgradeNeeded)
            return {};
        if (s.unit.capabilities.model == dsp_protocol::Model::Kestavo4) {
            base::error(target, "No bundled firmware to retry an interrupted upgrade with",
                        device_field(s),
                        base::field("model", debug_text(s.unit.capabilities.model)));
            // The prompt stays: the unit still needs the upgrade it describes.
            return {action::Notify{"Error: this version of Merovane carries no firmware for this "
                                   "device. Keep it powered and update Merovane."},
                    {}};
        }
        base::info(
            target, "Retrying an interrupted firmware upgrade", device_field(s),
            base::field("to_version", dsp_protocol::to_string(dsp_protocol::FwVersion{1, 9})));
        // The retry goes to a fixed version, 1.9, whatever version the unit reports.
        return start_firmware_upgrade(s, dsp_protocol::FwVersion{1, 9}, now);
    case K::Finish:
        // UpdateNotFinished takes this answer only when its flag is set; the variant for a running
        // device takes it regardless of the flag.
        if (!((kind == R::UpdateNotFinished && d.dialog.flag) ||
              kind == R::UpdateNotFinishedDeviceRunning))
            return {};
        return finish_upgrade(s);
    case K::LeaveForNow:
        // Only a device that is running can be left as it is, so the other prompts do not accept
        // this answer.
        if (kind != R::UpdateNotFinishedDeviceRunning)
            return {};
        base::info(target,
                   "The step that finishes the firmware upgrade was left for now; it runs again "
                   "on the next connect",
                   device_field(s));
        close_modal(s);
        return {};
    }
    return {};
}

} // namespace

// Starts the rewrite of the factory image that completes an upgrade. It marks the unit busy, shows
// the installed dialog and then sends the command, replacing the prompt that led here.
UpdateResult finish_upgrade(DeviceState& s) {
    base::info(target, "Retrying the step that finishes the firmware upgrade", device_field(s));
    // The resolved plan has priority; the fallback image is used only when there is no plan.
    const auto& image = s.rebase_plan ? s.rebase_plan : s.fallback_image;
    if (!image) {
        // Nothing here can finish it; the prompt would only offer the same
        // answer again.
        base::warn(target, "Rebase requested with no rebase image resolved", device_field(s));
        close_modal(s);
        return {};
    }
    // A copy, because the command takes ownership of the image by move while the state keeps its
    // own.
    auto chosen = *image;
    base::info(
        target, "Finishing the firmware upgrade: rewriting the factory image", device_field(s),
        base::field("firmware_version", debug_text(dsp_protocol::FwVersion{
                                            s.unit.capabilities.major, s.unit.capabilities.minor})),
        base::field("first_user_sector", fmt::format("{:#x}", chosen.first_user_sector)),
        base::field("len", chosen.image.size()));
    // A rebase streams one image: its bar never splits.
    auto& rebasing = s.busy.emplace().kind.emplace<busy::Rebasing>();
    rebasing.bar.single_image = true;
    open_modal(s, dialog::UpgradeInstalled{});
    return send_command(s, session::command::Rebase{std::move(chosen)});
}

// The argument is read only for the copy dialog, where it is the number of the source slot. Kinds
// that open no dialog here fall to the default and do nothing.
UpdateResult open_from_controls(DeviceState& s, ControlsKind kind, std::uint8_t argument) {
    switch (kind) {
    case ControlsKind::OpenDeviceSettings:
        // The dialog starts with the current volume mode as its choice, so applying without
        // selecting sends that same mode.
        open_modal(s, dialog::DeviceSettings{s.settings.volume_mode});
        return {};
    case ControlsKind::OpenFirmwareUpgrade:
        open_modal(s, dialog::FirmwareUpgrade{});
        return {};
    case ControlsKind::OpenCopyProfile: {
        const auto source = ProfileId::from_byte(argument);
        // An invalid slot number opens no dialog at all.
        if (!source)
            return {};
        dialog::CopyProfile d;
        // This is a snapshot taken at opening, used to suggest targets. Slots can change while the
        // dialog is open, which is why Apply checks the slots themselves again.
        for (std::size_t i = 0; i < 4; ++i)
            d.loaded[i] = std::holds_alternative<slot::Loaded>(s.profiles.slots[i]);
        d.source = *source;
        d.target = next_loaded(d.loaded, *source);
        open_modal(s, d);
        return {};
    }
    case ControlsKind::OpenSignalGenerator: {
        // The dialog opens with its default parameters; signal_generator_reported fills in the
        // real ones once the unit has answered.
        dialog::SignalGenerator d;
        d.wider_generator = s.unit.capabilities.siggen_v2;
        open_modal(s, d);
        // Asks for the generator's state first.
        return send_generator(s, session::siggen_command::ReadState{});
    }
    default:
        return {};
    }
}

// Carries the unit's report into the open generator dialog. A report that arrives after the dialog
// was closed or replaced is dropped, and an empty one means the generator is stopped.
void signal_generator_reported(DeviceState& s,
                               const std::optional<dsp_device::capability::SiggenState>& reported) {
    auto* d = open_dialog_as<dialog::SignalGenerator>(s);
    if (!d)
        return;
    if (!reported) {
        // Stopped: nothing plays.
        d->status = 1;
        d->enabled = false;
        d->params.request_code = 0;
        d->reported.reset();
        return;
    }
    const auto& r = *reported;
    const std::array<std::uint8_t, 5> fields{r.waveform, r.rate, r.frequency_mode, r.fft_length,
                                             r.channels};
    // A reported value outside the known choices leaves that choice as it was, while the others
    // are still taken over.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] < signal_generator_choice_counts[i])
            d->params.choices[i] = fields[i];
    // Only 0 or 1 is a request code the dialog may send back.
    d->params.request_code = r.enabled ? 1 : 0;
    d->enabled = r.enabled;
    d->status = r.armed ? 1 : 0;
    // A level the dialog has no entry for does not replace the amplitude: a report of -20 dBFS
    // without the wider generator keeps the earlier one.
    if (r.level >= 1 && r.level <= dsp_device::capability::siggen_full_scale &&
        offered_level(r.level, d->wider_generator))
        d->params.amplitude = r.level;
    // Kept whole, so values that were skipped above can still be seen here.
    d->reported = r;
}

// Routes a message to the handler of its dialog. Each branch asks for the open dialog by type and
// gets null when another one is open, so a late message cannot act on the dialog that replaced its
// own.
UpdateResult modal_message(DeviceState& s, NormalModeModalMessage& m, Instant now) {
    if (!s.modal)
        return {};
    return std::visit(Overloaded{
                          [&](const mm::DeviceSettings& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::DeviceSettings>(s);
                              return d ? device_settings(s, *d, msg) : UpdateResult{};
                          },
                          [&](const mm::FirmwareUpgrade& msg) -> UpdateResult {
                              if (!open_dialog_as<dialog::FirmwareUpgrade>(s))
                                  return {};
                              if (msg.close) {
                                  close_modal(s);
                                  return {};
                              }
                              // Picking a version does not start anything yet; it replaces this
                              // dialog with the confirmation. The second value is true for a unit
                              // without upgrade_restart.
                              open_modal(s, dialog::ConfirmUpgrade{
                                                msg.target, !s.unit.capabilities.upgrade_restart});
                              return {};
                          },
                          [&](const mm::CopyProfile& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::CopyProfile>(s);
                              return d ? copy_profile_message(s, *d, msg) : UpdateResult{};
                          },
                          [&](const mm::SignalGenerator& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::SignalGenerator>(s);
                              return d ? signal_generator_message(s, *d, msg) : UpdateResult{};
                          },
                          [&](const mm::UnstableFilters& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::UnstableFilters>(s);
                              if (!d)
                                  return {};
                              // Copied because closing the dialog ends the life of what d points
                              // to.
                              const auto slot = d->slot;
                              // The slot is checked again, since it may have stopped being loaded
                              // while the dialog was open.
                              if (!msg.save_anyway || !is_loaded(s, slot)) {
                                  close_modal(s);
                                  return {};
                              }
                              // The conversion can fail, so it runs before any write is started.
                              // On failure the dialog closes and the reason is reported.
                              auto converted = profile_to_write(
                                  std::get<slot::Loaded>(s.profiles.at(slot)).editor, s.profiles);
                              if (!converted) {
                                  close_modal(s);
                                  return refuse_conversion(converted.error());
                              }
                              return start_profile_write(s, slot, std::move(*converted), now);
                          },
                          [&](const mm::UnappliedChanges& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::UnappliedChanges>(s);
                              if (!d)
                                  return {};
                              const auto slot = d->slot;
                              close_modal(s);
                              if (!msg.apply_and_save)
                                  return {};
                              // The pending filter edits have to be applied before the save below,
                              // or the written profile would lack them.
                              if (auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(slot))) {
                                  apply_unapplied_filter_edits(loaded->editor.inputs);
                                  apply_unapplied_filter_edits(loaded->editor.outputs);
                              }
                              return persist_profile(s, slot, now);
                          },
                          [&](const mm::ConfirmUpgrade& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::ConfirmUpgrade>(s);
                              if (!d)
                                  return {};
                              if (!msg.confirm) {
                                  // Declining leads back to the choice of version instead of
                                  // closing everything.
                                  open_modal(s, dialog::FirmwareUpgrade{});
                                  return {};
                              }
                              // Copied out first, because starting the upgrade works on the state
                              // that holds this dialog.
                              const auto target_version = d->target;
                              return start_firmware_upgrade(s, target_version, now);
                          },
                          [&](const mm::ProfileTooLarge&) -> UpdateResult {
                              if (open_dialog_as<dialog::ProfileTooLarge>(s))
                                  close_modal(s);
                              return {};
                          },
                          [&](const mm::ResetRequired& msg) -> UpdateResult {
                              auto* d = open_dialog_as<dialog::ResetRequired>(s);
                              if (!d)
                                  return {};
                              // The handler gets a copy, because it may close or replace the
                              // dialog while it runs.
                              const auto copy = *d;
                              return reset_required_message(s, copy, msg, now);
                          },
                      },
                      m);
}

} // namespace detail
} // namespace merovane::screen::normal_mode
