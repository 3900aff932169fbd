// The cycle constants the load estimator prices the unit's firmware with: two
// built-in tables (older and current firmware) measured on the unit's SHARC,
// the safety margin per engine, the clock, and the rule that picks a table.
// Pure data.
#pragma once

#include "base/enum_text.h"
#include "dsp_protocol/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sharc_cycles {

// How a table row was obtained.
// Bench: measured on the bench as one number; BenchLumped: measured with
// neighbouring work and attributed here; Estimate: derived, not measured.
enum class Provenance : std::uint8_t { Bench, BenchLumped, Estimate };
inline constexpr std::array<base::EnumText<Provenance>, 3> provenance_texts = {{
    {Provenance::Bench, "bench"},
    {Provenance::BenchLumped, "bench-lumped"},
    {Provenance::Estimate, "estimate"},
}};
static_assert(base::tabled_in_order(provenance_texts, Provenance::Estimate));
[[nodiscard]] constexpr std::string_view to_string(Provenance provenance) {
    return base::text_in(provenance_texts, provenance);
}

// The constants the estimator prices with, one per table row, in table
// order. Cycles per 512-sample block, or per unit of work as the name says.
enum class Cost : std::uint8_t {
    BlockFixed,
    PcmToFloatBlock,
    PremulBlock,
    BiquadCoreFixed,
    BiquadCorePerSectionSample,
    FirfFixed,
    FirfPerTapSample,
    FirFixed,
    FirPerTapSample,
    PeakBlock,
    GuardFixed,
    GuardPerWord,
    MixSumBlock,
    MixL1Block,
    MixL2Block,
    MixNosourceBlock,
    DelayBlock,
    DelayWrapBlock,
    VecvaddfBlock,
    IiraQueueFixed,
    FiraQueueFixed,
    FiraQueuePerChannel,
    TxFixed,
    TxPerSampleChannel,
    ClipFixed,
    FiraTaskFixed,
    FiraPartFixed,
    FiraPerIterationBlock,
    FiraPerTapSample,
    IiraTaskFixed,
    IiraChannelFixed,
    IiraPerBiquadSample,
    IiraOutDmaL1Block,
    IiraOutDmaFiraBlock,
    FiraCoreContention,
};

// The row names, which overrides and the report use: keep them as they are.
inline constexpr std::array<base::EnumText<Cost>, 35> cost_names = {{
    {Cost::BlockFixed, "block_fixed"},
    {Cost::PcmToFloatBlock, "pcm_to_float_block"},
    {Cost::PremulBlock, "premul_block"},
    {Cost::BiquadCoreFixed, "biquad_core_fixed"},
    {Cost::BiquadCorePerSectionSample, "biquad_core_per_section_sample"},
    {Cost::FirfFixed, "firf_fixed"},
    {Cost::FirfPerTapSample, "firf_per_tap_sample"},
    {Cost::FirFixed, "fir_fixed"},
    {Cost::FirPerTapSample, "fir_per_tap_sample"},
    {Cost::PeakBlock, "peak_block"},
    {Cost::GuardFixed, "guard_fixed"},
    {Cost::GuardPerWord, "guard_per_word"},
    {Cost::MixSumBlock, "mix_sum_block"},
    {Cost::MixL1Block, "mix_l1_block"},
    {Cost::MixL2Block, "mix_l2_block"},
    {Cost::MixNosourceBlock, "mix_nosource_block"},
    {Cost::DelayBlock, "delay_block"},
    {Cost::DelayWrapBlock, "delay_wrap_block"},
    {Cost::VecvaddfBlock, "vecvaddf_block"},
    {Cost::IiraQueueFixed, "iira_queue_fixed"},
    {Cost::FiraQueueFixed, "fira_queue_fixed"},
    {Cost::FiraQueuePerChannel, "fira_queue_per_channel"},
    {Cost::TxFixed, "tx_fixed"},
    {Cost::TxPerSampleChannel, "tx_per_sample_channel"},
    {Cost::ClipFixed, "clip_fixed"},
    {Cost::FiraTaskFixed, "fira_task_fixed"},
    {Cost::FiraPartFixed, "fira_part_fixed"},
    {Cost::FiraPerIterationBlock, "fira_per_iteration_block"},
    {Cost::FiraPerTapSample, "fira_per_tap_sample"},
    {Cost::IiraTaskFixed, "iira_task_fixed"},
    {Cost::IiraChannelFixed, "iira_channel_fixed"},
    {Cost::IiraPerBiquadSample, "iira_per_biquad_sample"},
    {Cost::IiraOutDmaL1Block, "iira_out_dma_l1_block"},
    {Cost::IiraOutDmaFiraBlock, "iira_out_dma_fira_block"},
    {Cost::FiraCoreContention, "fira_core_contention"},
}};
inline constexpr std::size_t cost_count = cost_names.size();
static_assert(base::tabled_in_order(cost_names, Cost::FiraCoreContention));

[[nodiscard]] constexpr std::string_view to_string(Cost cost) {
    return base::text_in(cost_names, cost);
}

// One table row: cycles per 512-sample block, or per unit of work as the name says.
struct Coefficient {
    std::string name;
    double cycles = 0.0;
    Provenance provenance = Provenance::Bench;
};

struct Calibration {
    // Safety margin per engine ("core", "fira", "iira"), as a fraction.
    std::vector<std::pair<std::string, double>> margins;
    // Constants that replace table rows of the same name.
    std::vector<std::pair<std::string, double>> overrides;
    std::vector<Coefficient> table;
    std::uint64_t clock_hz = 1'000'000'000;
    // The margin of an engine that has no entry in `margins`.
    double default_margin = 0.0;

    // The constant of that exact name, overrides first. A name in neither
    // list is a drift between the estimator and the tables and stops the
    // program.
    [[nodiscard]] double constant(std::string_view name) const;
    [[nodiscard]] double constant(Cost cost) const { return constant(to_string(cost)); }

    // The margin of the engine of that exact name, else `default_margin`.
    [[nodiscard]] double margin(std::string_view engine) const;

    // The names of rows not measured directly on the bench, in table order,
    // leaving out the four whose estimate the report does not flag.
    [[nodiscard]] std::vector<std::string> non_bench_constants() const;
};

// The built-in calibration of firmware before 1.7, and of current firmware.
[[nodiscard]] Calibration older_firmware_calibration();
[[nodiscard]] Calibration current_firmware_calibration();

// The older table for a Kestavo-8 below firmware 1.7 (major 0, or 1 with
// minor below 7); the current one for every other unit, every Kestavo-4 included.
[[nodiscard]] Calibration calibration_for(dsp_protocol::Model model,
                                          dsp_protocol::FwVersion version);

} // namespace sharc_cycles
