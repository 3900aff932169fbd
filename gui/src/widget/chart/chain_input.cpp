/*
 * Turns filter and crossover settings at one sample rate into chain stages holding two sets of
 * sections, and picks the input chains that an output's source selects.
 */
#include "gui/widget/chart/chain_input.h"

#include "dsp/eq_design.h"

#include <array>

namespace merovane::chart {

ChainStage eq_chain_stage(const dsp::EqFilter& band, dsp::SampleRate rate) {
    ChainStage stage;
    stage.sections = dsp::eq_filter_design(band, rate);
    auto device = dsp::eq_filter_sections(band, rate);
    // When this second design fails, device_sections stays as constructed and the stage is still
    // returned with its other sections.
    if (device)
        stage.device_sections = std::move(*device);
    stage.enabled = dsp::eq_filter_enabled(band);
    return stage;
}

std::optional<ChainStage> crossover_chain_stage(const std::optional<dsp::Crossover>& side,
                                                dsp::FilterPass pass, dsp::SampleRate rate,
                                                bool enabled) {
    auto designed = dsp::design_crossover_stage(side, pass, rate, 0);
    // Parameters that form no crossover the unit could run give no stage.
    if (!designed || !designed->has_value())
        return std::nullopt;
    auto& stage = **designed;
    return ChainStage{std::move(stage.sections), std::move(stage.sections_f32), enabled};
}

std::vector<InputChain> source_inputs(const std::vector<InputChain>& inputs, std::uint8_t source) {
    std::vector<std::size_t> indices;
    if (source == source_left)
        indices = {0};
    else if (source == source_right)
        indices = {1};
    else if (source == source_both)
        indices = {0, 1};
    std::vector<InputChain> out;
    // An index beyond the inputs is skipped, so source_both with a single input yields that one
    // chain. A source matching none of the cases yields an empty list.
    for (const std::size_t i : indices)
        if (i < inputs.size())
            out.push_back(inputs[i]);
    return out;
}

} // namespace merovane::chart
