/*
 * Runs the estimator on small hand-built workloads and compares stages, totals, routes and limits
 * with values worked out from local constants. Tests start mostly from an empty eight-output
 * workload and change a few fields, so each difference in the report comes from those fields.
 * `run` supplies the current calibration and unwraps the result, and `limit` finds a check by
 * label. The last two tests exercise Engine alone, for its summation and its handling of zero
 * stages.
 */
#include "sharc_cycles/estimate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace sharc_cycles {
namespace {

using dsp_protocol::Workload;
using dsp_protocol::WorkloadBand;
using dsp_protocol::WorkloadInput;
using dsp_protocol::WorkloadOutput;

// Current-firmware constants, copied from the calibration table so that the
// expected cycles below are computed independently of the lookup.
constexpr double biquad_core_fixed = 109.53570733159552;
// Multiplied by sections and by the 512 samples of a block in the expectations below.
constexpr double biquad_core_per_section_sample = 2.8974321880135547;
constexpr double firf_fixed = 5.430945287999066;
constexpr double firf_per_tap_sample = 0.500110844392808;
constexpr double fir_per_tap_sample = 0.5038788092489194;
constexpr double guard_per_word = 4.557669690390769;
constexpr double mix_sum_block = 15763.877275020466;
constexpr double mix_l1_block = 3907.7989825498676;
// Equal to the L1 value, so cycles alone cannot tell the two mixes apart; the detail text in the
// stage does.
constexpr double mix_l2_block = 3907.7989825498676;
constexpr double mix_nosource_block = 3393.6405285581513;
constexpr double delay_block = 8245.86736948333;
constexpr double delay_wrap_block = 38927.804974003506;
constexpr double vecvaddf_block = 907.1166354955435;
constexpr double fira_queue_per_channel = 62.922759615730456;
constexpr double tx_per_sample_channel = 50.75371239409969;
constexpr double clip_fixed = 164.03173985036094;
constexpr double fira_task_fixed = 2911.7685000951806;
constexpr double fira_part_fixed = 7.015888000156565;
constexpr double fira_per_iteration_block = 11158.31084715742;
constexpr double fira_per_tap_sample = 0.25;
constexpr double iira_task_fixed = 512.7518979391526;
constexpr double iira_channel_fixed = 314.308818056919;
constexpr double iira_per_biquad_sample = 6.079899268009384;
constexpr double iira_out_dma_l1_block = 8552.162215309127;
constexpr double iira_out_dma_fira_block = 18900.0;
constexpr double fira_core_contention = 326.9954303224696;

// The workload of an empty Kestavo-8 profile: two inputs, eight outputs, no
// bands, no taps, no sources, no delay, 96 kHz, analogue output.
Workload empty_kestavo8() {
    Workload w;
    w.profile_name = "";
    w.inputs.resize(2);
    w.outputs.resize(8);
    // Set apart from the size of `outputs`, because the estimator reads both: this one drives
    // output conversion and pool limits.
    w.output_channels = 8;
    w.sample_rate = 96'000;
    return w;
}

// Each band holds one section, so `count` is both the number of bands and of sections.
std::vector<WorkloadBand> sections(std::size_t count, std::uint8_t enabled = 1) {
    return std::vector<WorkloadBand>(count, WorkloadBand{enabled, 1});
}

LoadReport run(const Workload& w, bool nominal = true, double threshold = 1.0) {
    auto r = estimate(w, current_firmware_calibration(), nominal, threshold);
    // EXPECT records a failure but does not stop, so the next line still asks for the value. Tests
    // that expect an error call `estimate` directly.
    EXPECT_TRUE(r.has_value());
    return std::move(r).value();
}

std::vector<Stage> expected_empty_core(std::uint64_t outputs) {
    // Lists just the stages with a nonzero cost. The two biquad entries remain because their fixed
    // cost is charged without any sections.
    std::vector<Stage> s = {
        {"in1 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"in2 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"mix sum", "left + right", mix_sum_block},
    };
    for (std::uint64_t n = 1; n <= outputs; ++n)
        s.push_back({"out" + std::to_string(n) + " mix", "no source (memset)", mix_nosource_block});
    // The factors stand in the order in which core_stages multiplies them, so that the doubles can
    // match exactly.
    s.push_back({"float -> PCM", std::to_string(outputs) + " channels",
                 tx_per_sample_channel * double(outputs) * 512.0});
    s.push_back({"clip hold", "", clip_fixed});
    return s;
}

// The pointer refers into the report and is valid while that report lives and its limits are
// unchanged. An absent label gives nullptr.
const LimitCheck* limit(const LoadReport& r, std::string_view label) {
    for (const auto& l : r.limits)
        if (l.label == label)
            return &l;
    return nullptr;
}

TEST(Estimate, EmptyKestavo8Profile) {
    const LoadReport r = run(empty_kestavo8());
    // Zero-valued constants (block_fixed, gains, peaks, guards, tx_fixed ...) add no stage.
    EXPECT_EQ(r.core.stages, expected_empty_core(8));
    EXPECT_TRUE(r.fira.stages.empty());
    EXPECT_TRUE(r.iira.stages.empty());
    EXPECT_EQ(r.core.name, "core");
    EXPECT_EQ(r.fira.name, "fira");
    EXPECT_EQ(r.iira.name, "iira");
    EXPECT_EQ(r.iira_outputs, 0U);
    EXPECT_EQ(r.fira_partials, 0U);
    // With both accelerators idle, the spare route is the transmit staging buffer.
    for (const auto& out : r.outputs)
        EXPECT_EQ(out.route, Route::TxStaging);

    const double total = 2 * biquad_core_fixed + mix_sum_block + 8 * mix_nosource_block +
                         tx_per_sample_channel * 8.0 * 512.0 + clip_fixed;
    // Compared with a tolerance, because this plain sum can round differently from the compensated
    // one.
    EXPECT_NEAR(r.core.total(), total, 1e-9);
    EXPECT_EQ(r.worst_nominal_cycles(), r.core.total());
    EXPECT_EQ(r.block_budget(), 5'333'333U);
    EXPECT_EQ(r.verdict(), Verdict::Fits);

    // The order is that of limit_checks. The delay pool shows 8 × 512 in use because an output
    // needs one block even without delay, and the task limit of 17 is 8 outputs plus 9.
    const std::vector<LimitCheck> limits = {
        {"input FIR taps", "MAX_TAPS_INPUT_CHANNELS (src/main.h)", "taps", 0, 16384},
        {"output FIR taps", "MAX_TAPS_OUTPUT_CHANNELS (src/main.h)", "taps", 0, 36864},
        {"input biquad sections", "MAX_INPUT_BIQUAD_BANDS_TOTAL (src/main.h)", "sections", 0, 60},
        {"output biquad sections", "MAX_OUTPUT_BIQUAD_BANDS_TOTAL, the IIRA limit (src/main.h)",
         "sections", 0, 288},
        {"biquad bands", "the band table the profile carries (src/profile/profile.c)", "bands", 0,
         348},
        {"FIRA history pool",
         "FIRA_INPUT_BUFF_SIZE; rejected by parse_configuration(), which silences every channel",
         "samples", 0, 54000},
        {"delay line pool", "DELAY_LINE_SIZE (src/delay/delay.h)", "samples", 8 * 512,
         156800 + 512 * 8},
        {"FIRA tasks", "MAX_FIRA_CHANNELS (src/main.h); one accelerator task per 4096-tap partial",
         "tasks", 0, 17},
    };
    EXPECT_EQ(r.limits, limits);
    EXPECT_TRUE(r.exceeded_limits().empty());
    EXPECT_EQ(r.non_bench_constants.size(), 11U);
}

TEST(Estimate, MarginsUnlessNominal) {
    const LoadReport nominal = run(empty_kestavo8(), true);
    EXPECT_EQ(nominal.core_margin, 0.0);
    EXPECT_EQ(nominal.iira_margin, 0.0);
    EXPECT_EQ(nominal.fira_margin, 0.0);
    EXPECT_EQ(nominal.max_margin, 0.0);
    // The same workload priced with margins, to show that they appear in the report and not in the
    // stages.
    const LoadReport margined = run(empty_kestavo8(), false, 0.85);
    EXPECT_EQ(margined.core_margin, 0.07);
    EXPECT_EQ(margined.iira_margin, 0.015);
    EXPECT_EQ(margined.fira_margin, 0.02);
    EXPECT_EQ(margined.max_margin, 0.07);
    EXPECT_EQ(margined.headroom_threshold, 0.85);
    // The accelerators are empty and total 0, so the worst case is the core total raised by its
    // own margin.
    EXPECT_EQ(margined.worst_case_cycles(), 1.07 * margined.core.total());
}

TEST(Estimate, TenSectionsOnOneOutputAndNineThousandTapsOnAnother) {
    // One output uses just the IIRA and another just the FIRA, so both engines, their queues and
    // all three buffer routes appear in one report.
    Workload w = empty_kestavo8();
    w.outputs[0].bands = sections(10);
    w.outputs[0].source_mask = 1;
    w.outputs[1].taps = 9000;
    w.outputs[1].source_mask = 2;
    const LoadReport r = run(w);

    EXPECT_EQ(r.iira_outputs, 1U);
    EXPECT_EQ(r.fira_partials, 3U);
    EXPECT_EQ(r.outputs[0].route, Route::IiraInputBuff);
    EXPECT_EQ(r.outputs[1].route, Route::FiraInputBuff);
    // An idle output moves from the staging buffer to the IIRA output buffer as soon as either
    // accelerator has work.
    EXPECT_EQ(r.outputs[2].route, Route::IiraOutputBuff);
    EXPECT_EQ(r.outputs[1].partials, (std::vector<std::uint64_t>{4096, 4096, 808}));
    // 9,000 taps + 1,535 (its biquads do not feed it) rounded up to 512.
    EXPECT_EQ(r.outputs[1].fira_history, 10752U);
    // No taps means no extra history, although this output runs biquads.
    EXPECT_EQ(r.outputs[0].fira_history, 0U);

    std::vector<Stage> core = {
        {"in1 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"in2 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"mix sum", "left + right", mix_sum_block},
        {"out1 mix", "-> iira_input_buff (L1)", mix_l1_block},
        {"out2 mix", "-> fira_input_buff (L2)", mix_l2_block},
    };
    for (int n = 3; n <= 8; ++n)
        core.push_back(
            {"out" + std::to_string(n) + " mix", "no source (memset)", mix_nosource_block});
    // Ten calls with two words each; the leading 0.0 stands for the guard's fixed cost, which is
    // zero in this calibration.
    core.push_back({"output biquad state guard", "10 sections, one call each",
                    (0.0 + 2 * guard_per_word) * 10.0});
    core.push_back({"FIRA queue", "3 accelerator channels", 0.0 + fira_queue_per_channel * 3.0});
    // Three partials need two additions, and they all belong to one output.
    core.push_back({"split-filter sums", "2 partial sums across 1 channels", vecvaddf_block * 2.0});
    core.push_back({"float -> PCM", "8 channels", tx_per_sample_channel * 8.0 * 512.0});
    core.push_back({"clip hold", "", clip_fixed});
    EXPECT_EQ(r.core.stages, core);

    // One start for the whole chain, then a stage per partial. The 808-tap remainder still pays a
    // full MAC iteration.
    const std::vector<Stage> fira = {
        {"chain start", "", fira_task_fixed},
        {"out2 FIR (part 1)", "4096 taps, 4 MAC iterations",
         fira_part_fixed + fira_per_iteration_block * 4.0 + fira_per_tap_sample * 4096.0 * 512.0},
        {"out2 FIR (part 2)", "4096 taps, 4 MAC iterations",
         fira_part_fixed + fira_per_iteration_block * 4.0 + fira_per_tap_sample * 4096.0 * 512.0},
        {"out2 FIR (part 3)", "808 taps, 1 MAC iteration",
         fira_part_fixed + fira_per_iteration_block * 1.0 + fira_per_tap_sample * 808.0 * 512.0},
    };
    EXPECT_EQ(r.fira.stages, fira);

    // Ten sections lie well above the DMA threshold of 2 for an output without taps, so the
    // per-section price applies.
    const std::vector<Stage> iira = {
        {"task start", "", iira_task_fixed},
        {"out1 biquads", "10 sections", iira_channel_fixed + iira_per_biquad_sample * 10.0 * 512.0},
    };
    EXPECT_EQ(r.iira.stages, iira);

    // 9,000 taps at 0.25 cycles per tap and sample dominate.
    const double fira_total = fira_task_fixed + 3 * fira_part_fixed + 9 * fira_per_iteration_block +
                              fira_per_tap_sample * 9000 * 512.0;
    EXPECT_NEAR(r.fira.total(), fira_total, 1e-6);
    EXPECT_EQ(r.worst_nominal_cycles(), r.fira.total());

    EXPECT_EQ(limit(r, "output FIR taps")->used, 9000U);
    EXPECT_EQ(limit(r, "output biquad sections")->used, 10U);
    EXPECT_EQ(limit(r, "biquad bands")->used, 10U);
    EXPECT_EQ(limit(r, "FIRA history pool")->used, 10752U);
    EXPECT_EQ(limit(r, "FIRA tasks")->used, 3U);
    ASSERT_NE(limit(r, "out1 biquad sections"), nullptr);
    EXPECT_EQ(limit(r, "out1 biquad sections")->limit, 64U);
    EXPECT_EQ(limit(r, "out1 biquad sections")->source,
              "MAX_BIQUADS_PER_OUTPUT_CHANNEL, the IIRA per-channel limit");
    // Per-output checks exist just for outputs with sections, which leaves eight general entries
    // plus one for out1.
    EXPECT_EQ(limit(r, "out2 biquad sections"), nullptr);
    EXPECT_EQ(r.limits.size(), 9U);
}

TEST(Estimate, InputStagesAndFirForms) {
    Workload w = empty_kestavo8();
    w.inputs[0].bands = sections(3);
    // Eight is the smallest count that takes firf(), and 9 is large enough but odd, so the two
    // inputs cover both forms.
    w.inputs[0].taps = 8;
    w.inputs[1].taps = 9;
    const LoadReport r = run(w);
    const std::vector<Stage> first = {
        {"in1 biquads", "3 sections, biquad_trans()",
         biquad_core_fixed + biquad_core_per_section_sample * 3.0 * 512.0},
        {"in1 FIR", "8 taps, firf()", firf_fixed + firf_per_tap_sample * 8.0 * 512.0},
        {"in2 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"in2 FIR", "9 taps, fir()", 0.0 + fir_per_tap_sample * 9.0 * 512.0},
        {"input biquad state guard", "6 state words over 2 calls", 0.0 + guard_per_word * 6.0},
        {"mix sum", "left + right", mix_sum_block},
    };
    ASSERT_GE(r.core.stages.size(), first.size());
    // Compares the first six stages; the output mixes after them are the same as for the empty
    // workload.
    EXPECT_EQ(std::vector<Stage>(r.core.stages.begin(), r.core.stages.begin() + 6), first);
}

TEST(Estimate, ContentionBetweenInputAndOutputTaps) {
    Workload w = empty_kestavo8();
    // The input taps are split over two channels to show that contention uses their sum, 1,024,
    // and not one channel's count.
    w.inputs[0].taps = 1000;
    w.inputs[1].taps = 24;
    w.outputs[3].taps = 2048;
    w.outputs[3].source_mask = 3;
    const LoadReport r = run(w);
    // Searched by label, since its position depends on which queue and mix stages come before it.
    const auto it = std::find_if(r.core.stages.begin(), r.core.stages.end(),
                                 [](const Stage& s) { return s.label == "FIRA contention"; });
    ASSERT_NE(it, r.core.stages.end());
    EXPECT_EQ(it->detail, "1024 input x 2048 output taps");
    // B = 1e9 × 512 / 96,000 in integers = 5,333,333.
    EXPECT_EQ(it->cycles, fira_core_contention * (2048.0 * 1024.0) / 5333333.0);
}

TEST(Estimate, DelaysAndTheirWrap) {
    Workload w = empty_kestavo8();
    // Delays in microseconds: 10 × the profile's 10 µs units.
    w.outputs[0].delay = 5340;           // 534 units: 512.64 samples -> 512
    w.outputs[1].delay = 10670;          // 1,067 units: 1,024.32 -> 1,024
    w.outputs[2].delay = 5350;           // 535 units: 513.6 -> 513
    w.outputs[3].delay = 9;              // below one unit: no delay
    w.outputs[4].delay = 4'000'000'000U; // beyond the header's range: 65,535 units
    const LoadReport r = run(w);
    EXPECT_EQ(r.outputs[0].delay_samples, 512U);
    EXPECT_EQ(r.outputs[1].delay_samples, 1024U);
    EXPECT_EQ(r.outputs[2].delay_samples, 513U);
    EXPECT_EQ(r.outputs[3].delay_samples, 0U);
    EXPECT_EQ(r.outputs[4].delay_samples, 62913U); // f32(0.65535) × 96,000, truncated
    EXPECT_EQ(r.outputs[0].delay_need, 1024U);
    std::vector<Stage> delays;
    // Keeps the labels that start with "out" and contain "delay". out4 is absent from the expected
    // list because its delay truncates to zero.
    for (const auto& s : r.core.stages)
        if (s.label.find("delay") != std::string::npos && s.label.rfind("out", 0) == 0)
            delays.push_back(s);
    const std::vector<Stage> expected = {
        {"out1 delay", "512 samples", delay_block},
        {"out2 delay", "1024 samples", delay_block},
        {"out3 delay", "513 samples, wraps mid-block", delay_wrap_block},
        {"out5 delay", "62913 samples, wraps mid-block", delay_wrap_block},
    };
    EXPECT_EQ(delays, expected);
    // Each output needs its delay plus 512: out4 has no delay and takes 512, as do the three
    // outputs left untouched.
    EXPECT_EQ(limit(r, "delay line pool")->used, 1024U + 1536 + 1025 + 512 + 63425 + 3 * 512);
}

TEST(Estimate, IiraOutputDmaDominatesShortChains) {
    struct Case {
        std::size_t sections;
        std::uint64_t taps;
        const char* detail;
        double cycles;
    };
    // Two pairs on either side of the threshold: with taps, 5 sections pay the flat DMA price and
    // 6 pay per section; without taps, the change comes between 2 and 3.
    const Case cases[] = {
        {5, 100, "5 sections, output DMA to the FIRA history slice dominates",
         iira_out_dma_fira_block},
        {6, 100, "6 sections", iira_channel_fixed + iira_per_biquad_sample * 6.0 * 512.0},
        {2, 0, "2 sections, output DMA to the L1 ring dominates", iira_out_dma_l1_block},
        {3, 0, "3 sections", iira_channel_fixed + iira_per_biquad_sample * 3.0 * 512.0},
    };
    for (const auto& c : cases) {
        Workload w = empty_kestavo8();
        w.outputs[0].bands = sections(c.sections);
        w.outputs[0].taps = c.taps;
        w.outputs[0].source_mask = 1;
        const LoadReport r = run(w);
        // One task start and one stage for out1. ASSERT stops here on a wrong size, so the index
        // below stays in range.
        ASSERT_EQ(r.iira.stages.size(), 2U);
        EXPECT_EQ(r.iira.stages[1], (Stage{"out1 biquads", c.detail, c.cycles}));
    }
}

TEST(Estimate, FirHistoryDependsOnWhoRunsBiquads) {
    Workload w = empty_kestavo8();
    // out1 has biquads and out2 has none, so the same 100 taps show both history sizes in one run.
    w.outputs[0].bands = sections(2);
    w.outputs[0].taps = 100;
    w.outputs[1].taps = 100;
    LoadReport r = run(w);
    EXPECT_EQ(r.outputs[0].fira_history, 1536U); // 100 + 1,023
    EXPECT_EQ(r.outputs[1].fira_history, 2048U); // 100 + 1,535
    // Removing the last biquads changes the history of out2 although its own settings stay the
    // same.
    w.outputs[0].bands.clear();
    r = run(w);
    EXPECT_EQ(r.outputs[1].fira_history, 1536U); // no output runs biquads
}

TEST(Estimate, SpdifOutputBypassesTheOutputChain) {
    Workload w = empty_kestavo8();
    w.audio_output = 1;
    // Sections, taps and a source that would cost cycles on the analogue path, so their absence
    // from the stages comes from the output selection.
    w.outputs[0].bands = sections(10);
    w.outputs[0].taps = 5000;
    w.outputs[0].source_mask = 1;
    const LoadReport r = run(w);
    const std::vector<Stage> core = {
        {"in1 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"in2 biquads", "0 sections, biquad_trans()", biquad_core_fixed},
        {"float -> PCM (S/PDIF)", "2 channels", 0.0 + tx_per_sample_channel * 1024.0},
        {"clip hold", "", clip_fixed},
    };
    EXPECT_EQ(r.core.stages, core);
    EXPECT_TRUE(r.fira.stages.empty());
    EXPECT_TRUE(r.iira.stages.empty());
    // Partials are not computed on this path, which is why the FIRA and IIRA lists stay empty.
    EXPECT_TRUE(r.outputs[0].partials.empty());
    EXPECT_FALSE(r.outputs[0].uses_iira);
    EXPECT_EQ(r.outputs[0].route, Route::TxStaging);
    EXPECT_EQ(limit(r, "output FIR taps")->used, 5000U); // limits still count
}

TEST(Estimate, DisabledBandsAndFirsCostNothingOnlyWithTheFlag) {
    Workload w = empty_kestavo8();
    // Each pair is the enabled flag and the section count: 2 sections in use and 3 in a disabled
    // band.
    w.inputs[0].bands = {{1, 2}, {0, 3}};
    w.inputs[0].taps = 100;
    w.inputs[0].fir_enabled = 0;
    LoadReport r = run(w);
    // With the flag at 0, the disabled band and the disabled FIR are still counted as active.
    EXPECT_EQ(r.inputs[0].active_sections, 5U);
    EXPECT_EQ(r.inputs[0].active_taps, 100U);
    w.unit_flag = 1;
    r = run(w);
    EXPECT_EQ(r.inputs[0].active_sections, 2U);
    // The configured counts do not change with the flag, so the limit check still sees all 5
    // sections.
    EXPECT_EQ(r.inputs[0].sections, 5U);
    EXPECT_EQ(r.inputs[0].active_taps, 0U);
    EXPECT_EQ(r.inputs[0].taps, 100U);
    EXPECT_EQ(limit(r, "input biquad sections")->used, 5U);
}

TEST(Estimate, CountsSaturateAndMissingChannelsAreEmpty) {
    Workload w;
    w.sample_rate = 192'000;
    // `outputs` is left empty; the four summaries come from the declared channel count.
    w.output_channels = 4;
    w.inputs.resize(1);
    // Far above the header's range, so the summary clamps it to 65,535. That still exceeds the
    // 16,384 input taps allowed and decides the verdict below.
    w.inputs[0].taps = std::numeric_limits<std::uint64_t>::max();
    w.inputs[0].bands = std::vector<WorkloadBand>(300, WorkloadBand{1, 255});
    const LoadReport r = run(w);
    ASSERT_EQ(r.inputs.size(), 2U);
    ASSERT_EQ(r.outputs.size(), 4U);
    EXPECT_EQ(r.inputs[0].taps, 65535U);
    EXPECT_EQ(r.inputs[0].bands, 255U);
    EXPECT_EQ(r.inputs[0].sections, 300U * 255U);
    // The workload supplies one input, and the second is filled in with zeros.
    EXPECT_EQ(r.inputs[1].taps, 0U);
    // 1,000,000,000 × 512 / 192,000 is 2,666,666.67, truncated.
    EXPECT_EQ(r.block_budget(), 2'666'666U);
    EXPECT_EQ(limit(r, "delay line pool")->limit, 156800U + 4 * 512);
    EXPECT_EQ(limit(r, "FIRA tasks")->limit, 13U);
    EXPECT_EQ(r.verdict(), Verdict::ExceedsLimit);
}

TEST(Estimate, ZeroRateOrClockIsRefusedNotDivided) {
    Workload w = empty_kestavo8();
    w.sample_rate = 0;
    auto r = estimate(w, current_firmware_calibration(), true, 1.0);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), EstimateError::ZeroSampleRate);
    EXPECT_EQ(to_string(r.error()),
              "the workload's sample rate is 0 Hz, so a block has no cycle budget");

    // The rate is restored so that the first check passes and the stopped clock alone causes the
    // error.
    w.sample_rate = 96'000;
    Calibration stopped = current_firmware_calibration();
    stopped.clock_hz = 0;
    r = estimate(w, stopped, true, 1.0);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), EstimateError::ZeroBlockBudget);
}

TEST(Engine, CompensatedTotal) {
    Engine e;
    EXPECT_EQ(e.total(), 0.0);
    // Adding 1 to 1e100 changes nothing in a double, so the 1 survives just in the correction
    // term.
    e.stages = {{"a", "", 1e100}, {"b", "", 1.0}, {"c", "", -1e100}};
    EXPECT_EQ(e.total(), 1.0); // plain summation gives 0
    e.stages = {{"a", "", 0.1}, {"b", "", 0.2}, {"c", "", 0.3}};
    // Adding these from left to right without correction gives 0.6000000000000001.
    EXPECT_EQ(e.total(), 0.6);
}

TEST(Engine, PushStageSkipsExactZerosOnly) {
    Engine e;
    push_stage(e, {"zero", "", 0.0});
    push_stage(e, {"negative zero", "", -0.0});
    // NaN is unequal to zero and must be kept, as must a tiny cost; a tolerance in push_stage
    // would drop the latter.
    push_stage(e, {"nan", "", std::nan("")});
    push_stage(e, {"tiny", "", 1e-300});
    ASSERT_EQ(e.stages.size(), 2U);
    EXPECT_EQ(e.stages[0].label, "nan");
    EXPECT_EQ(e.stages[1].label, "tiny");
}

} // namespace
} // namespace sharc_cycles
