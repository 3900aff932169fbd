/*
 * Checks the texts and colour roles that a DSP load report turns into, first as one verdict table
 * and then as the whole page. report() builds a small LoadReport by hand and the tests change the
 * few fields they are about, so the expected figures can be worked out on paper. The page tests
 * put such a report, or a reason for having none, into DspLoadEstimates and add measured cycles
 * and the running settings. The last test uses the real workload builder and estimator instead of
 * hand-made numbers.
 */
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/workload.h"
#include "gui/screen/telemetry/profile_cost_page.h"
#include "gui/screen/telemetry/text_formats.h"
#include "sharc_cycles/calibration.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

using sharc_cycles::LoadReport;

// The optional is dereferenced unchecked, so n must be a byte that from_byte accepts as a profile.
dsp_protocol::ProfileId slot(std::uint8_t n) {
    return *dsp_protocol::ProfileId::from_byte(n);
}

sharc_cycles::Engine engine(std::string name, std::vector<double> cycles) {
    // Stage names do not matter to these tests; an engine's total comes from the cycles of its
    // stages, usually a single one here.
    sharc_cycles::Engine e{std::move(name), {}};
    for (double c : cycles)
        e.stages.push_back({"stage", "", c});
    return e;
}

// 96 kHz at 1 GHz: a budget of 5,333,333 cycles, a 7 % margin on each engine.
LoadReport report(double core, double iira, double fira) {
    LoadReport r;
    r.sample_rate = 96'000;
    r.clock_hz = 1'000'000'000;
    r.core = engine("core", {core});
    r.iira = engine("iira", {iira});
    r.fira = engine("fira", {fira});
    r.core_margin = r.iira_margin = r.fira_margin = r.max_margin = 0.07;
    r.headroom_threshold = 0.8;
    // Sized before the indexed writes below. The resources sit on different channels and the sums
    // must find them all: bands are 4 + 6 = 10, from one input and one output.
    r.inputs.resize(2);
    r.outputs.resize(8);
    r.inputs[0].taps = 1000;
    r.inputs[1].sections = 3;
    r.outputs[0].taps = 4096;
    r.outputs[7].sections = 7;
    r.inputs[0].bands = 4;
    r.outputs[3].bands = 6;
    return r;
}

TEST(ProfileCostPage, TableOfAFittingReport) {
    // The engines are not added up; the largest, here the core, sets the cost. 1,000,000 * 1.07 =
    // 1,070,000 cycles, which is 20.06 % of 5,333,333 and leaves 4,263,333.
    const LoadVerdictTable table = load_verdict_table(report(1'000'000, 500'000, 250'000));
    EXPECT_FALSE(table.unavailable.has_value());
    EXPECT_EQ(
        table.rows,
        (std::vector{
            text_row("Verdict", "fits with room to spare (20.1% of the block budget)"),
            text_row("Worst case", "1,070,000 of 5,333,333 cycles, with the model's 7% margin"),
            text_row("Nominal", "1,000,000 cycles, before the margin"),
            text_row("Headroom", "4,263,333 cycles"),
            text_row("FIR taps", "1,000 input, 4,096 output"),
            text_row("Biquad sections", "3 input, 7 output"),
            text_row("Bands used", "10"),
            text_row("Limited by", "the core"),
        }));
    EXPECT_EQ(table.engine_rows,
              (std::vector{text_row("Core", "1,000,000"), text_row("IIR accelerator", "500,000"),
                           text_row("FIR accelerator", "250,000")}));
}

TEST(ProfileCostPage, VerdictRolesAndNegativeHeadroom) {
    // 4,500,000 * 1.07 = 4,815,000 cycles, 90.3 % of the budget: it still fits but is past the 0.8
    // headroom threshold, so the verdict is a warning.
    const auto little = load_verdict_table(report(4'500'000, 0, 0));
    EXPECT_EQ(little.rows[0].value[0].role, TextRole::Warning);
    EXPECT_EQ(little.rows[0].value[0].text,
              "fits, but with little headroom (90.3% of the block budget)");

    // 5,400,000 * 1.07 = 5,778,000 cycles, 444,667 more than the budget. The headroom is shown as
    // a negative number, not held at zero.
    const auto over = load_verdict_table(report(1'000, 0, 5'400'000));
    EXPECT_EQ(over.rows[0], text_row("Verdict",
                                     "over budget, the DSP cannot keep up (108.3% of the block "
                                     "budget)",
                                     TextRole::Danger));
    EXPECT_EQ(over.rows[3], text_row("Headroom", "-444,667 cycles"));
    EXPECT_EQ(over.rows[7], text_row("Limited by", "the FIR accelerator"));
}

TEST(ProfileCostPage, ExceededLimitsReplaceTheCycleRows) {
    LoadReport r = report(1'000'000, 2'000'000, 0);
    // 40 of 64 is within its limit and must not be listed; the other two are over. The worst case,
    // nominal and headroom rows give way to one row of exceeded limits, hence 8 - 3 + 1 = 6 rows.
    r.limits = {{"Biquad pool", "MAX_BIQUADS", "sections", 40, 64},
                {"FIR pool", "FIR_POOL_WORDS", "taps", 70'000, 65'536},
                {"Tasks", "MAX_TASKS", "tasks", 12, 10}};
    const auto table = load_verdict_table(r);
    ASSERT_EQ(table.rows.size(), 6U);
    EXPECT_EQ(table.rows[0],
              text_row("Verdict", "exceeds a fixed limit in the firmware", TextRole::Danger));
    EXPECT_EQ(table.rows[1],
              (TelemetryRow{"Exceeded limits",
                            {{"FIR pool: 70,000 of 65,536 taps (FIR_POOL_WORDS)", TextRole::Danger},
                             {"Tasks: 12 of 10 tasks (MAX_TASKS)", TextRole::Danger}},
                            false}));
    EXPECT_EQ(table.rows[2].label, "FIR taps");
    EXPECT_EQ(table.rows[5], text_row("Limited by", "the IIR accelerator"));
    // The totals per engine are still given when a limit is exceeded.
    EXPECT_EQ(table.engine_rows.size(), 3U);
}

TEST(ProfileCostPage, LimitingEngineTiesGoToTheEarlier) {
    // Engines rank in the order core, IIR, FIR, and a later one wins only when strictly larger: 5,
    // 1, 5 stays with the core, while 6.5 beats 6.
    EXPECT_EQ(limiting_engine_text(report(5, 1, 5)), "the core");
    EXPECT_EQ(limiting_engine_text(report(5, 6, 6)), "the IIR accelerator");
    EXPECT_EQ(limiting_engine_text(report(5, 6, 6.5)), "the FIR accelerator");
    LoadReport odd = report(1, 2, 3);
    // An engine name that has no wording of its own is shown as it stands.
    odd.fira.name = "dma";
    EXPECT_EQ(limiting_engine_text(odd), "dma");
}

TEST(ProfileCostPage, EngineTotalsAreCompensatedSums) {
    // Naive left-to-right summation loses the two 1s entirely.
    LoadReport r = report(0, 0, 0);
    // Doubles near 1e16 are 2 apart, so 1e16 + 1.0 rounds back to 1e16 and a plain running sum
    // would end at 1. The exact total is 2.
    r.core = engine("core", {1e16, 1.0, -1e16, 1.0});
    EXPECT_EQ(load_verdict_table(r).engine_rows[0], text_row("Core", "2"));
}

TEST(ProfileCostPage, ResourceSumsSaturate) {
    LoadReport r = report(1, 1, 1);
    // In 64 bits, max + 5 would wrap around to 4; the sum has to stop at the largest value
    // instead.
    r.inputs[0].taps = std::numeric_limits<std::uint64_t>::max();
    r.inputs[1].taps = 5;
    EXPECT_EQ(load_verdict_table(r).rows[4].value[0].text,
              "18,446,744,073,709,551,615 input, 4,096 output");
}

TEST(ProfileCostPage, UnavailableEstimatesAndTheMeasuredNote) {
    DspLoadEstimates estimates;
    // The draft holds a reason and the on-device side a report, so a single page shows both
    // outcomes.
    estimates.profile = slot(2);
    estimates.draft = CostUnavailable::StillBeingRead;
    estimates.on_device = report(1'000'000, 0, 0);
    testing::FrameFields f;
    f.total_cycles = 1'234'567;
    // The frame supplies the measured cycles; which profile is running is passed separately in the
    // settings.
    const auto adsp = testing::decoded_adsp(104, f);
    dsp_protocol::GlobalSettings running;
    running.active_profile = slot(2);

    ProfileCostPage page = profile_cost_page(estimates, &adsp, &running);
    EXPECT_EQ(page.intro,
              "What one audio block of Profile 2 costs, predicted from the profile and measured "
              "by the device. The prediction is an estimate: every figure below carries the "
              "model's margin.");
    EXPECT_FALSE(page.provisional);
    EXPECT_EQ(page.draft.unavailable,
              (TelemetryText{"cost unavailable: this profile is still being read from the device",
                             TextRole::Muted}));
    EXPECT_TRUE(page.draft.rows.empty());
    EXPECT_EQ(page.on_device.rows.size(), 8U);
    ASSERT_TRUE(page.measured_rows.has_value());
    EXPECT_EQ(*page.measured_rows, (std::vector{text_row("Total cycles", "1,234,567"),
                                                text_row("FIR accelerator", "200,000"),
                                                text_row("IIR accelerator", "300,000")}));
    EXPECT_EQ(page.measured_note,
              (TelemetryText{"The device is running Profile 2, so these are what the On device "
                             "prediction above describes. The draft is only comparable once it "
                             "has been saved.",
                             TextRole::Muted}));

    // Only the running profile changes. It no longer equals the estimates' profile 2, so the note
    // on the same measurements turns from muted to a warning.
    running.active_profile = slot(4);
    page = profile_cost_page(estimates, &adsp, &running);
    EXPECT_EQ(page.measured_note,
              (TelemetryText{"The device is running Profile 4, not Profile 2, so these are the "
                             "cost of a different profile and cannot be compared with the "
                             "prediction above.",
                             TextRole::Warning}));

    // Without settings there is no running profile to compare with, although the measured cycles
    // are there.
    page = profile_cost_page(estimates, &adsp, nullptr);
    EXPECT_EQ(page.measured_note.text, "The device has not reported which profile it is running.");

    // A missing measurement comes before the profile comparison: the running profile is known
    // here, yet the note says that nothing was measured.
    page = profile_cost_page(estimates, nullptr, &running);
    EXPECT_FALSE(page.measured_rows.has_value());
    EXPECT_EQ(page.measured_note,
              (TelemetryText{std::string(nothing_measured_text), TextRole::Muted}));
}

TEST(ProfileCostPage, ProvisionalWarningOnlyForReportsOnEstimatedConstants) {
    DspLoadEstimates estimates;
    // Neither side holds a report, so no figure on the page rests on an estimated constant.
    estimates.draft = CostUnavailable::DraftExceedsProfileLimit;
    estimates.on_device = CostUnavailable::NoBlockBudget;
    EXPECT_FALSE(profile_cost_page(estimates, nullptr, nullptr).provisional);
    LoadReport estimated = report(1, 1, 1);
    // One such constant in one report is enough, even while the draft is unavailable.
    estimated.non_bench_constants = {"iira_per_biquad_sample"};
    estimates.on_device = estimated;
    EXPECT_TRUE(profile_cost_page(estimates, nullptr, nullptr).provisional);

    for (auto reason : {CostUnavailable::DraftExceedsProfileLimit, CostUnavailable::NoDevice,
                        CostUnavailable::NoBlockBudget})
        EXPECT_TRUE(to_string(reason).starts_with("cost unavailable: "));
}

TEST(ProfileCostPage, EstimateOfTheDefaultProfile) {
    using dsp_protocol::Model;
    const auto workload = dsp_protocol::build_workload(
        dsp_protocol::default_channels(Model::Kestavo8), Model::Kestavo8, 0);
    auto estimate = sharc_cycles::estimate(
        workload, sharc_cycles::calibration_for(Model::Kestavo8, dsp_protocol::FwVersion{1, 9}),
        false, 0.8);
    ASSERT_TRUE(estimate.has_value());
    const LoadReport& r = estimate.value();
    const auto table = load_verdict_table(r);
    // Eight rows is the form without exceeded limits, so this also requires the default profile to
    // stay within the fixed limits.
    ASSERT_EQ(table.rows.size(), 8U);
    // The expected text is built from the report itself, so new calibration figures do not break
    // the test. Rounding matters because a margin times 100 can land just below a whole number:
    // 0.29 * 100 gives 28.999..., which a plain cast would cut to 28.
    EXPECT_EQ(table.rows[1].value[0].text,
              format_cycles(r.worst_case_cycles()) + " of " + format_thousands(r.block_budget()) +
                  " cycles, with the model's " +
                  std::to_string(static_cast<int>(std::lround(r.max_margin * 100))) + "% margin");
    EXPECT_EQ(table.engine_rows[0].value[0].text, format_cycles(r.core.total()));
}

} // namespace
} // namespace merovane::screen::telemetry
