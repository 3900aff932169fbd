#include "sharc_cycles/estimate.h"
#include "sharc_cycles/load_check.h"

#include <cmath>
#include <gtest/gtest.h>

namespace sharc_cycles {
namespace {

// A report at 96 kHz whose engines total exactly the given cycles.
LoadReport report(double core, double iira = 0.0, double fira = 0.0, double threshold = 0.85) {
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
    EXPECT_EQ(report(4'533'333).verdict(), Verdict::Fits); // ratio 0.849999…
    EXPECT_EQ(report(4'600'000).verdict(), Verdict::LittleHeadroom);
    EXPECT_EQ(report(5'333'333).verdict(), Verdict::LittleHeadroom); // exactly the budget
    EXPECT_EQ(report(5'333'334).verdict(), Verdict::OverBudget);
    EXPECT_EQ(report(0, 5'333'334).verdict(), Verdict::OverBudget);
    EXPECT_EQ(report(0, 0, 5'333'334).verdict(), Verdict::OverBudget);
    // A threshold of 1.0 never gives little headroom.
    EXPECT_EQ(report(5'333'333, 0, 0, 1.0).verdict(), Verdict::Fits);
    EXPECT_EQ(report(5'333'334, 0, 0, 1.0).verdict(), Verdict::OverBudget);
}

TEST(Verdict, MarginsRaiseTheWorstCase) {
    LoadReport r = report(5'000'000);
    EXPECT_EQ(r.verdict(), Verdict::LittleHeadroom);
    r.core_margin = 0.07; // 5,350,000 with the margin
    EXPECT_EQ(r.worst_case_cycles(), 1.07 * 5'000'000);
    EXPECT_EQ(r.verdict(), Verdict::OverBudget);
    EXPECT_EQ(r.worst_nominal_cycles(), 5'000'000);
}

TEST(Verdict, AnExceededLimitWinsWhateverTheCycles) {
    LoadReport r = report(10);
    r.limits = {{"a", "", "", 5, 5}, {"b", "", "", 6, 5}, {"c", "", "", 7, 5}};
    EXPECT_EQ(r.verdict(), Verdict::ExceedsLimit);
    ASSERT_EQ(r.exceeded_limits().size(), 2U);
    EXPECT_EQ(r.exceeded_limits()[0].label, "b");
    EXPECT_EQ(r.exceeded_limits()[1].label, "c");
}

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
    c.overrides = std::move(costs);
    return c;
}

dsp_protocol::Workload one_output_with_biquads() {
    dsp_protocol::Workload w;
    w.inputs.resize(2);
    w.outputs.resize(8);
    w.outputs[0].bands = {{1, 4}};
    w.outputs[0].source_mask = 1;
    w.output_channels = 8;
    w.sample_rate = 96'000;
    return w;
}

TEST(LoadCheck, BudgetBoundaries) {
    const auto w = one_output_with_biquads();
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
    c.margins = {{"core", 0.5}};
    EXPECT_EQ(check_workload_load(w, c, dsp::SampleRate::Sr96).value(), std::nullopt);
}

TEST(LoadCheck, At192kHzTheBudgetHalves) {
    auto w = one_output_with_biquads();
    w.sample_rate = 192'000;
    const auto over =
        check_workload_load(w, only({{"clip_fixed", 2'666'667}}), dsp::SampleRate::Sr192);
    EXPECT_EQ(over.value(), (LoadOverrun{"core", 2'666'667, 2'666'666, dsp::SampleRate::Sr192}));
}

TEST(LoadCheck, ZeroRateGivesNoVerdict) {
    auto w = one_output_with_biquads();
    w.sample_rate = 0;
    const auto r = check_workload_load(w, only({{"clip_fixed", 1e12}}), dsp::SampleRate::Sr96);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), EstimateError::ZeroSampleRate);
}

} // namespace
} // namespace sharc_cycles
