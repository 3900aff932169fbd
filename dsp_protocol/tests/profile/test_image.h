// Profile images written byte by byte at literal offsets, independent of the
// builder, for the parser and round-trip tests.
#pragma once

#include "base/bytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace dsp_protocol::test {

inline constexpr std::size_t image_size = 0x37C00;
inline constexpr std::size_t band_area = 0x34100;
inline constexpr std::size_t input_fir_area = 0x100;
inline constexpr std::size_t output_fir_area = 0x10100;
inline constexpr std::size_t input_section_area = 0x35700;
inline constexpr std::size_t output_section_area = 0x35C00;

// A zeroed image with the given version byte whose channel headers hold what
// a default profile holds: input flags 0x10, output flags carrying the own
// index in bits 5-7 and FIR byte 0x02, for `outputs` outputs.
class TestImage {
public:
    explicit TestImage(std::uint8_t version = 1, std::size_t outputs = 8) : bytes(image_size, 0) {
        bytes[0] = version;
        for (std::size_t i = 0; i < 2; ++i)
            u8(20 + 22 * i + 5, 0x10);
        for (std::size_t i = 0; i < outputs; ++i) {
            u8(output(i) + 7, static_cast<std::uint8_t>(i << 5));
            u8(output(i) + 20, 0x02);
        }
    }

    static constexpr std::size_t input(std::size_t i) { return 20 + 22 * i; }
    static constexpr std::size_t output(std::size_t i) { return 64 + 24 * i; }
    static constexpr std::size_t band(std::size_t i) { return band_area + 16 * i; }

    TestImage& u8(std::size_t at, std::uint8_t v) {
        bytes.at(at) = v;
        return *this;
    }
    TestImage& u16(std::size_t at, std::uint16_t v) {
        u8(at, static_cast<std::uint8_t>(v));
        return u8(at + 1, static_cast<std::uint8_t>(v >> 8));
    }
    TestImage& i16(std::size_t at, std::int16_t v) {
        return u16(at, static_cast<std::uint16_t>(v));
    }
    TestImage& u24(std::size_t at, std::uint32_t v) {
        u16(at, static_cast<std::uint16_t>(v));
        return u8(at + 2, static_cast<std::uint8_t>(v >> 16));
    }
    TestImage& u32(std::size_t at, std::uint32_t v) {
        u16(at, static_cast<std::uint16_t>(v));
        return u16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    TestImage& f32(std::size_t at, float v) { return u32(at, std::bit_cast<std::uint32_t>(v)); }
    TestImage& text(std::size_t at, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i)
            u8(at + i, static_cast<std::uint8_t>(s[i]));
        return *this;
    }

    // Channel header counts.
    TestImage& input_counts(std::size_t i, std::uint16_t taps, std::uint8_t bands) {
        return u16(input(i), taps).u8(input(i) + 2, bands);
    }
    TestImage& output_counts(std::size_t i, std::uint16_t taps, std::uint8_t bands) {
        return u16(output(i), taps).u8(output(i) + 2, bands);
    }

    // A Peak band header: control byte, frequency, gain, Q.
    TestImage& peak(std::size_t index, std::uint8_t control, std::uint32_t frequency,
                    std::int16_t gain, std::uint16_t q) {
        return u8(band(index), control)
            .u24(band(index) + 1, frequency)
            .i16(band(index) + 4, gain)
            .u16(band(index) + 6, q);
    }
    // A crossover band header: control, shape, frequency, slope, parameter.
    TestImage& crossover(std::size_t index, std::uint8_t control, std::uint8_t shape,
                         std::uint32_t frequency, std::uint8_t slope, std::uint32_t parameter) {
        return u8(band(index), control)
            .u8(band(index) + 1, shape)
            .u24(band(index) + 2, frequency)
            .u8(band(index) + 5, slope)
            .u32(band(index) + 6, parameter);
    }

    TestImage& input_words(std::size_t index, std::initializer_list<float> words) {
        std::size_t k = 0;
        for (float w : words)
            f32(input_section_area + 20 * index + 4 * k++, w);
        return *this;
    }
    TestImage& output_words(std::size_t index, std::initializer_list<float> words) {
        std::size_t k = 0;
        for (float w : words)
            f32(output_section_area + 28 * index + 4 * k++, w);
        return *this;
    }

    base::Bytes bytes;
};

} // namespace dsp_protocol::test
