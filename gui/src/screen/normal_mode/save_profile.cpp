// Saving a profile: commit, convert, load check, stability check, then the
// write with its pending operation, busy record and prompt; and the one exit
// of every command, send_command.
#include "dsp/stability.h"
#include "gui/screen/editor/profile_slot.h"
#include "update_internal.h"

#include <array>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace merovane::screen::normal_mode {
namespace {

namespace session = dsp_device::session;
using detail::device_field;
using detail::target;

// The kind of operation for which expected_duration is asked how long a save takes.
constexpr std::size_t saving_kind = 0;

// The write with its pending operation, busy record and prompt, once the
// profile has passed its checks.
UpdateResult write_profile(DeviceState& s, dsp_protocol::ProfileId slot,
                           dsp_protocol::DeviceProfile profile, Instant now);

std::optional<sharc_cycles::LoadOverrun> load_overrun(const DeviceState& s,
                                                      const dsp_protocol::DeviceProfile& profile) {
    const auto& caps = s.unit.capabilities;
    // The load is judged for this unit's model and firmware version, and with per-channel enable
    // counted as on or off. An empty result means that the profile fits.
    return sharc_cycles::check_dsp_load(profile, caps.model, caps.major, caps.minor,
                                        s.profiles.per_channel_enable ? 1 : 0);
}

void add_unstable(
    std::vector<dsp::UnstableSection>& out,
    const base::Result<std::vector<dsp::SecondOrderSection>, dsp::InvalidCoefficient>& sections,
    dsp::ChannelSide side, std::uint64_t channel, const dsp::FilterSource& source) {
    // Sections that could not be designed because of an invalid coefficient add nothing to the
    // list; stability is judged only where sections exist.
    if (!sections)
        return;
    auto found = dsp::unstable_sections(*sections, side, channel, source);
    out.insert(out.end(), found.begin(), found.end());
}

void add_eq(std::vector<dsp::UnstableSection>& out, const std::vector<dsp::EqFilter>& filters,
            dsp::SampleRate rate, dsp::ChannelSide side, std::uint64_t channel) {
    // The index counts disabled filters too, so that the source names the filter's place in the
    // channel. If filter 0 is off and filter 1 is unstable, the report says 1.
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (dsp::eq_filter_enabled(filters[i]))
            add_unstable(out, dsp::eq_filter_sections(filters[i], rate), side, channel,
                         dsp::EqFilterSource{i});
}

// Every unstable section of the profile's enabled filters, inputs first.
std::vector<dsp::UnstableSection> unstable_filters(const dsp_protocol::DeviceProfile& p) {
    std::vector<dsp::UnstableSection> out;
    const auto rate = p.meta.sampling_rate;
    for (std::size_t c = 0; c < p.inputs.size(); ++c)
        add_eq(out, p.inputs[c].eq_filters, rate, dsp::ChannelSide::Input, c);
    for (std::size_t c = 0; c < p.outputs.size(); ++c) {
        const auto& o = p.outputs[c];
        add_eq(out, o.eq_filters, rate, dsp::ChannelSide::Output, c);
        // A crossover is designed only when it is present and enabled, like the EQ filters in
        // add_eq. The pass is given twice, once for the design and once to name the source in the
        // report.
        if (o.high_pass && o.high_pass->enabled)
            add_unstable(out, dsp::design_crossover(*o.high_pass, dsp::FilterPass::HighPass, rate),
                         dsp::ChannelSide::Output, c,
                         dsp::CrossoverSource{dsp::FilterPass::HighPass});
        if (o.low_pass && o.low_pass->enabled)
            add_unstable(out, dsp::design_crossover(*o.low_pass, dsp::FilterPass::LowPass, rate),
                         dsp::ChannelSide::Output, c,
                         dsp::CrossoverSource{dsp::FilterPass::LowPass});
    }
    return out;
}

} // namespace

namespace detail {

void replace_modal(DeviceState& s, NormalModeModal modal) {
    // Opening replaces the open dialog and releases what it held.
    s.modal = std::move(modal);
}

UpdateResult refuse_conversion(const std::vector<editor::ProfileLimitError>& errors) {
    // The user gets the usage texts joined by "; ", while the log gets the full error list from
    // debug_text. Nothing has been sent or marked as pending at this point, so there is no state
    // to undo.
    const std::string joined =
        fmt::format("{}", fmt::join(editor::channel_usage_texts(errors), "; "));
    base::warn(target, "Failed to persist profile due to a validation error",
               base::field("error", debug_text(errors)));
    return {action::Notify{"Failed to persist profile: " + joined}, {}};
}

// Uses the model and firmware kept with the profile set, and returns all errors found instead of a
// profile when the conversion fails.
base::Result<dsp_protocol::DeviceProfile, std::vector<editor::ProfileLimitError>>
profile_to_write(const editor::ProfileEditor& editor, const ProfileSet& profiles) {
    return editor::profile_from_editor(editor, profiles.model, profiles.firmware);
}

} // namespace detail

UpdateResult persist_profile(DeviceState& s, dsp_protocol::ProfileId slot, Instant now) {
    // A demo unit has nothing to write to, so saving turns into an export to a file.
    if (s.profiles.demo)
        return {action::ExportProfile{slot}, {}};
    // Typed values have to be committed before the conversion, or the written profile would lack
    // what the user last entered. This covers all slots, not just the one being saved.
    commit_typed_values(s.profiles.slots);
    const auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(slot));
    // A slot without a loaded profile is ignored without a message.
    if (!loaded)
        return {};
    auto converted = detail::profile_to_write(loaded->editor, s.profiles);
    if (!converted)
        return detail::refuse_conversion(converted.error());
    // The load check comes first, so a profile that is both too large and unstable opens only the
    // dialog about its size. Both checks look at the converted profile, which is exactly what
    // would be written.
    if (auto overrun = load_overrun(s, *converted)) {
        detail::replace_modal(s, dialog::ProfileTooLarge{std::move(*overrun)});
        return {};
    }
    // The dialog is given the slot along with the sections, as the write has not begun and the
    // choice to go on still has to know its target.
    if (auto unstable = unstable_filters(*converted); !unstable.empty()) {
        detail::replace_modal(s, dialog::UnstableFilters{slot, std::move(unstable)});
        return {};
    }
    return write_profile(s, slot, std::move(*converted), now);
}

// Writes a profile that is already converted. The load check is repeated here but the stability
// check is not, so a caller can go ahead with filters that persist_profile would stop at.
UpdateResult start_profile_write(DeviceState& s, dsp_protocol::ProfileId slot,
                                 dsp_protocol::DeviceProfile profile, Instant now) {
    if (auto overrun = load_overrun(s, profile)) {
        detail::replace_modal(s, dialog::ProfileTooLarge{std::move(*overrun)});
        return {};
    }
    return write_profile(s, slot, std::move(profile), now);
}

namespace {

UpdateResult write_profile(DeviceState& s, dsp_protocol::ProfileId slot,
                           dsp_protocol::DeviceProfile profile, Instant now) {
    // The pending operation must be in place before send_command, which on a demo unit numbers it
    // at once; on a real unit the number follows from the application. It holds its own copy of
    // the profile, because the command takes the other one.
    s.pending = PendingOperation{pending::Save{profile, slot, 0}, std::nullopt};
    // The progress is timed, starting now and running for the expected duration, and does not
    // depend on reports from the device.
    s.busy = BusyState{
        busy::Saving{TimedProgress::started(now, detail::expected_duration(s, saving_kind))},
        std::nullopt};
    detail::replace_modal(s, dialog::SavingProfile{});
    return send_command(s, session::command::WriteProfile{std::move(profile), slot});
}

// A demo unit's settings after a setting change, as its reply reports them.
void apply_demo_setting(UnitInfo& unit, const dsp_device::capability::Setting& setting) {
    namespace st = dsp_device::capability::setting;
    auto& g = unit.demo_settings;
    std::visit(base::Overloaded{
                   [&](const st::DisplayBrightness& v) { g.display_brightness = v.value; },
                   [&](const st::DisplayTimeout& v) { g.display_timeout = v.value; },
                   [&](const st::FullScaleVoltage& v) { g.full_scale_voltage = v.value; },
                   [&](const st::VolumeMode& v) { g.volume_mode = v.value ? 1 : 0; },
                   [&](const st::Volume& v) {
                       g.muted = v.muted;
                       g.volume = v.level;
                   },
                   [&](const st::ActiveProfile& v) {
                       // A byte that is no profile id leaves the active profile as it was.
                       if (auto id = dsp_protocol::ProfileId::from_byte(v.value))
                           g.active_profile = *id;
                   },
                   [&](const st::AudioSource& v) { g.audio_source = v.value; },
                   [&](const st::Mute& v) { g.muted = v.value; },
                   [&](const st::OverviewMode& v) { unit.demo_overview_mode = v.value ? 1 : 0; },
               },
               setting);
}

// The sample rate a demo unit's generator runs at for the step's rate code,
// in the order the dialog offers them.
std::uint32_t demo_generator_rate(std::uint8_t code) {
    // Code 0 gives 96000, 1 gives 192000, 2 gives 44100 and 3 gives 48000; a higher code falls
    // back to 96000.
    static constexpr std::array<std::uint32_t, 4> rates{96000, 192000, 44100, 48000};
    return code < rates.size() ? rates[code] : rates[0];
}

// What a demo unit's generator reports after the command, as a unit's would:
// playing the step it was given, stopped, or as it last was.
std::optional<dsp_device::capability::SiggenState>
demo_generator_state(const DeviceState& s, const session::SignalGeneratorCommand& command) {
    namespace sg = session::siggen_command;
    // The reply repeats the step's own values, and only the actual rate is derived from its code.
    if (const auto* play = std::get_if<sg::Play>(&command)) {
        const auto& step = play->step;
        dsp_device::capability::SiggenState state;
        state.armed = true;
        state.enabled = true;
        state.rate = step.rate;
        state.frequency_mode = step.frequency_mode;
        state.fft_length = step.fft_length;
        state.channels = step.channels;
        state.waveform = step.waveform;
        state.actual_rate = demo_generator_rate(step.rate);
        state.frequency = step.frequency;
        state.level = step.level;
        return state;
    }
    if (std::holds_alternative<sg::Stop>(command))
        return std::nullopt;
    // A command that neither plays nor stops changes nothing, so the last known state is reported
    // back.
    if (s.signal_generator)
        return s.signal_generator;
    // Idle, set to the step the dialog starts from, so that the level it
    // reports is the one the dialog shows.
    const SignalGeneratorParams start;
    dsp_device::capability::SiggenState idle;
    idle.armed = true;
    idle.actual_rate = demo_generator_rate(0);
    idle.frequency = start.frequency;
    idle.level = start.amplitude;
    return idle;
}

} // namespace

// On a real unit the command becomes an action for the application, and its answer comes later as
// a message. A demo unit is answered here by a task that is already done, so both take the same
// path through the update.
UpdateResult send_command(DeviceState& s, session::Command command) {
    if (!s.unit.is_demo())
        return {app::UnitCommand{*s.unit.serial, std::move(command)}, {}};
    // The number is raised before use, and waiting operations are given it before the reply is
    // built. Without that order the reply would carry a number that nothing waits for.
    const std::uint64_t request = ++s.local_requests;
    note_command_request(s, request);
    // The demo settings are changed first, as the reply carries a copy of all of them and not just
    // the changed one.
    if (const auto* set = std::get_if<session::command::Set>(&command)) {
        apply_demo_setting(s.unit, set->setting);
        return {std::nullopt, Task::done(message::CommandResult{
                                  outcome::SettingsApplied{s.unit.demo_settings}, request})};
    }
    if (const auto* generator = std::get_if<session::command::SignalGenerator>(&command))
        return {std::nullopt,
                Task::done(message::CommandResult{
                    outcome::SignalGeneratorState{demo_generator_state(s, generator->command)},
                    request})};
    // Settings and the signal generator are all that a demo unit carries out; another command, a
    // profile write included, is rejected as unsupported.
    return {std::nullopt,
            Task::done(message::CommandRejected{session::CommandRejection::Unsupported, request})};
}

void note_command_request(DeviceState& s, std::uint64_t request) {
    // Only the newest command can still be unnumbered: the application
    // numbers each command in the update that sent it.
    if (s.pending && !s.pending->request)
        s.pending->request = request;
    if (s.signal_generator_pending && !s.signal_generator_request)
        s.signal_generator_request = request;
    // Of the busy states only upgrading and rebasing are numbered here. A save is matched through
    // its pending operation instead.
    if (s.busy && !s.busy->request &&
        (std::holds_alternative<busy::Upgrading>(s.busy->kind) ||
         std::holds_alternative<busy::Rebasing>(s.busy->kind)))
        s.busy->request = request;
}

} // namespace merovane::screen::normal_mode
