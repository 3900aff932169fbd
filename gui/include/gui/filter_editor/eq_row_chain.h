// The response chart's stages of a channel's EQ rows, designed from the rows'
// committed values, and the memo that lets a chart request built again
// design only the rows that changed.
#pragma once

#include "dsp/eq_filter.h"
#include "dsp/sample_rate.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui/widget/chart/chain_input.h"

#include <cstddef>
#include <vector>

namespace merovane::filter_editor {

// The stages one build of a chart request designed, in the order it asked
// for them, each with the band and rate it came from. A stage is a function
// of its band and rate alone, so the next build takes the one kept at its
// place when that place holds the same band at the same rate: an edit of
// one row of hundreds designs that row only. A band that never equals itself
// (a NaN coefficient) is designed every time. Owns its stages; never fails.
class EqStageMemo {
public:
    // The stage of `band` at `rate`, this build's next one: the kept one at
    // this place when it came from the same band and rate, otherwise
    // designed now.
    [[nodiscard]] chart::ChainStage stage(const dsp::EqFilter& band, dsp::SampleRate rate);

    // Ends a build: the stages it asked for are the ones the next reads.
    void finish_build();

    // Stages designed (not taken from the memo) since it was made.
    [[nodiscard]] std::size_t designed() const { return designed_; }

private:
    struct Entry {
        dsp::EqFilter band;
        dsp::SampleRate rate;
        chart::ChainStage stage;
    };
    std::vector<Entry> kept_;
    std::vector<Entry> building_;
    std::size_t designed_ = 0;
};

// One stage per row, in row order, switched as the row is; each through
// `memo`.
[[nodiscard]] std::vector<chart::ChainStage>
eq_row_chain_stages(const std::vector<EqFilterRow>& rows, dsp::SampleRate rate, EqStageMemo& memo);

// The same, every stage designed.
[[nodiscard]] std::vector<chart::ChainStage>
eq_row_chain_stages(const std::vector<EqFilterRow>& rows, dsp::SampleRate rate);

} // namespace merovane::filter_editor
