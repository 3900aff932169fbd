// The "Signal generator" page: the unit's generator state as the signal
// generator dialog last read it, raw codes beside their meaning.
#pragma once

#include "gui/screen/telemetry/telemetry_rows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

inline constexpr std::string_view no_generator_state_text =
    "No signal generator state has been read yet. Open Debug > Signal Generator to request it; "
    "this window issues no requests of its own.";

// The unit's generator state reply, as kept with the unit.
struct SignalGeneratorState {
    bool armed = false;
    bool enabled = false;
    bool host_streaming = false;
    std::uint8_t rate = 0;
    std::uint8_t frequency_mode = 0;
    std::uint8_t fft_length = 0;
    std::uint8_t channels = 0;
    std::uint8_t waveform = 0;
    // Linear, in units of 2^-30 of full scale.
    std::uint32_t amplitude = 0;
    // Hz.
    std::uint32_t actual_rate = 0;
    // Millihertz.
    std::uint32_t actual_frequency = 0;
    friend bool operator==(const SignalGeneratorState&, const SignalGeneratorState&) = default;
};

// "-6.0 dBFS" for 1 <= amplitude <= 2^30, else "unrecognised".
[[nodiscard]] std::string amplitude_text(std::uint32_t amplitude);

struct SignalGeneratorPage {
    // "Armed", "Enabled", "Host streaming".
    std::vector<TelemetryRow> state_rows;
    // The raw codes with their meaning, the actual rate and frequency.
    std::vector<TelemetryRow> raw_rows;
    friend bool operator==(const SignalGeneratorPage&, const SignalGeneratorPage&) = default;
};

// Section "Signal Generator"; without a state the page is `no_generator_state_text`.
[[nodiscard]] SignalGeneratorPage signal_generator_page(const SignalGeneratorState& state);

} // namespace merovane::screen::telemetry
