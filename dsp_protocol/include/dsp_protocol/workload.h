// The workload of a profile: what it asks of the unit's processors, in the
// form the DSP load estimator prices. `build_workload` summarises a profile;
// it reads the profile and never fails.
#pragma once

#include "dsp_protocol/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dsp_protocol {

struct DeviceProfile;

// One EQ band or crossover: its enabled flag and how many second-order
// sections it runs.
struct WorkloadBand {
    std::uint8_t enabled = 1;
    std::uint8_t sections = 1;
    friend bool operator==(const WorkloadBand&, const WorkloadBand&) = default;
};

struct WorkloadInput {
    std::vector<WorkloadBand> bands;
    std::uint64_t taps = 0;
    float gain_db = 0.0F;
    std::uint8_t fir_enabled = 1;
    std::uint8_t flag_bit0 = 0;
    std::uint8_t flag_bit1 = 0;
    friend bool operator==(const WorkloadInput&, const WorkloadInput&) = default;
};

struct WorkloadOutput {
    // The EQ bands in order, then the low-pass and the high-pass crossover
    // when present.
    std::vector<WorkloadBand> bands;
    std::uint64_t taps = 0;
    // The channel's delay × 10.
    std::uint32_t delay = 0;
    float gain_db = 0.0F;
    std::uint8_t fir_enabled = 1;
    std::uint8_t flag_bit0 = 0;
    std::uint8_t flag_bit1 = 0;
    // 1 left, 2 right, 3 left + right, 0 no source.
    std::uint8_t source_mask = 0;
    friend bool operator==(const WorkloadOutput&, const WorkloadOutput&) = default;
};

// Owned by the caller; read by the estimator.
struct Workload {
    // The name's bytes before the first zero, as text.
    std::string profile_name;
    std::vector<WorkloadInput> inputs;
    std::vector<WorkloadOutput> outputs;
    // From the model (8 or 4), not from the list.
    std::uint64_t output_channels = 0;
    // 96,000 or 192,000 Hz.
    std::uint32_t sample_rate = 96'000;
    // 0 analogue, 1 S/PDIF (the processing chain is bypassed).
    std::uint8_t audio_output = 0;
    // Passed through for the estimator: 1 = disabled channels and bands cost nothing.
    std::uint8_t unit_flag = 0;
    friend bool operator==(const Workload&, const Workload&) = default;
};

// The workload of `profile` on a unit of `model`; `unit_flag` is carried unchanged.
[[nodiscard]] Workload build_workload(const DeviceProfile& profile, Model model,
                                      std::uint8_t unit_flag);

} // namespace dsp_protocol
