// The gate before a profile is persisted or written: refuses a profile whose
// nominal load would overrun the SHARC's block budget.
#pragma once

#include "dsp/sample_rate.h"
#include "dsp_protocol/types.h"
#include "dsp_protocol/workload.h"
#include "sharc_cycles/calibration.h"
#include "sharc_cycles/estimate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dsp_protocol {
struct DeviceProfile;
}

namespace sharc_cycles {

// A profile that does not fit: the busiest engine, its nominal cycles per
// block, the block budget and the profile's rate.
struct LoadOverrun {
    // "core", "iira" or "fira".
    std::string engine;
    double cycles = 0.0;
    std::uint64_t budget = 0;
    dsp::SampleRate rate = dsp::SampleRate::Sr96;
    friend bool operator==(const LoadOverrun&, const LoadOverrun&) = default;
};

// The overrun of `workload` priced nominally (no margins, no limits) with
// `calibration`, or none when the busiest engine fits its block budget (a tie
// with the budget fits). Of engines with equal totals the earlier of core,
// iira, fira is named. A workload that cannot be priced (sample rate 0, or a
// clock that leaves no cycles) is refused: there is no budget to judge by.
[[nodiscard]] base::Result<std::optional<LoadOverrun>, EstimateError>
check_workload_load(const dsp_protocol::Workload& workload, const Calibration& calibration,
                    dsp::SampleRate rate);

// The same check for a profile on a unit: builds its workload and takes the
// calibration for the unit's model and firmware version. A profile's rate is
// 96 or 192 kHz and the built-in clock is 1 GHz, so this is always priced.
[[nodiscard]] std::optional<LoadOverrun>
check_dsp_load(const dsp_protocol::DeviceProfile& profile, dsp_protocol::Model model,
               std::uint8_t firmware_major, std::uint8_t firmware_minor, std::uint8_t unit_flag);

} // namespace sharc_cycles
