/*
 * Builds ProfileEditor objects, either empty for a model or filled from a stored DeviceProfile.
 * Each channel starts from the new_*_channel_editor defaults, which also give it the label used in
 * messages. Loading then sets the editable fields and their stored_ counterparts side by side.
 * Values the editor cannot hold are replaced, with a line in repairs for each, and those lines are
 * logged at the end.
 */
#include "gui/screen/editor/profile_editor_construction.h"

#include "base/log.h"
#include "base/panic.h"

#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::editor {
namespace {

using gui_widget::FractionDigits;

constexpr std::string_view target = "merovane::screen::editor";

// Value and bounds are whole numbers in units of the last digit shown: with FractionDigits::One,
// 300 stands for 30.0.
SpinBoxValue spin_box(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max) {
    auto made = SpinBoxValue::make(n, value, min, max, 1);
    if (!made)
        base::panic("channel spin box bounds are fixed and valid");
    return std::move(made).value();
}

// Replaces every tap that is not a finite number by 0.0; returns how many.
std::size_t clean_taps(dsp_protocol::FirFilter& fir) {
    std::size_t cleaned = 0;
    for (float& tap : fir.taps)
        if (!std::isfinite(tap)) {
            tap = 0.0f;
            ++cleaned;
        }
    return cleaned;
}

// The FIR editor of a stored filter; a filter with non-finite taps keeps
// them on the stored side only.
filter_editor::FirEditor fir_editor_cleaned(const dsp_protocol::FirFilter& stored,
                                            const std::string& label,
                                            std::vector<std::string>& repairs) {
    // Cleaning works on a copy, which keeps the original available for the stored side below.
    dsp_protocol::FirFilter edited = stored;
    const std::size_t cleaned = clean_taps(edited);
    filter_editor::FirEditor fir = filter_editor::fir_editor_from(std::move(edited));
    if (cleaned > 0) {
        fir.stored = stored;
        // The wording follows the count: "Input 1: 1 FIR coefficient that was not a finite number
        // was set to 0.0", but "2 FIR coefficients that were" and so on.
        repairs.push_back(fmt::format("{}: {} FIR coefficient{} that {} not a finite number "
                                      "{} set to 0.0",
                                      label, cleaned, cleaned == 1 ? "" : "s",
                                      cleaned == 1 ? "was" : "were",
                                      cleaned == 1 ? "was" : "were"));
    }
    return fir;
}

template <std::size_t N>
std::string name_cleaned(const dsp_protocol::FixedName<N>& name, const std::string& what,
                         std::vector<std::string>& repairs) {
    // Comparing the two texts detects the repair, so a name gives at most one message however many
    // characters were replaced.
    std::string text = editable_name_text(name.bytes());
    if (text != name.text())
        repairs.push_back(
            fmt::format("{}: a name character that is not ASCII was replaced by '?'", what));
    return text;
}

} // namespace

// gain_from_text panics on anything outside these bounds, -120.0 to 30.0 dB, so the two places
// must agree.
SpinBoxValue channel_gain_spin_box(std::int64_t tenths_db) {
    return spin_box(FractionDigits::One, tenths_db, -1200, 300);
}

// The range is that of an unsigned 16-bit value, 0 to 655.35 ms, and delay_from_text relies on it.
SpinBoxValue channel_delay_spin_box(std::int64_t hundredths_ms) {
    return spin_box(FractionDigits::Two, hundredths_ms, 0, 65535);
}

// A zero byte ends the name, and each byte before it gives exactly one character. The bytes 'A',
// 0x07, 'B', 0, 'C' become "A?B". Control bytes are replaced as well as non-ASCII ones, so the
// characters pass name_text_fits and the text is never longer than the bytes.
std::string editable_name_text(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte == 0)
            break;
        text += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '?';
    }
    return text;
}

// The index starts at 0 and the label at 1. Fields not set here keep the defaults of
// InputChannelEditor.
InputChannelEditor new_input_channel_editor(std::size_t index) {
    InputChannelEditor in;
    in.eq_filters = filter_editor::eq_filters_editor_from({});
    in.label = fmt::format("Input {}", index + 1);
    in.fir = filter_editor::fir_editor_from(dsp_protocol::FirFilter{});
    return in;
}

OutputChannelEditor new_output_channel_editor(std::size_t index) {
    OutputChannelEditor out;
    out.eq_filters = filter_editor::eq_filters_editor_from({});
    out.label = fmt::format("Output {}", index + 1);
    out.fir = filter_editor::fir_editor_from(dsp_protocol::FirFilter{});
    out.high_pass = filter_editor::crossover_editor_from(std::nullopt);
    out.low_pass = filter_editor::crossover_editor_from(std::nullopt);
    out.index = index;
    return out;
}

// There are two inputs for every model; only the number of outputs depends on it.
ProfileEditor new_profile_editor(dsp_protocol::ProfileId slot, dsp_protocol::Model model) {
    ProfileEditor e;
    e.inputs.push_back(new_input_channel_editor(0));
    e.inputs.push_back(new_input_channel_editor(1));
    const std::size_t outputs = dsp_protocol::output_channel_count(model);
    for (std::size_t i = 0; i < outputs; ++i)
        e.outputs.push_back(new_output_channel_editor(i));
    e.slot = slot;
    return e;
}

ProfileEditor profile_editor_from_profile(dsp_protocol::ProfileId slot,
                                          const dsp_protocol::DeviceProfile& profile) {
    ProfileEditor e;
    e.slot = slot;
    // The editable name may be a repaired text while stored_name keeps the original bytes, so the
    // two can differ straight after loading.
    e.name_text = name_cleaned(profile.meta.name, "Profile name", e.repairs);
    e.stored_name = profile.meta.name;
    e.sample_rate = e.stored_sample_rate = profile.meta.sampling_rate;
    e.audio_output = e.stored_audio_output = profile.meta.audio_output;
    e.dac_filter_shape = e.stored_dac_filter_shape = profile.meta.dac_filter_shape;

    for (std::size_t i = 0; i < profile.inputs.size(); ++i) {
        const auto& ch = profile.inputs[i];
        // The defaults come first because fir_editor_cleaned needs the label for its messages.
        InputChannelEditor in = new_input_channel_editor(i);
        in.gain = channel_gain_spin_box(ch.gain);
        in.stored_gain = ch.gain;
        in.linked = in.stored_linked = ch.linked;
        in.muted = in.stored_muted = ch.flag_bit0;
        in.inverted = in.stored_inverted = ch.flag_bit1;
        in.eq_filters = filter_editor::eq_filters_editor_from(ch.eq_filters);
        in.fir = fir_editor_cleaned(ch.fir, in.label, e.repairs);
        e.inputs.push_back(std::move(in));
    }

    const std::size_t n = profile.outputs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& ch = profile.outputs[i];
        OutputChannelEditor out = new_output_channel_editor(i);
        out.name_text = name_cleaned(ch.name, out.label + " name", e.repairs);
        out.stored_name = ch.name;
        out.gain = channel_gain_spin_box(ch.gain);
        out.stored_gain = ch.gain;
        out.delay = channel_delay_spin_box(ch.delay);
        out.stored_delay = ch.delay;
        // A link counts only when it names another output that names this
        // one back; anything else would break the mirroring of edits.
        if (const auto p = ch.link_partner) {
            // The range test must come before the lookup in profile.outputs. If output 0 names 1
            // but 1 names 2, the link of 0 is dropped. The test reads the profile, not e.outputs,
            // because later outputs have not been built yet. The message widens the index before
            // adding 1, so a very large one does not wrap to 0.
            const bool valid = *p != i && *p < n && profile.outputs[*p].link_partner == i;
            // Only an accepted link reaches stored_link, so a removed one survives in
            // source_profile alone.
            if (valid)
                out.link = out.stored_link = *p;
            else
                e.repairs.push_back(
                    fmt::format("{}: its link to output {} was not mutual and was removed",
                                out.label, static_cast<std::uint64_t>(*p) + 1));
        }
        out.muted = out.stored_muted = ch.flag_bit0;
        out.inverted = out.stored_inverted = ch.flag_bit1;
        // The reverse of profile_from_editor, which sets bit 4 for Xlr and clears it for Rca.
        out.analogue_mode = out.stored_analogue_mode =
            ch.flag_bit4 ? AnalogueMode::Xlr : AnalogueMode::Rca;
        out.source = out.stored_source = ch.source;
        out.eq_filters = filter_editor::eq_filters_editor_from(ch.eq_filters);
        out.fir = fir_editor_cleaned(ch.fir, out.label, e.repairs);
        out.high_pass = filter_editor::crossover_editor_from(ch.high_pass);
        out.low_pass = filter_editor::crossover_editor_from(ch.low_pass);
        e.outputs.push_back(std::move(out));
    }
    // Keeps the profile as it was received, before any repair.
    e.source_profile = profile;
    // Runs after both loops so that it covers names, FIR taps and links alike. The messages also
    // stay in e.repairs for the caller.
    for (const auto& repair : e.repairs)
        base::warn(target, "Cleaned a profile value the editor cannot hold",
                   base::field("profile_id", static_cast<std::int64_t>(slot.value())),
                   base::field("repair", repair));
    return e;
}

std::string_view analogue_mode_text(AnalogueMode mode) {
    return mode == AnalogueMode::Rca ? "RCA" : "XLR";
}

} // namespace merovane::screen::editor
