/*
 * Pins how the ten-byte settings block decodes. A block of accepted values is built, single bytes
 * are overwritten, and the parsed fields or the exact error text are compared. The length is
 * checked first, then the ranged bytes, where the cases tried here report the fault at the lowest
 * offset. The last test puts lone bytes through check_settings_byte and expects the same limits
 * and texts as the block parser gives.
 */
#include "dsp_protocol/global_settings.h"

#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// muted, volume, profile, source, volume mode, brightness, timeout, fsv, restart, standby
Bytes valid_block() {
    // The ranged bytes, offsets 2 to 9, hold accepted values, so a test that overwrites one of
    // them can pin the outcome on that byte alone.
    return {1, 0x40, 2, 1, 1, 9, 3, 10, 1, 0};
}

TEST(GlobalSettings, DecodesEveryField) {
    auto r = parse_global_settings(valid_block());
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->muted);
    EXPECT_EQ(r->volume, 0x40);
    EXPECT_EQ(r->active_profile.value(), 2);
    EXPECT_EQ(r->audio_source, 1);
    EXPECT_EQ(r->volume_mode, 1);
    EXPECT_EQ(r->display_brightness, 9);
    EXPECT_EQ(r->display_timeout, 3);
    EXPECT_EQ(r->full_scale_voltage, 10);
    EXPECT_TRUE(r->restart_required);
    EXPECT_FALSE(r->in_standby);
}

TEST(GlobalSettings, MutedOnlyForOneAndBytesZeroAndOneNeverRefused) {
    // Byte 0 is not a nonzero-means-true flag: 2 and 255 decode as not muted. Bytes 8 and 9
    // differ, since a 2 there is an error.
    for (std::uint8_t m : {0, 2, 255}) {
        Bytes b = valid_block();
        b[0] = m;
        b[1] = 255;
        auto r = parse_global_settings(b);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->muted);
        EXPECT_EQ(r->volume, 255);
    }
}

TEST(GlobalSettings, LengthIsCheckedFirst) {
    for (std::size_t n : {0U, 9U, 11U}) {
        // 0xFF would also fail the range checks, so the length text for 9 and 11 bytes shows that
        // no content was judged first.
        Bytes b(n, 0xFF);
        auto r = parse_global_settings(b);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "GlobalSettings expects 10 bytes of data to parse");
    }
}

TEST(GlobalSettings, EachRangeWithItsText) {
    struct Case {
        std::size_t offset;
        std::uint8_t value;
        const char* error; // nullptr: accepted
    };
    // The brightness values accepted in this file (0, 3, 9, 12, 15) are multiples of three up to
    // 15. So 4 is refused for the step, and 18, though a multiple of three, for the upper bound.
    const Case cases[] = {
        {2, 0, "invalid active profile"},
        {2, 5, "invalid active profile"},
        {2, 1, nullptr},
        {2, 4, nullptr},
        {3, 3, "invalid audio source"},
        {3, 2, nullptr},
        {4, 2, "invalid volume mode"},
        {5, 3, nullptr},
        {5, 15, nullptr},
        {5, 0, nullptr},
        {5, 4, "invalid display brightness"},
        {5, 16, "invalid display brightness"},
        {5, 18, "invalid display brightness"},
        {5, 255, "invalid display brightness"},
        {6, 4, "invalid display timeout"},
        {7, 10, nullptr},
        {7, 11, "invalid target fullscale voltage"},
        {8, 2, "invalid restart required value"},
        {9, 2, "invalid in standby value"},
    };
    for (const auto& c : cases) {
        Bytes b = valid_block();
        b[c.offset] = c.value;
        auto r = parse_global_settings(b);
        if (c.error == nullptr) {
            // Without the cast the message would show a character, because a std::uint8_t streams
            // as one.
            EXPECT_TRUE(r.has_value()) << c.offset << "=" << int(c.value);
        } else {
            ASSERT_FALSE(r.has_value()) << c.offset << "=" << int(c.value);
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(GlobalSettings, OnlyTheFirstFailingCheckIsReported) {
    Bytes b = valid_block();
    b[3] = 3; // audio source
    b[9] = 2; // in standby
    EXPECT_EQ(parse_global_settings(b).error(), "invalid audio source");
    // The 9 for the audio source and the 99 for the voltage are out of range too, but the 0 at
    // offset 2 is met first.
    b = {0, 0, 0, 9, 9, 9, 9, 99, 9, 9};
    EXPECT_EQ(parse_global_settings(b).error(), "invalid active profile");
    b = valid_block();
    b[6] = 7;
    b[7] = 11;
    b[8] = 2;
    EXPECT_EQ(parse_global_settings(b).error(), "invalid display timeout");
}

TEST(GlobalSettings, ByteCheckSharesTheDecoderRanges) {
    EXPECT_TRUE(check_settings_byte(SettingsByte::DisplayBrightness, 12).has_value());
    EXPECT_EQ(check_settings_byte(SettingsByte::DisplayBrightness, 13).error(),
              "invalid display brightness");
    EXPECT_EQ(check_settings_byte(SettingsByte::FullScaleVoltage, 11).error(),
              "invalid target fullscale voltage");
    EXPECT_EQ(check_settings_byte(SettingsByte::ActiveProfile, 0).error(),
              "invalid active profile");
    EXPECT_TRUE(check_settings_byte(SettingsByte::InStandby, 1).has_value());
}

} // namespace
} // namespace dsp_protocol
