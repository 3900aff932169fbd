// SampleRate: the two processing rates of the unit and their values in Hz.
#pragma once

#include <cstdint>
#include <string_view>

namespace dsp {

// The unit's processing rate. The enumerator values are the profile's
// sampling-rate bit (0 = 96 kHz, 1 = 192 kHz).
enum class SampleRate : std::uint8_t {
    Sr96 = 0,  // "Sr96"
    Sr192 = 1, // "Sr192"
};

// The rate in Hz as the designers use it: 96000.0 or 192000.0.
[[nodiscard]] constexpr double sample_rate_hz(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 192000.0 : 96000.0;
}

// The rate in whole samples per second: 96,000 or 192,000.
[[nodiscard]] constexpr std::uint32_t sample_rate_samples(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 192000u : 96000u;
}

// The debug text: "Sr96" or "Sr192".
[[nodiscard]] constexpr std::string_view sample_rate_name(SampleRate rate) {
    return rate == SampleRate::Sr192 ? "Sr192" : "Sr96";
}

} // namespace dsp
