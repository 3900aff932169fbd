/*
 * Turns filter rows into chart stages and checks that committed values and switches decide the
 * result, measuring the boost from the computed response.
 */
#include "dsp/response.h"
#include "gui/filter_editor/eq_row_chain.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using gui_widget::SpinBoxChange;

TEST(EqRowChain, StagesFollowTheCommittedValuesAndSwitches) {
    EqFilterRow boost;
    boost.params.peq.frequency.apply(SpinBoxChange::value(10000)); // 1 kHz
    boost.params.peq.gain.apply(SpinBoxChange::value(60));         // +6 dB
    // A typed, uncommitted text does not reach the chart.
    boost.params.peq.gain.apply(SpinBoxChange::text("-12.0"));
    EqFilterRow off;
    // A switched-off row keeps its stage, so stage indices still match row indices.
    off.enabled = false;
    off.filter_type = EqFilterType::Notch;

    const auto stages = eq_row_chain_stages({boost, off}, dsp::SampleRate::Sr96);
    ASSERT_EQ(stages.size(), 2U);
    EXPECT_TRUE(stages[0].enabled);
    EXPECT_FALSE(stages[1].enabled);
    EXPECT_EQ(stages[0].device_sections.size(), 1U);

    // The grid is asked to include 1000 Hz so that the exact float search below can find it.
    const dsp::Grid grid = dsp::log_grid(8, {{1000.0, 2}}, dsp::SampleRate::Sr96, 100.0F, 10000.0F);
    const dsp::Response h = dsp::cascade_response(stages[0].sections, grid);
    const auto& f = *grid.frequencies();
    const auto at = std::find(f.begin(), f.end(), 1000.0F);
    ASSERT_NE(at, f.end());
    const auto i = static_cast<std::size_t>(at - f.begin());
    // Magnitude becomes decibels: 20 * log10(1.995) is about 6.
    EXPECT_NEAR(20.0 * std::log10(std::abs(h[i])), 6.0, 1e-3);
}

} // namespace
} // namespace merovane::filter_editor
