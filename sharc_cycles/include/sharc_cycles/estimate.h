// The load estimator: the cycles the unit's firmware spends per 512-sample
// block on a profile's workload, on each of its three engines (the SHARC core,
// the IIR accelerator and the FIR accelerator), and the firmware's fixed
// limits checked beside. Pure; counts saturate instead of wrapping.
#pragma once

#include "base/enum_text.h"
#include "base/result.h"
#include "dsp_protocol/workload.h"
#include "sharc_cycles/calibration.h"
#include "sharc_cycles/verdict.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sharc_cycles {

inline constexpr std::uint64_t block_samples = 512;

// One priced piece of work.
struct Stage {
    std::string label;
    std::string detail;
    // Cycles per 512-sample block.
    double cycles = 0.0;
    friend bool operator==(const Stage&, const Stage&) = default;
};

struct Engine {
    // "core", "fira" or "iira".
    std::string name;
    std::vector<Stage> stages;

    // The stages' cycles summed with compensated (Neumaier) summation; 0 for none.
    [[nodiscard]] double total() const;
};

// Appends `stage` unless its cycles are exactly 0 (a NaN is appended).
void push_stage(Engine& engine, Stage stage);

// One fixed firmware limit; exceeded when used > limit.
struct LimitCheck {
    std::string label;
    // The firmware constant the limit comes from.
    std::string source;
    std::string unit;
    std::uint64_t used = 0;
    std::uint64_t limit = 0;
    [[nodiscard]] bool exceeded() const { return used > limit; }
    friend bool operator==(const LimitCheck&, const LimitCheck&) = default;
};

// Where an output's mixed signal goes.
enum class Route : std::uint8_t { IiraInputBuff, FiraInputBuff, IiraOutputBuff, TxStaging };
// The firmware's buffer names, as the stage labels show them.
inline constexpr std::array<base::EnumText<Route>, 4> route_texts = {{
    {Route::IiraInputBuff, "iira_input_buff"},
    {Route::FiraInputBuff, "fira_input_buff"},
    {Route::IiraOutputBuff, "iira_output_buff"},
    {Route::TxStaging, "tx_staging"},
}};
static_assert(base::tabled_in_order(route_texts, Route::TxStaging));
[[nodiscard]] constexpr std::string_view to_string(Route route) {
    return base::text_in(route_texts, route);
}

struct ChannelSummary {
    std::size_t index = 0;
    // The taps when the channel counts as enabled, else 0.
    std::uint64_t active_taps = 0;
    // Capped at 65,535.
    std::uint64_t taps = 0;
    // Sections of the enabled bands (of every band when disabled ones cost).
    std::uint64_t active_sections = 0;
    std::uint64_t sections = 0;
    // Capped at 255.
    std::uint64_t bands = 0;
    std::uint8_t flag_bit0 = 0;
    std::uint8_t flag_bit1 = 0;
    bool enabled = false;
};

struct InputSummary : ChannelSummary {};

struct OutputSummary : ChannelSummary {
    // The FIR accelerator partials: 4,096 taps each, the last one the rest.
    std::vector<std::uint64_t> partials;
    std::uint64_t delay_samples = 0;
    std::uint64_t delay_need = 0;
    std::uint64_t fira_history = 0;
    bool has_source = false;
    bool uses_iira = false;
    bool uses_fira = false;
    Route route = Route::TxStaging;
};

// What the estimate found; judged by `verdict` and shown row by row.
struct LoadReport {
    std::string profile_name;
    std::vector<InputSummary> inputs;
    std::vector<OutputSummary> outputs;
    // Outputs whose biquads run on the IIR accelerator (0 with S/PDIF output).
    std::uint64_t iira_outputs = 0;
    // FIR accelerator partials over all outputs (0 with S/PDIF output).
    std::uint64_t fira_partials = 0;
    std::uint32_t sample_rate = 0;
    std::uint8_t spdif_output = 0;
    std::uint8_t unit_flag = 0;
    Engine core;
    Engine fira;
    Engine iira;
    double core_margin = 0.0;
    double iira_margin = 0.0;
    double fira_margin = 0.0;
    double max_margin = 0.0;
    double headroom_threshold = 1.0;
    std::uint64_t clock_hz = 0;
    std::vector<LimitCheck> limits;
    std::vector<std::string> non_bench_constants;

    // clock_hz × 512 / rate, in integer arithmetic (≥ 1: `estimate` refuses
    // workloads where it would be 0 or divide by zero).
    [[nodiscard]] std::uint64_t block_budget() const;
    // The largest engine total with its margin; a NaN never wins.
    [[nodiscard]] double worst_case_cycles() const;
    // The largest engine total without margins; a NaN never wins.
    [[nodiscard]] double worst_nominal_cycles() const;
    // The limits with used > limit, in list order.
    [[nodiscard]] std::vector<LimitCheck> exceeded_limits() const;
    // ExceedsLimit when any limit is exceeded; else by the worst case against
    // the block budget: OverBudget above it, LittleHeadroom above the
    // headroom threshold, Fits otherwise (a NaN ratio fits).
    [[nodiscard]] Verdict verdict() const;
};

// Why a workload cannot be estimated: nothing would give a block budget.
enum class EstimateError : std::uint8_t { ZeroSampleRate, ZeroBlockBudget };
inline constexpr std::array<base::EnumText<EstimateError>, 2> estimate_error_texts = {{
    {EstimateError::ZeroSampleRate,
     "the workload's sample rate is 0 Hz, so a block has no cycle budget"},
    {EstimateError::ZeroBlockBudget,
     "the calibration's clock gives a block no cycles at this sample rate"},
}};
static_assert(base::tabled_in_order(estimate_error_texts, EstimateError::ZeroBlockBudget));
[[nodiscard]] constexpr std::string_view to_string(EstimateError error) {
    return base::text_in(estimate_error_texts, error);
}

// Prices `workload` with `calibration`. With `nominal` every margin is 0.
// Refuses a sample rate of 0 and a calibration whose clock leaves a block no
// cycles, rather than dividing by zero.
[[nodiscard]] base::Result<LoadReport, EstimateError>
estimate(const dsp_protocol::Workload& workload, const Calibration& calibration, bool nominal,
         double headroom_threshold);

} // namespace sharc_cycles
