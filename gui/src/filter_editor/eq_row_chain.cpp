#include "gui/filter_editor/eq_row_chain.h"

namespace merovane::filter_editor {

std::vector<chart::ChainStage> eq_row_chain_stages(const std::vector<EqFilterRow>& rows,
                                                   dsp::SampleRate rate) {
    std::vector<chart::ChainStage> stages;
    stages.reserve(rows.size());
    for (const EqFilterRow& row : rows)
        stages.push_back(chart::eq_chain_stage(
            eq_filter_from_editor(row.params, ValueSource::Committed, row.filter_type, row.enabled),
            rate));
    return stages;
}

} // namespace merovane::filter_editor
