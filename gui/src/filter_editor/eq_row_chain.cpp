/*
 * Turns rows into chart chain stages and designs again only what changed since the last build.
 * Entries are matched by position, so the caller must call finish_build after each build that uses
 * a kept memo.
 */
#include "gui/filter_editor/eq_row_chain.h"

namespace merovane::filter_editor {

// Removing row 0 moves the later bands to other positions, so they are designed again unless
// equal.
chart::ChainStage EqStageMemo::stage(const dsp::EqFilter& band, dsp::SampleRate rate) {
    const std::size_t at = building_.size();
    if (at < kept_.size() && kept_[at].rate == rate && kept_[at].band == band) {
        // Each kept entry is read once per build: moved over, not copied.
        building_.push_back(std::move(kept_[at]));
    } else {
        building_.push_back(Entry{band, rate, chart::eq_chain_stage(band, rate)});
        ++designed_;
    }
    return building_.back().stage;
}

// Entries past the end of a shorter build are dropped here.
void EqStageMemo::finish_build() {
    kept_ = std::move(building_);
    building_.clear();
}

std::vector<chart::ChainStage> eq_row_chain_stages(const std::vector<EqFilterRow>& rows,
                                                   dsp::SampleRate rate, EqStageMemo& memo) {
    std::vector<chart::ChainStage> stages;
    stages.reserve(rows.size());
    for (const EqFilterRow& row : rows)
        stages.push_back(memo.stage(
            eq_filter_from_editor(row.params, ValueSource::Committed, row.filter_type, row.enabled),
            rate));
    return stages;
}

std::vector<chart::ChainStage> eq_row_chain_stages(const std::vector<EqFilterRow>& rows,
                                                   dsp::SampleRate rate) {
    // Starts empty, so every row is designed.
    EqStageMemo fresh;
    return eq_row_chain_stages(rows, rate, fresh);
}

} // namespace merovane::filter_editor
