// The "DSP health" page: the SHARC's block counter, cycles against the
// block budget, chip temperature, and its fault counters with their change
// since the window started watching the unit.
#pragma once

#include "dsp_protocol/telemetry.h"
#include "gui/screen/telemetry/fault_counter_baseline.h"
#include "gui/screen/telemetry/telemetry_rows.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

inline constexpr std::string_view no_decoded_telemetry_text =
    "No decoded telemetry to show; see the Wire tab for why the frame is missing.";
inline constexpr std::string_view fault_counters_note =
    "Cumulative since the DSP booted and free to wrap at 255, so it is the change that matters, "
    "not the value. Deltas are measured from when this window opened.";

// Cycles one 512-sample block may take at the 1 GHz core clock.
[[nodiscard]] std::uint32_t telemetry_block_budget(bool rate_192k);

// The value text of counter `index` (0..7 the ADSP counters, 8 the S/PDIF
// lock losses) now at `value`, against the baseline.
[[nodiscard]] TelemetryText fault_counter_value(std::size_t index, std::uint8_t value,
                                                const FaultCounterBaseline& baseline);

struct DspHealthPage {
    // "Cycle counters": block number, sampling rate, total, FIR and IIR cycles.
    std::vector<TelemetryRow> cycle_rows;
    // "Temperature": the chip temperature.
    std::vector<TelemetryRow> temperature_rows;
    // "Fault counters", under `fault_counters_note`: each value is the count
    // text over its muted description; nine rows when the frame carries the
    // lock-loss counter, else eight.
    std::vector<TelemetryRow> fault_rows;
    friend bool operator==(const DspHealthPage&, const DspHealthPage&) = default;
};

// Only for a decoded frame; without one the page is `no_decoded_telemetry_text`.
[[nodiscard]] DspHealthPage dsp_health_page(const dsp_protocol::ADSPData& adsp,
                                            const FaultCounterBaseline& baseline);

} // namespace merovane::screen::telemetry
