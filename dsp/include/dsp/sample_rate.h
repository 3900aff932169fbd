// SampleRate: the two processing rates of the unit and their values in Hz.
#pragma once

#include "base/enum_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace dsp {

// The unit's processing rate. The enumerator values are the profile's
// sampling-rate bit (0 = 96 kHz, 1 = 192 kHz).
enum class SampleRate : std::uint8_t { Sr96 = 0, Sr192 = 1 };
// The debug texts.
inline constexpr std::array<base::EnumText<SampleRate>, 2> sample_rate_texts = {{
    {SampleRate::Sr96, "Sr96"},
    {SampleRate::Sr192, "Sr192"},
}};
static_assert(base::tabled_in_order(sample_rate_texts, SampleRate::Sr192));
[[nodiscard]] constexpr std::string_view to_string(SampleRate rate) {
    return base::text_in(sample_rate_texts, rate);
}

// The rate in Hz as the designers use it: 96000.0 or 192000.0.
[[nodiscard]] constexpr double sample_rate_hz(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 192000.0 : 96000.0;
}

// The rate in whole samples per second: 96,000 or 192,000.
[[nodiscard]] constexpr std::uint32_t sample_rate_samples(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 192000u : 96000u;
}

} // namespace dsp
