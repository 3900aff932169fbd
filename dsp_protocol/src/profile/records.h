// The record forms the profile image parser and builder share: band type
// codes, band control bytes, stored section words and parameter ranges.
#pragma once

#include "dsp/section.h"
#include "dsp_protocol/profile/device_profile.h"

#include <array>
#include <bit>
#include <cstdint>

namespace dsp_protocol::records {

enum class BandType : std::uint8_t {
    Peak = 0,
    Notch = 1,
    HighShelf = 2,
    LowShelf = 3,
    AllPass = 4,
    LowPassCrossover = 5,
    HighPassCrossover = 6,
    Custom = 7,
    HighShelfRbj = 8,
    LowShelfRbj = 9,
    AllPassQ = 10,
    LinkwitzTransform = 11,
    HighShelfQ = 12,
    LowShelfQ = 13,
};
inline constexpr std::uint8_t highest_band_type = 13;

// All-pass form byte: any value but 1 reads as the first-order form.
inline constexpr std::uint8_t all_pass_second_order_form = 1;

// Largest section count a band control byte holds.
[[nodiscard]] constexpr std::size_t max_band_sections(FormatVersion version) {
    return version == FormatVersion::V2 ? 7 : 15;
}

struct BandControl {
    std::uint8_t type_code = 0;
    std::uint8_t section_count = 0;
    bool enabled = true;
};

[[nodiscard]] constexpr BandControl decode_band_control(std::uint8_t byte, FormatVersion version) {
    if (version == FormatVersion::V2)
        return {static_cast<std::uint8_t>(byte & 0x0F),
                static_cast<std::uint8_t>((byte >> 4) & 0x07), (byte & 0x80) != 0};
    return {static_cast<std::uint8_t>(byte & 0x0F), static_cast<std::uint8_t>(byte >> 4), true};
}

// `count` must be at most max_band_sections(version).
[[nodiscard]] constexpr std::uint8_t encode_band_control(BandType type, std::size_t count,
                                                         bool enabled, FormatVersion version) {
    auto byte = static_cast<unsigned>(count << 4) | static_cast<unsigned>(type);
    if (version == FormatVersion::V2 && enabled)
        byte |= 0x80;
    return static_cast<std::uint8_t>(byte);
}

// Parameter ranges of band and channel fields.
inline constexpr std::uint32_t min_frequency = 100;
inline constexpr std::uint32_t max_frequency = 400000;
inline constexpr std::int16_t min_gain = -1200;
inline constexpr std::int16_t max_gain = 300;
inline constexpr std::uint16_t min_q = 100;
inline constexpr std::uint16_t max_q = 50000;
inline constexpr std::uint8_t max_slope = 7;
inline constexpr std::uint8_t max_lr_slope = 3;
inline constexpr std::uint8_t max_crossover_shape = 4;
inline constexpr std::uint8_t max_bessel_normalisation = 1;
inline constexpr std::uint32_t min_cheby_ripple = 1;
inline constexpr std::uint32_t max_cheby_ripple = 500;
inline constexpr std::uint32_t min_cheby_attenuation = 200;
inline constexpr std::uint32_t max_cheby_attenuation = 1200;

[[nodiscard]] constexpr bool frequency_valid(std::uint32_t f) {
    return f >= min_frequency && f <= max_frequency;
}
[[nodiscard]] constexpr bool gain_valid(std::int16_t g) {
    return g >= min_gain && g <= max_gain;
}
[[nodiscard]] constexpr bool q_valid(std::uint16_t q) {
    return q >= min_q && q <= max_q;
}

// The five stored words of one section, in their stored order.
using StoredWords = std::array<float, 5>;

// Input form: b0, b1, b2, -a1, -a2. Output form: b0, b1, -a1, b2, -a2 (then
// two zero words). The unit keeps the feedback coefficients negated.
[[nodiscard]] StoredWords input_words(const dsp::SectionF32& s);
[[nodiscard]] StoredWords output_words(const dsp::SectionF32& s);
// The words must be finite.
[[nodiscard]] dsp::SectionF32 section_from_input_words(const StoredWords& w);
[[nodiscard]] dsp::SectionF32 section_from_output_words(const StoredWords& w);

// False for infinite or NaN: every exponent bit set.
[[nodiscard]] inline bool is_finite_f32(float value) {
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) != 0x7F800000u;
}

} // namespace dsp_protocol::records
