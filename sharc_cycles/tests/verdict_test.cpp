/*
 * Checks how cycle totals are judged against the budget of one 512-sample block, first on
 * hand-built load reports, then on workloads, and last on whole device profiles. The report tests
 * set the three engine totals directly, while the workload tests reach exact totals by zeroing a
 * calibration and overriding a few costs. The profile tests pass in no calibration, so they also
 * show how the firmware numbers change the price. A report gives a graded verdict that takes in
 * margins and limits; the load checks answer with an overrun, with nothing, or with an error.
 */
#include "sharc_cycles/estimate.h"
#include "sharc_cycles/load_check.h"

#include <cmath>
#include <gtest/gtest.h>

namespace sharc_cycles {
namespace {

// A report at 96 kHz whose engines total exactly the given cycles.
LoadReport report(double core, double iira = 0.0, double fira = 0.0, double threshold = 0.85) {
    // Each engine gets a single stage, so its total is exactly the number passed in. Margins and
    // limits keep their defaults until a test changes them.
    LoadReport r;
    r.sample_rate = 96'000;
    r.clock_hz = 1'000'000'000;
    r.headroom_threshold = threshold;
    r.core.stages = {{"x", "", core}};
    r.iira.stages = {{"x", "", iira}};
    r.fira.stages = {{"x", "", fira}};
    return r;
}

TEST(Verdict, Texts) {
    EXPECT_EQ(to_string(Verdict::Fits), "fits with room to spare");
    EXPECT_EQ(to_string(Verdict::LittleHeadroom), "fits, but with little headroom");
    EXPECT_EQ(to_string(Verdict::OverBudget), "over budget, the DSP cannot keep up");
    EXPECT_EQ(to_string(Verdict::ExceedsLimit), "exceeds a fixed limit in the firmware");
}

TEST(Verdict, BoundariesAt96kHz) {
    // The budget is 1e9 × 512 / 96,000 = 5,333,333 cycles (truncated).
    EXPECT_EQ(report(0).block_budget(), 5'333'333U);
    // 0.85 × 5,333,333 is 4,533,333.05, so this is the last whole cycle count below the threshold.
    EXPECT_EQ(report(4'533'333).verdict(), Verdict::Fits); // ratio 0.849999…
    EXPECT_EQ(report(4'600'000).verdict(), Verdict::LittleHeadroom);
    EXPECT_EQ(report(5'333'333).verdict(), Verdict::LittleHeadroom); // exactly the budget
    // One cycle past the budget is too much, whichever of the three engines it falls on.
    EXPECT_EQ(report(5'333'334).verdict(), Verdict::OverBudget);
    EXPECT_EQ(report(0, 5'333'334).verdict(), Verdict::OverBudget);
    EXPECT_EQ(report(0, 0, 5'333'334).verdict(), Verdict::OverBudget);
    // A threshold of 1.0 never gives little headroom.
    EXPECT_EQ(report(5'333'333, 0, 0, 1.0).verdict(), Verdict::Fits);
    // Raising the threshold moves only the headroom line. The budget still holds, so one more
    // cycle goes from Fits straight to OverBudget.
    EXPECT_EQ(report(5'333'334, 0, 0, 1.0).verdict(), Verdict::OverBudget);
}

TEST(Verdict, MarginsRaiseTheWorstCase) {
    // 5,000,000 of 5,333,333 is about 0.94, above the 0.85 threshold but within the budget until
    // the margin is added.
    LoadReport r = report(5'000'000);
    EXPECT_EQ(r.verdict(), Verdict::LittleHeadroom);
    r.core_margin = 0.07; // 5,350,000 with the margin
    // EXPECT_EQ compares doubles exactly, so the expected value is written as the product and not
    // as 5,350,000.
    EXPECT_EQ(r.worst_case_cycles(), 1.07 * 5'000'000);
    EXPECT_EQ(r.verdict(), Verdict::OverBudget);
    EXPECT_EQ(r.worst_nominal_cycles(), 5'000'000);
}

TEST(Verdict, AnExceededLimitWinsWhateverTheCycles) {
    LoadReport r = report(10);
    // The two numbers are the value and its limit. 5 of 5 is still allowed, so only "b" and "c"
    // count as exceeded, and they keep their order.
    r.limits = {{"a", "", "", 5, 5}, {"b", "", "", 6, 5}, {"c", "", "", 7, 5}};
    EXPECT_EQ(r.verdict(), Verdict::ExceedsLimit);
    ASSERT_EQ(r.exceeded_limits().size(), 2U);
    EXPECT_EQ(r.exceeded_limits()[0].label, "b");
    EXPECT_EQ(r.exceeded_limits()[1].label, "c");
}

// Comparisons with NaN are false, so a careless maximum could keep a NaN found first. Each engine
// takes a turn as the NaN one, and with all three NaN nothing exceeds the budget.
TEST(Verdict, NanTotalsNeverWin) {
    const double nan = std::nan("");
    EXPECT_EQ(report(nan, 100, 50).worst_case_cycles(), 100);
    EXPECT_EQ(report(100, nan, 50).worst_case_cycles(), 100);
    EXPECT_EQ(report(100, 50, nan).worst_nominal_cycles(), 100);
    EXPECT_EQ(report(nan, nan, nan).verdict(), Verdict::Fits);
}

// A calibration in which every cost is 0 but the named ones, so that a
// workload's nominal totals are set exactly.
Calibration only(std::vector<std::pair<std::string, double>> costs) {
    Calibration c = current_firmware_calibration();
    for (auto& row : c.table)
        row.cycles = 0.0;
    // The overrides put a price back on the named rows. With {"clip_fixed", 6e6} alone, the core
    // totals 6,000,000 cycles.
    c.overrides = std::move(costs);
    return c;
}

dsp_protocol::Workload one_output_with_biquads() {
    dsp_protocol::Workload w;
    w.inputs.resize(2);
    w.outputs.resize(8);
    // The bands give the IIR engine work to be charged for. No taps are set here, so a test that
    // wants a FIR cost must add them.
    w.outputs[0].bands = {{1, 4}};
    w.outputs[0].source_mask = 1;
    w.output_channels = 8;
    w.sample_rate = 96'000;
    return w;
}

TEST(LoadCheck, BudgetBoundaries) {
    const auto w = one_output_with_biquads();
    // Costs are compared as doubles, without rounding: half a cycle under and the exact budget
    // both pass, and half a cycle over is reported as 5,333,333.5.
    EXPECT_EQ(
        check_workload_load(w, only({{"clip_fixed", 5'333'332.5}}), dsp::SampleRate::Sr96).value(),
        std::nullopt);
    EXPECT_EQ(
        check_workload_load(w, only({{"clip_fixed", 5'333'333}}), dsp::SampleRate::Sr96).value(),
        std::nullopt); // at the budget: fits
    EXPECT_EQ(
        check_workload_load(w, only({{"clip_fixed", 5'333'333.5}}), dsp::SampleRate::Sr96).value(),
        (LoadOverrun{"core", 5'333'333.5, 5'333'333, dsp::SampleRate::Sr96}));
}

TEST(LoadCheck, BusiestEngineAndTies) {
    auto w = one_output_with_biquads();
    // On equal totals the earlier engine in the order core, iira, fira is named. One extra cycle
    // is enough to move the result to iira.
    EXPECT_EQ(check_workload_load(w, only({{"clip_fixed", 6e6}, {"iira_task_fixed", 6e6}}),
                                  dsp::SampleRate::Sr96)
                  .value()
                  ->engine,
              "core");
    EXPECT_EQ(check_workload_load(w, only({{"clip_fixed", 6e6}, {"iira_task_fixed", 6e6 + 1}}),
                                  dsp::SampleRate::Sr96)
                  .value()
                  ->engine,
              "iira");
    // Taps bring the FIR engine into play, so that its fixed cost can tie with the IIR one and
    // then exceed it.
    w.outputs[0].taps = 10;
    EXPECT_EQ(check_workload_load(
                  w, only({{"clip_fixed", 1}, {"iira_task_fixed", 6e6}, {"fira_task_fixed", 6e6}}),
                  dsp::SampleRate::Sr96)
                  .value()
                  ->engine,
              "iira");
    const auto fira = check_workload_load(
        w, only({{"clip_fixed", 1}, {"iira_task_fixed", 6e6}, {"fira_task_fixed", 7e6}}),
        dsp::SampleRate::Sr96);
    EXPECT_EQ(fira.value(), (LoadOverrun{"fira", 7e6, 5'333'333, dsp::SampleRate::Sr96}));
}

TEST(LoadCheck, IgnoresMarginsAndLimits) {
    auto w = one_output_with_biquads();
    w.outputs[0].bands = {{1, 255}}; // far beyond the per-output limit
    Calibration c = only({{"clip_fixed", 5'333'333}});
    // A margin of 0.5 would raise the core to 7,999,999.5 cycles. The check still passes because
    // it judges nominal cycles.
    c.margins = {{"core", 0.5}};
    EXPECT_EQ(check_workload_load(w, c, dsp::SampleRate::Sr96).value(), std::nullopt);
}

TEST(LoadCheck, At192kHzTheBudgetHalves) {
    auto w = one_output_with_biquads();
    w.sample_rate = 192'000;
    // 1e9 × 512 / 192,000 is truncated to 2,666,666, so 2,666,667 is one cycle over. Both the
    // workload's rate and the argument must say 192 kHz.
    const auto over =
        check_workload_load(w, only({{"clip_fixed", 2'666'667}}), dsp::SampleRate::Sr192);
    EXPECT_EQ(over.value(), (LoadOverrun{"core", 2'666'667, 2'666'666, dsp::SampleRate::Sr192}));
}

TEST(LoadCheck, ZeroRateGivesNoVerdict) {
    auto w = one_output_with_biquads();
    // The zero in the workload decides, although the rate argument is valid. The result is an
    // error and not an overrun, even at a cost of 1e12.
    w.sample_rate = 0;
    const auto r = check_workload_load(w, only({{"clip_fixed", 1e12}}), dsp::SampleRate::Sr96);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), EstimateError::ZeroSampleRate);
}

} // namespace
} // namespace sharc_cycles

#include "dsp_protocol/default_profile.h"

namespace sharc_cycles {
namespace {

// A Kestavo-8 profile whose one output runs 36,864 taps: about 4.8 million
// FIR accelerator cycles per block at 0.25 cycles per tap and sample, within
// the 96 kHz budget and twice over the 192 kHz one.
dsp_protocol::DeviceProfile heavy_fir_profile(dsp::SampleRate rate) {
    auto p = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    p.meta.sampling_rate = rate;
    p.outputs[0].source = dsp_protocol::OutputSource::Left;
    // Zero coefficients are enough because the price depends on the number of taps. 36,864 is 9 ×
    // 4,096, which fills nine partials exactly.
    p.outputs[0].fir.taps.assign(36'864, 0.0F);
    return p;
}

TEST(CheckDspLoad, EmptyProfileFits) {
    const auto p = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    EXPECT_EQ(check_dsp_load(p, dsp_protocol::Model::Kestavo8, 1, 9, 0), std::nullopt);
}

TEST(CheckDspLoad, RefusesAProfileThatOverrunsAt192kHz) {
    using dsp_protocol::Model;
    EXPECT_EQ(check_dsp_load(heavy_fir_profile(dsp::SampleRate::Sr96), Model::Kestavo8, 1, 9, 0),
              std::nullopt);
    const auto over =
        check_dsp_load(heavy_fir_profile(dsp::SampleRate::Sr192), Model::Kestavo8, 1, 9, 0);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->engine, "fira");
    EXPECT_EQ(over->budget, 2'666'666U);
    EXPECT_EQ(over->rate, dsp::SampleRate::Sr192);
    // 9 partials of 4,096 taps, 4 MAC iterations each, on current firmware.
    const double fira =
        2911.7685000951806 + 9 * (7.015888000156565 + 11158.31084715742 * 4 + 0.25 * 4096 * 512.0);
    // The sum is about 5,123,266 cycles, between the 192 kHz budget of 2,666,666 and the 96 kHz
    // budget of 5,333,333. The tolerance absorbs rounding from a different order of addition.
    EXPECT_NEAR(over->cycles, fira, 1e-6);
}

TEST(CheckDspLoad, OlderFirmwarePricesTheSameProfileHigher) {
    // Both calls use 192 kHz so that both overrun; a profile within its budget returns no cycles
    // to compare.
    const auto older = check_dsp_load(heavy_fir_profile(dsp::SampleRate::Sr192),
                                      dsp_protocol::Model::Kestavo8, 1, 6, 0);
    const auto current = check_dsp_load(heavy_fir_profile(dsp::SampleRate::Sr192),
                                        dsp_protocol::Model::Kestavo8, 1, 7, 0);
    ASSERT_TRUE(older && current);
    EXPECT_GT(older->cycles, current->cycles);
    // A disabled FIR costs nothing when the unit skips disabled channels.
    auto p = heavy_fir_profile(dsp::SampleRate::Sr192);
    p.outputs[0].fir.enabled = false;
    // The last argument alone separates these two calls: with 1 the disabled FIR is free, with 0
    // it is still charged and overruns.
    EXPECT_EQ(check_dsp_load(p, dsp_protocol::Model::Kestavo8, 1, 9, 1), std::nullopt);
    EXPECT_TRUE(check_dsp_load(p, dsp_protocol::Model::Kestavo8, 1, 9, 0).has_value());
}

} // namespace
} // namespace sharc_cycles
