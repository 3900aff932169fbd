/*
 * Prices one audio block of a workload as lists of cycle stages for three engines, core, FIRA and
 * IIRA, and counts what the workload occupies against the firmware limits. `estimate` condenses
 * each channel into a summary, derives history, partials and routes from the summaries, and then
 * lets the stage builders and limit checks append to the same LoadReport. The builders read the
 * partial and IIRA output counts, so routing has to be complete before they run. The report's
 * methods then combine totals, margins, budget and limits into a verdict. Integer counts saturate,
 * so an absurd workload shows up as too large instead of wrapping to a small number.
 */
#include "sharc_cycles/estimate.h"

#include "base/saturating.h"
#include "constants/firmware_limits.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace sharc_cycles {

namespace {

namespace fw = firmware;

constexpr double block = static_cast<double>(block_samples);

// Every constant the estimator prices with, looked up once per estimate.
class Costs {
public:
    // Walks the enum by value from 0 to cost_count - 1, so the Cost enumerators have to stay
    // contiguous and start at 0. Reading through `constant` means that overrides in the
    // calibration apply here too.
    explicit Costs(const Calibration& c) {
        for (std::size_t i = 0; i < cost_count; ++i)
            values_[i] = c.constant(static_cast<Cost>(i));
    }
    // There is no bounds check: the argument must be a real enumerator below cost_count.
    double operator[](Cost cost) const { return values_[static_cast<std::size_t>(cost)]; }

private:
    std::array<double, cost_count> values_{};
};

double d(std::uint64_t v) {
    return static_cast<double>(v);
}

// Rounds up to a multiple of `step`, which must not be 0. For 10,535 and 512 the remainder is 295,
// so 217 is added to give 10,752; 0 stays 0. A sum that saturates need not be a multiple of
// `step`.
std::uint64_t round_up(std::uint64_t v, std::uint64_t step) {
    const std::uint64_t rem = v % step;
    return rem == 0 ? v : base::saturating_add(v, step - rem);
}

// Adds the extra one after the division, because the usual v + step - 1 could overflow. 808 /
// 1,024 gives 1, 4,096 / 1,024 gives 4, and 0 gives 0.
std::uint64_t ceil_div(std::uint64_t v, std::uint64_t step) {
    return v / step + (v % step != 0 ? 1 : 0);
}

// The fields inputs and outputs share, from a channel's bands and taps.
template <class Channel>
void summarise(ChannelSummary& s, const Channel& ch, std::size_t index,
               bool disabled_cost_nothing) {
    s.index = index;
    s.taps = std::min<std::uint64_t>(ch.taps, fw::max_channel_taps);
    // Without the flag a switched-off FIR still counts as enabled and is priced in full.
    s.enabled = !disabled_cost_nothing || ch.fir_enabled != 0;
    // `taps` keeps the configured size for the limit checks, while `active_taps` is what costs
    // cycles. The same split holds for `sections` and `active_sections` below.
    s.active_taps = s.enabled ? s.taps : 0;
    s.bands = std::min<std::uint64_t>(ch.bands.size(), fw::max_channel_bands);
    // Runs over all the bands, not the clamped count: 300 bands of 255 sections give 76,500
    // sections although `bands` stops at 255. The sums add to what the summary already holds, so
    // it has to be a fresh one.
    for (const auto& band : ch.bands) {
        s.sections = base::saturating_add(s.sections, band.sections);
        if (!disabled_cost_nothing || band.enabled != 0)
            s.active_sections = base::saturating_add(s.active_sections, band.sections);
    }
    s.flag_bit0 = ch.flag_bit0;
    s.flag_bit1 = ch.flag_bit1;
}

std::uint64_t delay_samples(std::uint32_t delay_us, std::uint32_t rate) {
    // The division drops any part below 10 µs, so a delay of 9 µs becomes 0 units and costs
    // nothing.
    const std::uint64_t units = std::min<std::uint64_t>(delay_us / 10, fw::max_delay_units);
    // The firmware holds the delay in seconds as a float.
    const double seconds = static_cast<double>(static_cast<float>(d(units) / 100'000.0));
    // The result is truncated, so the last bit of the quotient can decide a whole sample; dividing
    // by the sample period may round differently from multiplying by the rate. At 96 kHz, 535
    // units are 513.6 samples and become 513.
    return base::saturating_cast<std::uint64_t>(seconds / (1.0 / static_cast<double>(rate)));
}

// Cuts a filter into full partials and one remainder: 9,000 taps give 4,096, 4,096 and 808. No
// taps give an empty list, which later means no accelerator work for that output.
std::vector<std::uint64_t> split_partials(std::uint64_t taps) {
    std::vector<std::uint64_t> parts;
    while (taps > 0) {
        const std::uint64_t part = std::min(taps, fw::fira_partial_taps);
        parts.push_back(part);
        taps -= part;
    }
    return parts;
}

// Adds one ChannelSummary field over inputs or outputs; the member pointer picks the field, so one
// function serves both lists.
template <class Summary>
std::uint64_t sum(const std::vector<Summary>& list, std::uint64_t ChannelSummary::*field) {
    std::uint64_t total = 0;
    for (const auto& s : list)
        total = base::saturating_add(total, s.*field);
    return total;
}

// Appends the core's stages in a fixed order that the tests compare as a whole list. Stages are
// pushed without checking their cost first, since push_stage drops those that come to zero.
void core_stages(LoadReport& r, const Costs& k, std::uint64_t output_channels) {
    Engine& core = r.core;
    push_stage(core, {"main loop", "block bookkeeping and telemetry", k[Cost::BlockFixed]});
    push_stage(core, {"PCM -> float", fmt::format("{} input channels", 2),
                      2.0 * k[Cost::PcmToFloatBlock]});
    for (const InputSummary& in : r.inputs) {
        const std::size_t n = in.index + 1;
        push_stage(core, {fmt::format("in{} gain", n), "", k[Cost::PremulBlock]});
        const std::uint64_t s = in.active_sections;
        // The fixed part is charged even at 0 sections, so an input without bands still shows a
        // biquad stage.
        push_stage(core,
                   {fmt::format("in{} biquads", n), fmt::format("{} sections, biquad_trans()", s),
                    k[Cost::BiquadCoreFixed] + k[Cost::BiquadCorePerSectionSample] * d(s) * block});
        const std::uint64_t t = in.active_taps;
        // firf() is chosen for an even count of at least 8: 8 taps take it, 9 take fir(). Zero
        // taps fall to fir() as well, where just its fixed cost remains.
        const bool fast = t >= 8 && t % 2 == 0;
        push_stage(core, {fmt::format("in{} FIR", n),
                          fmt::format("{} taps, {}", t, fast ? "firf()" : "fir()"),
                          fast ? k[Cost::FirfFixed] + k[Cost::FirfPerTapSample] * d(t) * block
                               : k[Cost::FirFixed] + k[Cost::FirPerTapSample] * d(t) * block});
        push_stage(core, {fmt::format("in{} peak", n), "", k[Cost::PeakBlock]});
    }
    // Two state words per section, so 3 active sections give 6 words.
    const std::uint64_t words =
        base::saturating_mul(2, sum(r.inputs, &ChannelSummary::active_sections));
    push_stage(core,
               {"input biquad state guard", fmt::format("{} state words over {} calls", words, 2),
                2.0 * k[Cost::GuardFixed] + k[Cost::GuardPerWord] * d(words)});

    if (r.spdif_output != 0) {
        // Two channels of 512 samples make the 1,024 samples priced here.
        push_stage(core, {"float -> PCM (S/PDIF)", "2 channels",
                          k[Cost::TxFixed] + k[Cost::TxPerSampleChannel] * 1024.0});
        push_stage(core, {"clip hold", "", k[Cost::ClipFixed]});
        // Mixing, delays and accelerator queues are left out on this path. `estimate` matches this
        // by leaving partials and IIRA outputs at zero when S/PDIF is selected.
        return;
    }

    push_stage(core, {"mix sum", "left + right", k[Cost::MixSumBlock]});
    for (const OutputSummary& out : r.outputs) {
        const std::string label = fmt::format("out{} mix", out.index + 1);
        // Tested before the route, so an output without a source is priced as a memset wherever
        // its buffer lies.
        if (!out.has_source)
            push_stage(core, {label, "no source (memset)", k[Cost::MixNosourceBlock]});
        else if (out.route == Route::FiraInputBuff)
            push_stage(core, {label, fmt::format("-> {} (L2)", to_string(out.route)),
                              k[Cost::MixL2Block]});
        else
            push_stage(core, {label, fmt::format("-> {} (L1)", to_string(out.route)),
                              k[Cost::MixL1Block]});
    }
    for (const OutputSummary& out : r.outputs) {
        const std::uint64_t samples = out.delay_samples;
        if (samples == 0)
            continue;
        // A delay that is not a whole number of blocks gets the dearer price: 512 samples stay
        // whole, 513 wrap.
        const bool wraps = samples % block_samples != 0;
        push_stage(core, {fmt::format("out{} delay", out.index + 1),
                          fmt::format("{} samples{}", samples, wraps ? ", wraps mid-block" : ""),
                          wraps ? k[Cost::DelayWrapBlock] : k[Cost::DelayBlock]});
    }
    const std::uint64_t out_sections = sum(r.outputs, &ChannelSummary::active_sections);
    // Here each section pays for its own guard call and two words, unlike the inputs, where two
    // calls cover all the sections.
    push_stage(core, {"output biquad state guard",
                      fmt::format("{} sections, one call each", out_sections),
                      (k[Cost::GuardFixed] + 2.0 * k[Cost::GuardPerWord]) * d(out_sections)});
    if (r.iira_outputs > 0)
        push_stage(core, {"IIRA queue", "", k[Cost::IiraQueueFixed]});
    if (r.fira_partials > 0)
        push_stage(core,
                   {"FIRA queue", fmt::format("{} accelerator channels", r.fira_partials),
                    k[Cost::FiraQueueFixed] + k[Cost::FiraQueuePerChannel] * d(r.fira_partials)});

    std::uint64_t partial_sums = 0;
    std::uint64_t split_outputs = 0;
    for (const OutputSummary& out : r.outputs) {
        // A filter in n partials needs n - 1 additions to join the results, so three partials
        // count as 2 sums.
        if (out.partials.size() > 1) {
            partial_sums = base::saturating_add(partial_sums, out.partials.size() - 1);
            ++split_outputs;
        }
    }
    if (partial_sums > 0)
        push_stage(core,
                   {"split-filter sums",
                    fmt::format("{} partial sums across {} channels", partial_sums, split_outputs),
                    k[Cost::VecvaddfBlock] * d(partial_sums)});

    const std::uint64_t in_taps = sum(r.inputs, &ChannelSummary::active_taps);
    const std::uint64_t out_taps = sum(r.outputs, &ChannelSummary::active_taps);
    // The cost grows with the product of both tap counts, spread over the block budget, so either
    // side being 0 removes it. The budget is a divisor here; `estimate` has already refused a zero
    // one.
    if (in_taps > 0 && out_taps > 0)
        push_stage(core,
                   {"FIRA contention", fmt::format("{} input x {} output taps", in_taps, out_taps),
                    k[Cost::FiraCoreContention] * d(base::saturating_mul(out_taps, in_taps)) /
                        d(r.block_budget())});

    // Uses the workload's declared channel count, which can differ from the size of `r.outputs`.
    push_stage(core, {"float -> PCM", fmt::format("{} channels", output_channels),
                      k[Cost::TxFixed] + k[Cost::TxPerSampleChannel] * d(output_channels) * block});
    push_stage(core, {"clip hold", "", k[Cost::ClipFixed]});
}

// Charges one chain start and then one stage per partial. With no partials there is no chain, and
// the engine stays empty.
void fira_stages(LoadReport& r, const Costs& k) {
    if (r.fira_partials == 0)
        return;
    push_stage(r.fira, {"chain start", "", k[Cost::FiraTaskFixed]});
    for (const OutputSummary& out : r.outputs) {
        for (std::size_t p = 0; p < out.partials.size(); ++p) {
            const std::uint64_t t = out.partials[p];
            // A part-filled iteration costs a whole one: 4,096 taps take 4 iterations and 808 take
            // 1.
            const std::uint64_t iterations =
                std::max<std::uint64_t>(1, ceil_div(t, fw::fira_taps_per_iteration));
            std::string label = fmt::format("out{} FIR", out.index + 1);
            if (out.partials.size() > 1)
                label += fmt::format(" (part {})", p + 1);
            push_stage(r.fira,
                       {std::move(label),
                        fmt::format("{} taps, {} MAC iteration{}", t, iterations,
                                    iterations > 1 ? "s" : ""),
                        k[Cost::FiraPartFixed] + k[Cost::FiraPerIterationBlock] * d(iterations) +
                            k[Cost::FiraPerTapSample] * d(t) * block});
        }
    }
}

// Charges one task start and then one stage for each output with active sections.
void iira_stages(LoadReport& r, const Costs& k) {
    if (r.iira_outputs == 0)
        return;
    push_stage(r.iira, {"task start", "", k[Cost::IiraTaskFixed]});
    for (const OutputSummary& out : r.outputs) {
        const std::uint64_t s = out.active_sections;
        if (s == 0)
            continue;
        const std::uint64_t f = out.uses_fira ? 1 : 0;
        const std::string label = fmt::format("out{} biquads", out.index + 1);
        // Short chains are priced by the output DMA alone, a flat cost. The chain takes over above
        // 2 sections, or above 5 when the output also feeds the FIRA: with taps, 5 sections pay
        // the DMA price and 6 pay per section.
        if (s > 3 * f + 2)
            push_stage(r.iira,
                       {label, fmt::format("{} sections", s),
                        k[Cost::IiraChannelFixed] + k[Cost::IiraPerBiquadSample] * d(s) * block});
        else
            push_stage(r.iira,
                       {label,
                        fmt::format("{} sections, output DMA to {} dominates", s,
                                    f == 1 ? "the FIRA history slice" : "the L1 ring"),
                        f == 1 ? k[Cost::IiraOutDmaFiraBlock] : k[Cost::IiraOutDmaL1Block]});
    }
}

// Taps, sections and bands are counted as configured, including disabled ones, because they occupy
// tables even when they cost no cycles. The history pool and FIRA tasks follow the active taps
// instead.
void limit_checks(LoadReport& r, std::uint64_t output_channels) {
    auto add = [&](std::string label, std::uint64_t used, std::uint64_t limit, std::string unit,
                   std::string source) {
        // The stored order is label, source, unit, used, limit, which differs from the parameter
        // order.
        r.limits.push_back({std::move(label), std::move(source), std::move(unit), used, limit});
    };
    add("input FIR taps", sum(r.inputs, &ChannelSummary::taps), fw::max_taps_input_channels, "taps",
        "MAX_TAPS_INPUT_CHANNELS (src/main.h)");
    add("output FIR taps", sum(r.outputs, &ChannelSummary::taps), fw::max_taps_output_channels,
        "taps", "MAX_TAPS_OUTPUT_CHANNELS (src/main.h)");
    add("input biquad sections", sum(r.inputs, &ChannelSummary::sections),
        fw::max_input_biquad_sections, "sections", "MAX_INPUT_BIQUAD_BANDS_TOTAL (src/main.h)");
    add("output biquad sections", sum(r.outputs, &ChannelSummary::sections),
        fw::max_output_biquad_sections, "sections",
        "MAX_OUTPUT_BIQUAD_BANDS_TOTAL, the IIRA limit (src/main.h)");
    add("biquad bands",
        base::saturating_add(sum(r.inputs, &ChannelSummary::bands),
                             sum(r.outputs, &ChannelSummary::bands)),
        fw::max_biquad_bands, "bands",
        "the band table the profile carries (src/profile/profile.c)");
    std::uint64_t history = 0;
    std::uint64_t delay_need = 0;
    for (const OutputSummary& out : r.outputs) {
        history = base::saturating_add(history, out.fira_history);
        delay_need = base::saturating_add(delay_need, out.delay_need);
    }
    add("FIRA history pool", history, fw::fira_input_buffer_samples, "samples",
        "FIRA_INPUT_BUFF_SIZE; rejected by parse_configuration(), which silences every channel");
    // The pool grows with the channel count: 8 outputs give 156,800 + 4,096 = 160,896 samples.
    add("delay line pool", delay_need,
        base::saturating_add(fw::delay_line_base_samples,
                             base::saturating_mul(block_samples, output_channels)),
        "samples", "DELAY_LINE_SIZE (src/delay/delay.h)");
    add("FIRA tasks", r.fira_partials, base::saturating_add(output_channels, fw::extra_fira_tasks),
        "tasks", "MAX_FIRA_CHANNELS (src/main.h); one accelerator task per 4096-tap partial");
    // An output without sections gets no entry, so the length of `limits` varies with the
    // workload.
    for (const OutputSummary& out : r.outputs)
        if (out.sections > 0)
            add(fmt::format("out{} biquad sections", out.index + 1), out.sections,
                fw::max_biquads_per_output_channel, "sections",
                "MAX_BIQUADS_PER_OUTPUT_CHANNEL, the IIRA per-channel limit");
}

} // namespace

// Compensated summation: `c` gathers the low-order part each addition loses. For 1e100, 1 and
// -1e100 the running sum ends at 0 while `c` holds 1, so the total is 1. Compiler options that
// reorder floating-point arithmetic would cancel the correction.
double Engine::total() const {
    double s = 0.0;
    double c = 0.0;
    for (const Stage& stage : stages) {
        const double x = stage.cycles;
        const double t = s + x;
        // The lost part has to be recovered from the larger operand, so the two cases subtract in
        // a different order.
        if (std::fabs(s) >= std::fabs(x))
            c += (s - t) + x;
        else
            c += (x - t) + s;
        s = t;
    }
    return s + c;
}

void push_stage(Engine& engine, Stage stage) {
    // Matches 0.0 and -0.0. A NaN compares unequal and is kept, so a broken cost stays visible in
    // the report.
    if (stage.cycles == 0.0)
        return;
    engine.stages.push_back(std::move(stage));
}

// Multiplies before dividing to keep precision: 1,000,000,000 × 512 / 96,000 gives 5,333,333 after
// truncation. A zero rate yields 0, which callers treat as no budget.
std::uint64_t LoadReport::block_budget() const {
    return sample_rate == 0 ? 0 : base::saturating_mul(clock_hz, block_samples) / sample_rate;
}

// The engines run against the same block time, so the busiest one decides, after each is raised by
// its own margin.
double LoadReport::worst_case_cycles() const {
    double worst = (1.0 + core_margin) * core.total();
    // A NaN would make the comparisons below false and hide the other engines; minus infinity lets
    // them win. A NaN from IIRA or FIRA fails its own comparison and is passed over.
    if (std::isnan(worst))
        worst = -INFINITY;
    const double iira_value = (1.0 + iira_margin) * iira.total();
    if (iira_value > worst)
        worst = iira_value;
    const double fira_value = (1.0 + fira_margin) * fira.total();
    if (fira_value > worst)
        worst = fira_value;
    return worst;
}

double LoadReport::worst_nominal_cycles() const {
    double worst = core.total();
    if (std::isnan(worst))
        worst = -INFINITY;
    for (double total : {iira.total(), fira.total()})
        if (total > worst)
            worst = total;
    return worst;
}

std::vector<LimitCheck> LoadReport::exceeded_limits() const {
    std::vector<LimitCheck> out;
    for (const LimitCheck& check : limits)
        if (check.exceeded())
            out.push_back(check);
    return out;
}

// Limits come first, because a profile that does not fit the tables is rejected however few cycles
// it needs.
Verdict LoadReport::verdict() const {
    if (std::any_of(limits.begin(), limits.end(), [](const LimitCheck& c) { return c.exceeded(); }))
        return Verdict::ExceedsLimit;
    const std::uint64_t budget = block_budget();
    if (budget == 0) // only a report not made by `estimate`; nothing to judge against
        return Verdict::OverBudget;
    const double ratio = worst_case_cycles() / d(budget);
    if (ratio > 1.0)
        return Verdict::OverBudget;
    // Both comparisons are strict, so a ratio equal to the threshold still fits. With a threshold
    // of 1.0 this branch cannot be reached.
    if (ratio > headroom_threshold)
        return Verdict::LittleHeadroom;
    return Verdict::Fits;
}

base::Result<LoadReport, EstimateError> estimate(const dsp_protocol::Workload& workload,
                                                 const Calibration& calibration, bool nominal,
                                                 double headroom_threshold) {
    if (workload.sample_rate == 0)
        return base::Err(EstimateError::ZeroSampleRate);
    LoadReport r;
    r.profile_name = workload.profile_name;
    r.sample_rate = workload.sample_rate;
    r.spdif_output = workload.audio_output;
    r.unit_flag = workload.unit_flag;
    r.clock_hz = calibration.clock_hz;
    r.headroom_threshold = headroom_threshold;
    // Needs the rate and clock stored above. It also catches a clock too slow to give one cycle
    // per block.
    if (r.block_budget() == 0)
        return base::Err(EstimateError::ZeroBlockBudget);

    const bool disabled_cost_nothing = workload.unit_flag != 0;
    const std::uint64_t n_channels = workload.output_channels;

    r.inputs.resize(
        std::max<std::size_t>(dsp_protocol::input_channel_count, workload.inputs.size()));
    // Channels the workload does not supply keep their defaults apart from the index, so later
    // loops need no special case.
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        if (i < workload.inputs.size())
            summarise(r.inputs[i], workload.inputs[i], i, disabled_cost_nothing);
        else
            r.inputs[i].index = i;
    }
    // The declared channel count is capped at 65,536 here so that a huge value cannot drive the
    // allocation; supplied outputs are all kept.
    const std::size_t output_count = std::max<std::size_t>(
        workload.outputs.size(),
        static_cast<std::size_t>(std::min<std::uint64_t>(n_channels, 1U << 16)));
    r.outputs.resize(output_count);
    for (std::size_t i = 0; i < output_count; ++i) {
        OutputSummary& out = r.outputs[i];
        out.index = i;
        if (i >= workload.outputs.size())
            continue;
        const dsp_protocol::WorkloadOutput& w = workload.outputs[i];
        summarise(out, w, i, disabled_cost_nothing);
        out.has_source = w.source_mask != 0;
        out.delay_samples = delay_samples(w.delay, workload.sample_rate);
        // One block more than the delay, so even an undelayed output takes 512 samples of the
        // pool.
        out.delay_need = base::saturating_add(out.delay_samples, block_samples);
    }

    // Gathered over all outputs first, because the history of one output depends on whether any
    // other runs biquads.
    const bool any_sections =
        std::any_of(r.outputs.begin(), r.outputs.end(),
                    [](const OutputSummary& o) { return o.active_sections > 0; });
    for (OutputSummary& out : r.outputs) {
        const std::uint64_t t = out.active_taps;
        std::uint64_t extra = 0;
        if (t > 0)
            extra = !any_sections || out.active_sections > 0 ? fw::fira_history_extra_direct
                                                             : fw::fira_history_extra_via_iira;
        // With 100 taps, an extra of 1,023 gives 1,123 and rounds to 1,536; an extra of 1,535
        // gives 1,635 and rounds to 2,048. Zero taps take no extra and stay at 0.
        out.fira_history = round_up(base::saturating_add(t, extra), block_samples);
    }

    if (r.spdif_output != 0) {
        for (OutputSummary& out : r.outputs)
            out.route = Route::TxStaging;
    } else {
        // A first pass settles partials and counts; routes need a second one, since the route of
        // an idle output depends on the totals.
        for (OutputSummary& out : r.outputs) {
            out.partials = split_partials(out.active_taps);
            r.fira_partials = base::saturating_add(r.fira_partials, out.partials.size());
            if (out.active_sections > 0)
                ++r.iira_outputs;
        }
        const Route spare =
            r.iira_outputs > 0 || r.fira_partials > 0 ? Route::IiraOutputBuff : Route::TxStaging;
        for (OutputSummary& out : r.outputs) {
            out.uses_iira = r.iira_outputs > 0 && out.active_sections > 0;
            out.uses_fira = r.fira_partials > 0 && out.active_taps > 0;
            // Biquads take precedence: an output with both sections and taps enters through the
            // IIRA buffer.
            out.route = out.uses_iira   ? Route::IiraInputBuff
                        : out.uses_fira ? Route::FiraInputBuff
                                        : spare;
        }
    }

    if (!nominal) {
        r.core_margin = calibration.margin("core");
        r.iira_margin = calibration.margin("iira");
        r.fira_margin = calibration.margin("fira");
    }
    r.max_margin = std::max({r.core_margin, r.iira_margin, r.fira_margin});

    const Costs costs(calibration);
    r.core.name = "core";
    r.fira.name = "fira";
    r.iira.name = "iira";
    core_stages(r, costs, n_channels);
    fira_stages(r, costs);
    iira_stages(r, costs);
    limit_checks(r, n_channels);
    r.non_bench_constants = calibration.non_bench_constants();
    return r;
}

} // namespace sharc_cycles
