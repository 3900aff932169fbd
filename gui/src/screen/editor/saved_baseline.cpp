/*
 * Commits typed numbers and moves the stored side of an editor forward after a save, so that later
 * comparisons start from the saved profile. The baseline can come from two places. One function
 * takes the editor's own present values as saved; the other takes the profile that was written, so
 * edits that differ from it go on showing as changes. Both bring saved FIR coefficients to the
 * values that single precision can hold.
 */
#include "gui/screen/editor/saved_baseline.h"

#include "gui/screen/editor/profile_conversion.h"

namespace merovane::screen::editor {
namespace {

namespace fe = filter_editor;

void commit_rows(fe::EqFiltersEditor& eq) {
    for (auto& row : eq.rows)
        fe::commit_eq_filter_spin_boxes(row.params);
}

// The FIR's stored filter becomes what a save writes; the committed side
// takes the same single-precision values (as a physical unit's read-back
// would), so a coefficient that is not exact in 32 bits shows no change.
void save_fir(fe::FirEditor& fir) {
    auto stored = fir_filter_from_committed(*fir.committed, fir.committed_enabled);
    if (!stored)
        return; // nothing was written; the slot keeps showing the change
    const auto widened = fe::fir_coefficients_to_f64(stored->taps, stored->enabled);
    // A coefficient of 0.1 comes back as about 0.10000000149 and replaces the typed one, together
    // with its text. A list holding just 0.5 fits exactly, so it is left alone and its text stays
    // as typed.
    if (!fe::fir_lists_equal(*widened.coefficients, *fir.committed)) {
        fir.committed = widened.coefficients;
        fe::set_fir_text(fir, *widened.coefficients);
    }
    fir.stored = std::move(*stored);
}

// Reads the text and not value(), so a gain typed but not entered becomes part of the baseline, as
// the EQ and crossover values of mark_profile_saved do.
std::int16_t gain_of(const SpinBoxValue& box) {
    return static_cast<std::int16_t>(box.parse_text());
}

fe::CrossoverEditor saved_side(const fe::CrossoverEditor& side) {
    return fe::crossover_editor_from(
        fe::crossover_params_from_editor(side, fe::CrossoverValues::Texts));
}

// The stored side of `fir` becomes `written`; a committed side that narrows
// to exactly those taps takes their widened values.
void saved_fir_as(fe::FirEditor& fir, const dsp_protocol::FirFilter& written) {
    // A list edited since the write narrows to other taps and is kept, so it still shows as a
    // change. Only the taps are compared: committed_enabled is not touched, and a switch flipped
    // since then also keeps showing.
    const auto narrowed = fir_filter_from_committed(*fir.committed, fir.committed_enabled);
    if (narrowed && narrowed->taps == written.taps) {
        const auto widened = fe::fir_coefficients_to_f64(written.taps, written.enabled);
        if (!fe::fir_lists_equal(*widened.coefficients, *fir.committed)) {
            fir.committed = widened.coefficients;
            fe::set_fir_text(fir, *widened.coefficients);
        }
    }
    fir.stored = written;
}

} // namespace

void commit_channel_spin_boxes(std::vector<OutputChannelEditor>& outputs) {
    for (auto& out : outputs) {
        gui_widget::commit_text(out.gain);
        gui_widget::commit_text(out.delay);
        commit_rows(out.eq_filters);
        fe::commit_crossover_spin_boxes(out.high_pass);
        fe::commit_crossover_spin_boxes(out.low_pass);
    }
}

void commit_input_spin_boxes(std::vector<InputChannelEditor>& inputs) {
    for (auto& in : inputs) {
        gui_widget::commit_text(in.gain);
        commit_rows(in.eq_filters);
    }
}

void commit_profile_spin_boxes(ProfileEditor& editor) {
    commit_input_spin_boxes(editor.inputs);
    commit_channel_spin_boxes(editor.outputs);
}

void mark_profile_saved(ProfileEditor& e) {
    // The cleaned values are now the unit's own.
    e.repairs.clear();
    // A name that cannot be converted leaves stored_name as it was, so it does not pass for saved.
    if (auto name = profile_name_from_text(e.name_text))
        e.stored_name = name.value();
    e.stored_sample_rate = e.sample_rate;
    e.stored_audio_output = e.audio_output;
    e.stored_dac_filter_shape = e.dac_filter_shape;
    for (auto& in : e.inputs) {
        in.stored_linked = in.linked;
        in.stored_muted = in.muted;
        in.stored_inverted = in.inverted;
        in.stored_gain = gain_of(in.gain);
        // For the EQ, committed is the stored side and the rows are the edited one. A FIR has it
        // the other way: its committed list is edited and stored is the baseline.
        in.eq_filters.committed =
            fe::eq_filters_from_editor(in.eq_filters.rows, fe::ValueSource::Texts);
        save_fir(in.fir);
    }
    for (auto& out : e.outputs) {
        if (auto name = channel_name_from_text(out.name_text))
            out.stored_name = name.value();
        out.stored_link = out.link;
        out.stored_source = out.source;
        out.stored_muted = out.muted;
        out.stored_inverted = out.inverted;
        out.stored_analogue_mode = out.analogue_mode;
        out.stored_gain = gain_of(out.gain);
        out.stored_delay = static_cast<std::uint16_t>(out.delay.parse_text());
        out.eq_filters.committed =
            fe::eq_filters_from_editor(out.eq_filters.rows, fe::ValueSource::Texts);
        save_fir(out.fir);
        out.high_pass = saved_side(out.high_pass);
        out.low_pass = saved_side(out.low_pass);
    }
}

// The stored side follows the written profile; the edited fields stay, apart from FIR coefficients
// that saved_fir_as widens.
void mark_profile_saved_as(ProfileEditor& e, const dsp_protocol::DeviceProfile& written) {
    e.repairs.clear();
    e.stored_name = written.meta.name;
    e.stored_sample_rate = written.meta.sampling_rate;
    e.stored_audio_output = written.meta.audio_output;
    e.stored_dac_filter_shape = written.meta.dac_filter_shape;
    for (std::size_t i = 0; i < e.inputs.size() && i < written.inputs.size(); ++i) {
        auto& in = e.inputs[i];
        const auto& ch = written.inputs[i];
        in.stored_linked = ch.linked;
        in.stored_muted = ch.flag_bit0;
        in.stored_inverted = ch.flag_bit1;
        in.stored_gain = ch.gain;
        in.eq_filters.committed = ch.eq_filters;
        saved_fir_as(in.fir, ch.fir);
    }
    for (std::size_t i = 0; i < e.outputs.size() && i < written.outputs.size(); ++i) {
        auto& out = e.outputs[i];
        const auto& ch = written.outputs[i];
        out.stored_name = ch.name;
        // An absent partner stays empty and does not become 0, which would mean a link to the
        // first output.
        out.stored_link =
            ch.link_partner ? std::optional<std::uint64_t>(*ch.link_partner) : std::nullopt;
        out.stored_source = ch.source;
        out.stored_muted = ch.flag_bit0;
        out.stored_inverted = ch.flag_bit1;
        out.stored_analogue_mode = ch.flag_bit4 ? AnalogueMode::Xlr : AnalogueMode::Rca;
        out.stored_gain = ch.gain;
        out.stored_delay = ch.delay;
        out.eq_filters.committed = ch.eq_filters;
        saved_fir_as(out.fir, ch.fir);
        // Just the stored crossover is replaced, unlike in saved_side, so a shape or frequency
        // changed since the write is not lost.
        out.high_pass.stored = ch.high_pass;
        out.low_pass.stored = ch.low_pass;
    }
}

} // namespace merovane::screen::editor
