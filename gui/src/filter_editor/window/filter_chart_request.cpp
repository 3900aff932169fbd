/*
 * Turns a profile editor's state into the data a filter chart is drawn from. The request holds the
 * selection shown, the stages of the filter being edited, which part to emphasise and, when asked
 * for, the whole chain of the channel. Small converters build each stage from the editor fields,
 * and the input and output chains are put together from them. Equaliser stages go through an
 * EqStageMemo, which a caller may keep between requests; the overload without one starts from an
 * empty memo.
 */
#include "gui/filter_editor/window/filter_chart_request.h"

#include "gui/filter_editor/eq_row_chain.h"
#include "gui/widget/chart/editor_emphasis.h"

namespace merovane::filter_editor {
namespace {

namespace ed = screen::editor;

// The parsed value counts tenths of a decibel, so -125 gives -12.5.
float gain_db(const gui_widget::SpinBoxValue& box) {
    return static_cast<float>(box.parse_text()) / 10.0F;
}

chart::FirStage fir_stage(const FirEditor& fir) {
    return {fir.committed, fir.committed_enabled};
}

// Takes the committed values, so text still being typed does not move the curve. The result can be
// empty, and callers use that to tell whether the side has a stage.
std::optional<chart::ChainStage> crossover_stage(const CrossoverEditor& side, dsp::FilterPass pass,
                                                 dsp::SampleRate rate) {
    return chart::crossover_chain_stage(crossover_params_from_editor(side, ValueSource::Committed),
                                        pass, rate, side.enabled);
}

chart::InputChain input_chain(const ed::InputChannelEditor& in, dsp::SampleRate rate,
                              EqStageMemo& memo) {
    chart::InputChain chain;
    chain.eq = eq_row_chain_stages(in.eq_filters.rows, rate, memo);
    chain.gain_db = gain_db(in.gain);
    chain.inverted = in.inverted;
    chain.muted = in.muted;
    chain.fir = fir_stage(in.fir);
    return chain;
}

chart::OutputChain output_chain(const ed::ProfileEditor& e, const ed::OutputChannelEditor& out,
                                EqStageMemo& memo) {
    const dsp::SampleRate rate = e.sample_rate;
    std::vector<chart::InputChain> inputs;
    // All inputs are converted, not just the one the output listens to, because source_inputs
    // picks from the full list by the source number.
    for (const auto& in : e.inputs)
        inputs.push_back(input_chain(in, rate, memo));
    chart::OutputChain chain;
    chain.source = static_cast<std::uint8_t>(out.source);
    chain.inputs = chart::source_inputs(inputs, chain.source);
    chain.eq = eq_row_chain_stages(out.eq_filters.rows, rate, memo);
    chain.high_pass = crossover_stage(out.high_pass, dsp::FilterPass::HighPass, rate);
    chain.low_pass = crossover_stage(out.low_pass, dsp::FilterPass::LowPass, rate);
    chain.gain_db = gain_db(out.gain);
    chain.inverted = out.inverted;
    chain.muted = out.muted;
    chain.fir = fir_stage(out.fir);
    // The parsed value counts hundredths of a millisecond: 250 becomes 0.0025 seconds.
    chain.delay_seconds = static_cast<double>(out.delay.parse_text()) / 100000.0;
    chain.spdif = e.audio_output == dsp_protocol::AudioOutput::Spdif;
    return chain;
}

chart::EqChainInput eq_input(const EqFiltersEditor& eq, dsp::SampleRate rate, EqStageMemo& memo) {
    chart::EqChainInput input;
    input.rows = eq_row_chain_stages(eq.rows, rate, memo);
    // Until a type is chosen the new filter cannot be converted, so new_filter is left unset and
    // the chart has the listed rows alone.
    if (eq.new_filter_type)
        input.new_filter = memo.stage(
            eq_filter_from_editor(eq.new_filter, ValueSource::Committed, *eq.new_filter_type, true),
            rate);
    return input;
}

chart::Emphasis eq_emphasis(const EqFiltersEditor& eq) {
    switch (eq.hovered.kind) {
    case HoveredFilter::Kind::None:
        break;
    case HoveredFilter::Kind::NewFilter:
        return {chart::highlight_new_filter, 0};
    case HoveredFilter::Kind::Row:
        // A row index the list no longer holds emphasises nothing.
        if (eq.hovered.row < eq.rows.size())
            return {chart::highlight_item, eq.hovered.row};
        break;
    }
    return {};
}

} // namespace

// The memo lives for this one call, so there is no later build to prepare it for and finish_build
// is not called.
chart::InputChain input_chain_from_editor(const ed::InputChannelEditor& in, dsp::SampleRate rate) {
    EqStageMemo fresh;
    return input_chain(in, rate, fresh);
}

std::optional<chart::ChartRequest> filter_chart_request(const ed::ProfileEditor& e,
                                                        const FilterChartFacts& facts) {
    EqStageMemo fresh;
    return filter_chart_request(e, facts, fresh);
}

std::optional<chart::ChartRequest>
filter_chart_request(const ed::ProfileEditor& e, const FilterChartFacts& facts, EqStageMemo& memo) {
    const std::size_t count = facts.output ? e.outputs.size() : e.inputs.size();
    // This check must stay ahead of the indexing below. It covers the channel lookups in both
    // lists, and it keeps an input out of the Crossover case, which reads e.outputs without
    // looking at facts.output.
    if (facts.channel >= count || (!facts.output && facts.editor == chart::EditorType::Crossover))
        return std::nullopt;
    const dsp::SampleRate rate = e.sample_rate;
    chart::ChartRequest r;
    r.selection.channel = facts.channel;
    r.selection.slot = facts.slot;
    r.selection.unit = facts.unit;
    r.selection.editor = facts.editor;
    r.selection.output = facts.output ? chart::channel_output : chart::channel_input;
    r.selection.rate_192 = rate == dsp::SampleRate::Sr192;
    r.show_chain = facts.show_chain;
    r.options = facts.options;
    const EqFiltersEditor& eq =
        facts.output ? e.outputs[facts.channel].eq_filters : e.inputs[facts.channel].eq_filters;
    const FirEditor& fir =
        facts.output ? e.outputs[facts.channel].fir : e.inputs[facts.channel].fir;
    switch (facts.editor) {
    case chart::EditorType::Eq:
        r.input = eq_input(eq, rate, memo);
        r.emphasis = eq_emphasis(eq);
        break;
    case chart::EditorType::Fir:
        r.input = chart::FirChainInput{fir_stage(fir)};
        break;
    case chart::EditorType::Crossover: {
        const auto& out = e.outputs[facts.channel];
        chart::CrossoverChainInput x;
        x.high_pass = crossover_stage(out.high_pass, dsp::FilterPass::HighPass, rate);
        x.low_pass = crossover_stage(out.low_pass, dsp::FilterPass::LowPass, rate);
        r.emphasis = chart::crossover_emphasis(e.hovered_crossover, x.high_pass.has_value());
        r.input = std::move(x);
        break;
    }
    }
    if (facts.show_chain) {
        if (facts.output)
            r.chain = output_chain(e, e.outputs[facts.channel], memo);
        else
            r.chain = input_chain(e.inputs[facts.channel], rate, memo);
    }
    // Called once, after the edited filter and the chain have both asked the memo for their
    // stages. A refused request returns earlier and leaves the memo as it was.
    memo.finish_build();
    return r;
}

} // namespace merovane::filter_editor
