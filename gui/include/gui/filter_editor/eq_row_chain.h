// The response chart's stages of a channel's EQ rows, designed from the rows'
// committed values.
#pragma once

#include "dsp/sample_rate.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui/widget/chart/chain_input.h"

#include <vector>

namespace merovane::filter_editor {

// One stage per row, in row order, switched as the row is.
[[nodiscard]] std::vector<chart::ChainStage>
eq_row_chain_stages(const std::vector<EqFilterRow>& rows, dsp::SampleRate rate);

} // namespace merovane::filter_editor
