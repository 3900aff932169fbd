// Hand-built telemetry poll responses of 93, 103 and 104 bytes for the
// page tests: each field written at its offset in the response.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/telemetry.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

namespace merovane::screen::telemetry::testing {

// The defaults give a frame that decodes, so a test sets just the fields it looks at.
struct FrameFields {
    std::uint8_t active_profile = 2;
    // With a wrong magic the settings are still read, but the ADSP part is not decoded.
    std::array<std::uint8_t, 2> magic = {0xC1, 0xAF};
    std::uint32_t block_number = 77;
    std::uint32_t total_cycles = 1'000'000;
    std::uint32_t fir_cycles = 200'000;
    std::uint32_t iir_cycles = 300'000;
    std::uint8_t clip_flags = 0;
    std::array<float, 8> output_peaks{};
    std::array<float, 2> input_peaks{};
    std::uint8_t receiver = 0; // byte 77
    std::array<std::uint8_t, 5> channel_status = {0x04, 0, 0, 0, 0};
    std::int16_t temperature_raw = 40 * 128;
    std::array<std::uint8_t, 8> counters{};
    // Written only into a 104-byte response, at byte 93; other lengths have no place for it.
    std::uint8_t lock_losses = 0;
    std::uint32_t uart_accepted = 0;
    std::uint32_t uart_rejected = 0;
    std::array<std::uint8_t, 2> uart_last_rejected{};
};

// Low byte first: 96,000 is 0x00017700 and is stored as 00 77 01 00. The caller must leave four
// bytes of room from at.
inline void put_u32(base::Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A response of `length` bytes (at least 20); fields past the end are cut.
inline base::Bytes make_frame(std::size_t length, const FrameFields& f = {}) {
    // At least 114 bytes are allocated whatever the length, because the unchecked writes below
    // reach up to byte 103. The resize at the end cuts the frame to size, and bytes past the known
    // fields stay zero.
    base::Bytes b(std::max<std::size_t>(length, 104) + 10, 0);
    const std::array<std::uint8_t, 10> settings = {0, 7, f.active_profile, 2, 0, 6, 1, 4, 0, 0};
    std::copy(settings.begin(), settings.end(), b.begin());
    put_u32(b, 10, 96'000);
    put_u32(b, 14, 24);
    b[18] = f.magic[0];
    b[19] = f.magic[1];
    put_u32(b, 20, f.block_number);
    put_u32(b, 24, f.total_cycles);
    put_u32(b, 28, f.fir_cycles);
    put_u32(b, 32, f.iir_cycles);
    b[36] = f.clip_flags;
    // Floats are written as their raw bit pattern: eight output peaks fill 37..69 and two input
    // peaks 69..77.
    for (std::size_t i = 0; i < 8; ++i)
        put_u32(b, 37 + 4 * i, std::bit_cast<std::uint32_t>(f.output_peaks[i]));
    for (std::size_t i = 0; i < 2; ++i)
        put_u32(b, 69 + 4 * i, std::bit_cast<std::uint32_t>(f.input_peaks[i]));
    b[77] = f.receiver;
    std::copy(f.channel_status.begin(), f.channel_status.end(), b.begin() + 78);
    // The unsigned type keeps the bits of a negative value and makes the shift bring in zeros. The
    // default 40 * 128 = 5120 = 0x1400 is stored as 00 14.
    const auto t = static_cast<std::uint16_t>(f.temperature_raw);
    b[83] = static_cast<std::uint8_t>(t);
    b[84] = static_cast<std::uint8_t>(t >> 8);
    std::copy(f.counters.begin(), f.counters.end(), b.begin() + 85);
    // A 104-byte response has one extra byte at 93, which moves the UART block to 94. Other
    // lengths, 103 and 110 alike, keep it at 93.
    const std::size_t uart_at = length == 104 ? 94 : 93;
    if (length == 104)
        b[93] = f.lock_losses;
    put_u32(b, uart_at, f.uart_accepted);
    put_u32(b, uart_at + 4, f.uart_rejected);
    b[uart_at + 8] = f.uart_last_rejected[0];
    b[uart_at + 9] = f.uart_last_rejected[1];
    b.resize(length);
    return b;
}

// The decoded ADSP part of a frame that must decode.
inline dsp_protocol::ADSPData decoded_adsp(std::size_t length, const FrameFields& f = {}) {
    auto frame = dsp_protocol::parse_dsp_poll_data(make_frame(length, f));
    // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void. The
    // failure is recorded and the caller gets empty data.
    EXPECT_TRUE(frame.has_value());
    if (!frame)
        return {};
    EXPECT_TRUE(frame.value().data.adsp.has_value());
    return frame.value().data.adsp.value_or(dsp_protocol::ADSPData{});
}

} // namespace merovane::screen::telemetry::testing
