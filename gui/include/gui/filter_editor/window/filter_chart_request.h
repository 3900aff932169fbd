// What the response chart of the filter-editor window evaluates, read from
// the shown profile editor: the open editor's stages from committed values
// and, when asked for, the channel's whole signal chain.
#pragma once

#include "gui/filter_editor/eq_row_chain.h"
#include "gui/screen/editor/profile_editor.h"
#include "gui/widget/chart/chart_model.h"

#include <cstdint>
#include <optional>

namespace merovane::filter_editor {

struct FilterChartFacts {
    chart::EditorType editor = chart::EditorType::Eq;
    bool output = false;
    std::uint64_t channel = 0;
    chart::ChartUnit unit;
    std::uint8_t slot = 0;
    bool show_chain = false;
    chart::ChartOptions options;
};

// One input channel's chain: its rows, gain text, switches and FIR.
[[nodiscard]] chart::InputChain
input_chain_from_editor(const screen::editor::InputChannelEditor& in, dsp::SampleRate rate);

// None when there is nothing to chart: the channel is not in the editor's
// lists, or the crossover editor is asked of an input.
[[nodiscard]] std::optional<chart::ChartRequest>
filter_chart_request(const screen::editor::ProfileEditor& editor, const FilterChartFacts& facts);

// The same, the EQ stages through `memo`, which the build then leaves
// holding its own: the request built again after an edit designs only the
// bands that changed.
[[nodiscard]] std::optional<chart::ChartRequest>
filter_chart_request(const screen::editor::ProfileEditor& editor, const FilterChartFacts& facts,
                     EqStageMemo& memo);

} // namespace merovane::filter_editor
