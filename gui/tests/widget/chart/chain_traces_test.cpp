/*
 * Checks how chain stages become stability verdicts, per-item traces and the total trace, and how
 * far unchanged work is reused. A shared fixture ties one grid, the caches and an evaluation
 * counter into a single evaluator. Tests set the counter to zero before a call and read it
 * afterwards, which tells a cached result from a computed one. Expected curves are multiplied
 * together from the dsp library's own cascade responses. The tests for emphasis, routing and
 * equality need no evaluator and call the functions directly.
 */
#include "chain_fixtures.h"
#include "dsp/response.h"
#include "gui/widget/chart/chain_traces.h"
#include "gui/widget/chart/editor_emphasis.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace merovane::chart {
namespace {

using namespace testing;

// Fills only the device-precision sections and leaves the others empty. The result of make is
// dereferenced at once, so pass only coefficients it accepts.
ChainStage device_stage(float b0, float b1, float b2, float a1, float a2) {
    ChainStage stage;
    stage.device_sections.push_back(*dsp::SectionF32::make(b0, b1, b2, a1, a2));
    return stage;
}

TEST(StageStability, VerdictFollowsTheClassAndGrowthNeedsARadiusAboveOne) {
    const float r = 1.0001F;
    // Poles at +-j r.
    const StabilityEntry growing =
        stage_stability(device_stage(1, 0, 0, 0, r * r), dsp::SampleRate::Sr192 /* fs 192 kHz */);
    EXPECT_EQ(growing.verdict, StabilityVerdict::Unstable);
    EXPECT_EQ(growing.stability_class, 2);
    ASSERT_TRUE(growing.growth_time.has_value());
    // The radius is read back from the entry because r * r is rounded to float, which shifts the
    // pole slightly off 1.0001; the 1e-9 tolerance would notice. Here ln(radius) is about 1e-4, so
    // the time is about 6.908 / 19.2 = 0.36 s.
    const double expected = 6.907755278982137 / (std::log(growing.pole_radius) * 192000.0);
    EXPECT_NEAR(*growing.growth_time, expected, 1e-9);
    // Growth is per sample, so half the rate doubles the time: 0.36 s at 192 kHz becomes 0.72 s at
    // 96 kHz.
    EXPECT_NEAR(
        *stage_stability(device_stage(1, 0, 0, 0, r * r), dsp::SampleRate::Sr96).growth_time, 0.72,
        0.01);

    // On the circle: unstable by class, no growth time (it would be infinite).
    const StabilityEntry on_circle =
        stage_stability(device_stage(1, 0, 0, 0, 1.0F), dsp::SampleRate::Sr96);
    EXPECT_EQ(on_circle.verdict, StabilityVerdict::Unstable);
    EXPECT_EQ(on_circle.stability_class, 2);
    EXPECT_FALSE(on_circle.growth_time.has_value());

    // A growing pole its zero cancels is stable by class, so no warning.
    const StabilityEntry cancelled =
        stage_stability(device_stage(1, 0, r * r, 0, r * r), dsp::SampleRate::Sr96);
    // Numerator and denominator are both 1, 0, r * r, so the response is 1 everywhere. The radius
    // still reports the raw pole, which is why the verdict must come from the class and not from
    // the radius alone.
    EXPECT_GT(cancelled.pole_radius, 1.0);
    EXPECT_EQ(cancelled.verdict, StabilityVerdict::Stable);
    EXPECT_EQ(cancelled.stability_class, 0);
    EXPECT_FALSE(cancelled.growth_time.has_value());

    const StabilityEntry stable = stage_stability(peak(10000, 60), dsp::SampleRate::Sr96);
    EXPECT_EQ(stable.verdict, StabilityVerdict::Stable);
    EXPECT_LT(stable.pole_radius, 1.0);

    // A stage with nothing to judge gets a verdict of its own instead of passing as stable.
    const StabilityEntry none = stage_stability(ChainStage{}, dsp::SampleRate::Sr96);
    EXPECT_EQ(none.verdict, StabilityVerdict::NoSections);
    EXPECT_EQ(none.stability_class, stability_class_none);
}

// State for the tests that evaluate curves. gtest builds a new fixture for each test, so caches
// and counter start fresh.
class ChainTraces : public ::testing::Test {
protected:
    // The top of the grid is half of 192 kHz, the rate peak() uses by default, so stages and grid
    // agree.
    dsp::Grid grid = dsp::log_grid(512, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F);
    dsp::FirSpectrumCache fir_cache;
    ChainResponseCache chain_cache;
    dsp::FftPlans plans;
    std::uint64_t evaluations = 0;
    // Declared last because members are built in declaration order and this one is made from the
    // five above. It counts into the fixture's own counter, so a test can reset that between
    // calls.
    Evaluator eval{grid, fir_cache, chain_cache, plans, evaluations};

    // The expected curve: a constant gain multiplied point by point by each stage's response. A
    // negative gain stands for an inverted chain.
    dsp::Response product(const std::vector<const ChainStage*>& stages, double gain = 1.0) {
        dsp::Response h(grid.size(), {gain, 0.0});
        for (const ChainStage* s : stages) {
            const dsp::Response r = dsp::cascade_response(s->sections, grid);
            for (std::size_t i = 0; i < h.size(); ++i)
                h[i] *= r[i];
        }
        return h;
    }
};

// The tolerance is relative above magnitude 1 and absolute below it: with the default, 4e-9 at |b|
// = 4 but 1e-9 at |b| = 0.01. A NaN on either side fails, since its comparison is false.
void expect_close(const dsp::Response& a, const dsp::Response& b, double tolerance = 1e-9) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_LT(std::abs(a[i] - b[i]), tolerance * std::max(1.0, std::abs(b[i])))
            << "point " << i;
}

TEST_F(ChainTraces, EqRowsMatchTheLibraryAndCycleThePalette) {
    EqChainInput input;
    // Peaks at 100, 300, 500, 700, 900 and 1100 Hz, with the third one switched off.
    for (int i = 0; i < 6; ++i)
        input.rows.push_back(peak(1000 + 2000 * static_cast<std::uint32_t>(i), 60, i != 2));
    input.new_filter = peak(50000, -30);
    const ItemTraces items = item_traces(eval, input, {}, {});
    ASSERT_EQ(items.traces.size(), 6U);
    // Six rows and the new filter: a switched-off row is evaluated too, as it still gets a trace.
    EXPECT_EQ(evaluations, 7U);
    // The sixth row takes the first colour again, so the palette repeats after five. The second
    // colour is written out in numbers to pin its actual value.
    const Colour expected[] = {item_colour(0), {233 / 255.0F, 88 / 255.0F, 16 / 255.0F, 1.0F},
                               item_colour(2), item_colour(3),
                               item_colour(4), item_colour(0)};
    for (std::size_t i = 0; i < 6; ++i) {
        const Trace& t = items.traces[i];
        EXPECT_EQ(t.colour, expected[i]);
        EXPECT_EQ(t.enabled, i != 2);
        EXPECT_EQ(t.frequencies, grid.frequencies());
        // Left out until read, then worked out to the last bit.
        EXPECT_TRUE(t.pending.has_value());
        // with_db_phase works on a copy, so the stored trace stays pending when it is handed back
        // for reuse below.
        EXPECT_EQ(with_db_phase(t).response, dsp::cascade_response(input.rows[i].sections, grid));
        EXPECT_EQ(with_db_phase(t).magnitude_db,
                  dsp::response_to_db_phase(with_db_phase(t).response).magnitude_db);
    }
    ASSERT_TRUE(items.new_filter.has_value());
    EXPECT_EQ(items.new_filter->colour, new_filter_colour());
    // std::get throws if the variant holds another kind of report, so this line also checks the
    // kind.
    const auto& report = std::get<EqStabilityReport>(items.stability);
    EXPECT_EQ(report.rows.size(), 6U);
    EXPECT_EQ(report.new_filter.verdict, StabilityVerdict::Stable);

    // Unchanged rows come from the row cache; only the edited one and the
    // new filter are evaluated again.
    EqChainInput edited = input;
    // This row stays at 900 Hz and only goes from +6 to -6 dB, so a cache that compared
    // frequencies alone would return the old curve.
    edited.rows[4] = peak(9000, -60);
    evaluations = 0;
    const ItemTraces again = item_traces(eval, edited, items.row_cache, items.traces);
    EXPECT_EQ(evaluations, 2U);
    EXPECT_EQ(with_db_phase(again.traces[4]).response,
              dsp::cascade_response(edited.rows[4].sections, grid));
    for (std::size_t i : {0U, 1U, 2U, 3U, 5U})
        EXPECT_TRUE(compare_trace(again.traces[i], items.traces[i])) << i;

    // Without the traces the cache was made with, every row is evaluated.
    evaluations = 0;
    const ItemTraces without = item_traces(eval, edited, items.row_cache, {});
    EXPECT_EQ(evaluations, 7U);
    // The reused traces must equal the ones evaluated from scratch.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(compare_trace(without.traces[i], again.traces[i])) << i;
}

TEST_F(ChainTraces, CrossoverSidesTakeRedAndOrange) {
    CrossoverChainInput only_low;
    only_low.low_pass = crossover_chain_stage(butterworth(20000), dsp::FilterPass::LowPass,
                                              dsp::SampleRate::Sr192, true);
    ASSERT_TRUE(only_low.low_pass.has_value());
    ItemTraces items = item_traces(eval, only_low, {}, {});
    ASSERT_EQ(items.traces.size(), 1U);
    // The colour follows the side, not the position: a lone low-pass is trace 0 but keeps colour
    // 1.
    EXPECT_EQ(items.traces[0].colour, crossover_colour(1));
    const auto& report = std::get<CrossoverStabilityReport>(items.stability);
    EXPECT_EQ(report.high_pass.verdict, StabilityVerdict::NoSections);
    EXPECT_EQ(report.low_pass.verdict, StabilityVerdict::Stable);

    CrossoverChainInput both = only_low;
    // The high-pass is switched off yet still takes slot 0, which moves the low-pass to slot 1.
    both.high_pass = crossover_chain_stage(butterworth(800), dsp::FilterPass::HighPass,
                                           dsp::SampleRate::Sr192, false);
    items = item_traces(eval, both, {}, {});
    ASSERT_EQ(items.traces.size(), 2U);
    EXPECT_EQ(items.traces[0].colour, crossover_colour(0));
    EXPECT_FALSE(items.traces[0].enabled);
    EXPECT_EQ(items.traces[1].response, dsp::cascade_response(both.low_pass->sections, grid));
}

TEST_F(ChainTraces, FirItemRemovesItsDelayAndFallsBackToAFlatTrace) {
    std::vector<double> delayed(64, 0.0);
    delayed[10] = 1.0; // a pure delay of ten samples
    FirChainInput fir{{taps(delayed), false}};
    ItemTraces items = item_traces(eval, fir, {}, {});
    ASSERT_EQ(items.traces.size(), 1U);
    EXPECT_FALSE(items.traces[0].enabled); // switched off, but still drawn by the editor
    // Left in, ten samples at 192 kHz would turn the phase by 180 degrees at 9.6 kHz, so a phase
    // near zero shows that the delay was taken out.
    for (std::size_t i = 0; i < grid.size(); i += 37) {
        EXPECT_NEAR(items.traces[0].magnitude_db[i], 0.0F, 0.05F) << i;
        EXPECT_NEAR(items.traces[0].phase_deg[i], 0.0F, 1.0F) << i;
    }

    // Empty and switched on: flat and part of the total.
    items = item_traces(eval, FirChainInput{{taps({}), true}}, {}, {});
    EXPECT_TRUE(items.traces[0].enabled);
    EXPECT_EQ(items.traces[0].magnitude_db, std::vector<float>(grid.size(), 0.0F));

    // Too long to show truthfully: flat and not enabled.
    items =
        item_traces(eval, FirChainInput{{taps(std::vector<double>(80000, 1e-5)), true}}, {}, {});
    // Unlike the empty filter, this one loses its enabled flag although the input has it switched
    // on.
    EXPECT_FALSE(items.traces[0].enabled);
}

TEST_F(ChainTraces, InputChainAppliesGainInversionAndStages) {
    InputChain chain = input_chain(60, -6.0F);
    chain.inverted = true;
    const Trace trace = chain_trace(eval, chain);
    // -6 dB is a factor of about 0.501, and the inversion makes it -0.501.
    expect_close(trace.response, product({&chain.eq[0]}, -std::pow(10.0, -6.0 / 20.0)));
    EXPECT_EQ(trace.label, "Signal chain");
    EXPECT_TRUE(trace.enabled);
    EXPECT_EQ(trace.colour, chain_colour(false));
}

TEST_F(ChainTraces, OutputSumsOnlyUnmutedInputsUnlessAllAreMuted) {
    OutputChain output;
    output.inputs = {input_chain(60, 0.0F, true), input_chain(-60)};
    output.source = source_both;
    output.eq = {peak(3000, 30)};
    output.gain_db = 6.0F;
    Trace trace = chain_trace(eval, output);
    const double g = std::pow(10.0, 6.0 / 20.0);
    // The muted left input adds nothing; only the right one passes through the output's filter and
    // gain.
    expect_close(trace.response, product({&output.inputs[1].eq[0], &output.eq[0]}, g));
    EXPECT_EQ(trace.label, "Signal chain: Left + Right");
    EXPECT_EQ(trace.colour[3], 0.85F);

    // With every input muted the mutes no longer select anything, and both inputs are summed. The
    // sum is of complex responses, not of dB: at 1 kHz the inputs give about 1.995 + 0.501 = 2.496
    // before the output's filter and gain.
    output.inputs[1].muted = true;
    trace = chain_trace(eval, output);
    dsp::Response sum = product({&output.inputs[0].eq[0], &output.eq[0]}, g);
    const dsp::Response right = product({&output.inputs[1].eq[0], &output.eq[0]}, g);
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] += right[i];
    expect_close(trace.response, sum);
    EXPECT_EQ(trace.label, "Signal chain: Left + Right, muted");
    // The lower alpha, 0.45 against 0.85, sets the muted chain apart.
    EXPECT_EQ(trace.colour[3], 0.45F);
}

TEST_F(ChainTraces, OutputEditsReuseTheInputChainResponses) {
    OutputChain output;
    output.inputs = {input_chain(60), input_chain(-60)};
    output.source = source_both;
    (void)chain_trace(eval, output);
    EXPECT_EQ(evaluations, 2U); // one stage per input
    output.eq = {peak(3000, 30)};
    evaluations = 0;
    (void)chain_trace(eval, output);
    // Only the output's new filter is evaluated; both input responses come from the memo that the
    // first call filled.
    EXPECT_EQ(evaluations, 1U);
}

// The memo keeps the two chains used last: a third drops the one used
// longest ago, and a hit counts as a use.
TEST_F(ChainTraces, TheChainMemoKeepsTwoAndDropsTheLeastRecentlyUsed) {
    const InputChain a{{peak(1000, 60)}, 0.0F, false, false, {}};
    const InputChain b{{peak(2000, 60)}, 0.0F, false, false, {}};
    const InputChain c{{peak(3000, 60)}, 0.0F, false, false, {}};
    // In order, a is the oldest when c arrives and is dropped. If a is found again first, b
    // becomes the oldest and goes instead.
    const struct {
        const char* name;
        bool touch_first;       // a hit on the first chain before the third comes
        const InputChain* kept; // still held with the third
        const InputChain* dropped;
    } cases[] = {{"in order", false, &b, &a}, {"first used again", true, &a, &b}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ChainResponseCache memo;
        // The responses stay empty because only the presence of each chain is checked.
        memo.insert(a, grid, {});
        memo.insert(b, grid, {});
        if (t.touch_first) {
            EXPECT_NE(memo.find(a, grid), nullptr);
        }
        memo.insert(c, grid, {});
        EXPECT_EQ(memo.size(), 2U);
        EXPECT_EQ(memo.find(*t.dropped, grid), nullptr);
        EXPECT_NE(memo.find(*t.kept, grid), nullptr);
        EXPECT_NE(memo.find(c, grid), nullptr);
    }
}

TEST_F(ChainTraces, InversionDelayBypassAndNoSource) {
    OutputChain output;
    output.inputs = {input_chain(60)};
    output.source = source_left;
    output.high_pass = crossover_chain_stage(butterworth(800), dsp::FilterPass::HighPass,
                                             dsp::SampleRate::Sr192, true);
    const Trace plain = chain_trace(eval, output);

    OutputChain inverted = output;
    inverted.inverted = true;
    const Trace flipped = chain_trace(eval, inverted);
    for (std::size_t i = 0; i < plain.magnitude_db.size(); i += 13) {
        EXPECT_NEAR(flipped.magnitude_db[i], plain.magnitude_db[i], 1e-4F);
        // Inversion may show as +180 or -180 degrees, or with whole turns added. Taking the
        // absolute difference modulo 360 makes them alike: 30 against -150 gives 180, and 30
        // against 570 gives 540, which is also 180.
        const float turn = std::fmod(std::fabs(flipped.phase_deg[i] - plain.phase_deg[i]), 360.0F);
        EXPECT_NEAR(turn, 180.0F, 1e-2F) << i;
    }

    OutputChain delayed = output;
    delayed.delay_seconds = 100.0 / 100000.0; // 1.00 ms
    const Trace shifted = chain_trace(eval, delayed);
    // The delay must not reach the drawn curve at all, hence the exact comparison; 1 ms left in
    // would turn the phase by 180 degrees at 500 Hz.
    EXPECT_EQ(shifted.magnitude_db, plain.magnitude_db);
    EXPECT_EQ(shifted.phase_deg, plain.phase_deg);

    OutputChain spdif = output;
    spdif.spdif = true;
    evaluations = 0;
    const Trace bypass = chain_trace(eval, spdif);
    // The bypass evaluates no stage, and its curve is exactly 0 dB despite the filters set on the
    // output.
    EXPECT_EQ(evaluations, 0U);
    EXPECT_EQ(bypass.label, spdif_bypass_label);
    EXPECT_FALSE(bypass.enabled);
    EXPECT_EQ(bypass.magnitude_db, std::vector<float>(grid.size(), 0.0F));

    OutputChain silent = output;
    silent.source = source_none;
    silent.inputs.clear();
    const Trace none = chain_trace(eval, silent);
    EXPECT_EQ(none.label, "Signal chain: no source");
    EXPECT_FALSE(none.enabled);
    // No source means silence, not a flat curve: the level may be infinite or a very low finite
    // floor, and both are accepted.
    EXPECT_TRUE(std::isinf(none.magnitude_db[0]) || none.magnitude_db[0] <= -10000.0F);
}

// Turns a crossover side into an index among the traces present. Without a high-pass the low-pass
// is the first trace, so side 1 maps to item 0; a side past these two emphasises nothing.
TEST(CrossoverEmphasis, LowPassIsItemOneOnlyAfterAHighPass) {
    EXPECT_EQ(crossover_emphasis(0, true), (Emphasis{highlight_item, 0}));
    EXPECT_EQ(crossover_emphasis(1, true), (Emphasis{highlight_item, 1}));
    EXPECT_EQ(crossover_emphasis(1, false), (Emphasis{highlight_item, 0}));
    EXPECT_EQ(crossover_emphasis(2, true).kind, highlight_none);
}

TEST(SourceInputs, FollowsTheRoutingAndSkipsMissingInputs) {
    const std::vector<InputChain> two = {input_chain(10), input_chain(20)};
    EXPECT_EQ(source_inputs(two, source_left), std::vector<InputChain>{two[0]});
    EXPECT_EQ(source_inputs(two, source_right), std::vector<InputChain>{two[1]});
    EXPECT_EQ(source_inputs(two, source_both), two);
    EXPECT_TRUE(source_inputs(two, source_none).empty());
    // The right input is asked for but only the left exists: the result is empty and does not fall
    // back to the left.
    EXPECT_TRUE(source_inputs({two[0]}, source_right).empty());
}

TEST(ChainEquality, FirTapsCompareByIdentityAndNaNNeverEquals) {
    const auto a = taps({0.5, 0.25});
    const auto b = taps({0.5, 0.25});
    EXPECT_EQ((FirStage{a, true}), (FirStage{a, true}));
    // Same values in two separate vectors count as different, so equality depends on sharing the
    // same taps object.
    EXPECT_NE((FirStage{a, true}), (FirStage{b, true}));
    ChainStage nan_stage = peak(1000, 10);
    nan_stage.sections[0].b1 = std::numeric_limits<double>::quiet_NaN();
    // A NaN coefficient makes a stage unequal even to itself, so a lookup by equality cannot match
    // it.
    EXPECT_NE(nan_stage, nan_stage);
}

} // namespace
} // namespace merovane::chart
