/*
 * Checks that calibration data parses from exactly 68 or 100 bytes and that each field comes from
 * its own offset. The record builder derives its 16-bit values from their positions, and the tests
 * recompute those values to compare them with the parsed fields.
 */
#include "dsp_protocol/calibration_data.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `width` bytes of `v`, lowest first; the buffer must already reach at + width.
void put_le(Bytes& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Every field holds a value derived from its own offset, so a field read
// from the wrong place shows.
Bytes numbered_record(std::size_t length) {
    Bytes b(length, 0);
    put_le(b, 0, 0xA1B2C3D4, 4);
    // These 32 values fill bytes 4 to 67. The one at offset 20 is 0x8014, and the set top bit
    // makes signed fields negative.
    for (std::size_t i = 0; i < 32; ++i)
        put_le(b, 4 + 2 * i, static_cast<std::uint32_t>(0x8000 + 4 + 2 * i), 2);
    // The long form adds eight floats in bytes 68 to 99. Multiples of 0.25 are exact in binary, so
    // they can be compared for equality.
    if (length == 100)
        for (std::size_t i = 0; i < 8; ++i)
            put_le(b, 68 + 4 * i, std::bit_cast<std::uint32_t>(0.25f * float(i + 1)), 4);
    return b;
}

TEST(CalibrationData, RefusesEveryLengthButTheTwoForms) {
    // The list includes the lengths one below and one above each accepted form.
    for (std::size_t n : {0U, 1U, 4U, 67U, 69U, 99U, 101U, 200U}) {
        auto r = parse_calibration_data(Bytes(n, 0xAB));
        ASSERT_FALSE(r) << n;
        EXPECT_EQ(r.error(), CalibrationDataLength{n});
        EXPECT_EQ(r.error().to_string(),
                  "CalibrationData expects 68 or 100 bytes of data to parse, got " +
                      std::to_string(n));
    }
}

TEST(CalibrationData, DecodesEachFieldFromItsOffsetInBothForms) {
    for (std::size_t n : {68U, 100U}) {
        auto r = parse_calibration_data(numbered_record(n));
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r->header, 0xA1B2C3D4u);
        // The 16-bit values form four runs of eight, starting at offsets 4, 20, 36 and 52.
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(r->h2[i], 0x8000 + 4 + 2 * i);
            EXPECT_EQ(r->h3[i], 0x8000 + 20 + 2 * i);
            // THD+N is signed: 0x8024 reads as a negative tenth of a dB.
            EXPECT_EQ(r->thd_n[i], static_cast<std::int16_t>(0x8000 + 36 + 2 * i));
            EXPECT_LT(r->thd_n[i], 0);
            EXPECT_EQ(r->dnr[i], 0x8000 + 52 + 2 * i);
        }
        ASSERT_EQ(r->full_scale.has_value(), n == 100);
        if (r->full_scale) {
            for (std::size_t i = 0; i < 8; ++i)
                EXPECT_EQ((*r->full_scale)[i], 0.25f * float(i + 1));
        }
    }
}

} // namespace
} // namespace dsp_protocol
