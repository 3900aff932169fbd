/*
 * Checks how a poll response is cut into headed regions and printed as hex. The first test walks
 * response lengths and compares just the headers; the other two check the hex text, mostly on a
 * ramp where a byte's value is its own offset, so a wrong cut shows as a wrong number. The regions
 * follow from the length, not the content, so the ramp need not be a valid frame.
 */
#include "gui/screen/telemetry/poll_response_dump.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>
#include <numeric>

namespace merovane::screen::telemetry {
namespace {

std::vector<std::string> headers(const std::vector<DumpBlock>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks)
        out.push_back(b.header);
    return out;
}

// Bytes 0, 1, 2, ... so every row shows where it was cut from.
base::Bytes counting(std::size_t length) {
    base::Bytes b(length);
    std::iota(b.begin(), b.end(), std::uint8_t{0});
    return b;
}

TEST(PollResponseDump, RegionsDependOnTheLength) {
    const std::vector<std::string> leading = {"Global settings (0..10)", "USB sample rate (10..14)",
                                              "USB sample resolution (14..18)", "Magic (18..20)"};
    struct Case {
        std::size_t length;
        std::vector<std::string> tail;
    };
    // Exactly 104 bytes moves the UART block to 94; at 105 it is back at 93 and the two bytes left
    // over become a trailing region. At 94 and 95 the header keeps the full 93..103 although the
    // block is cut short.
    const Case cases[] = {
        {20, {"ADSP payload (20..93)"}},
        {93, {"ADSP payload (20..93)"}},
        {94, {"ADSP payload (20..93)", "UART Rx stats (93..103)"}},
        {95, {"ADSP payload (20..93)", "UART Rx stats (93..103)"}},
        {103, {"ADSP payload (20..93)", "UART Rx stats (93..103)"}},
        {104, {"ADSP payload (20..94)", "UART Rx stats (94..104)"}},
        {105,
         {"ADSP payload (20..93)", "UART Rx stats (93..103)",
          "Unexpected trailing bytes (103..105)"}},
        {120,
         {"ADSP payload (20..93)", "UART Rx stats (93..103)",
          "Unexpected trailing bytes (103..120)"}},
    };
    for (const auto& c : cases) {
        auto expected = leading;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(headers(poll_response_dump(counting(c.length))), expected) << c.length;
    }
}

TEST(PollResponseDump, LongFrameRowsOfSixteenWithPaddedOffsets) {
    const auto blocks = poll_response_dump(testing::make_frame(104));
    ASSERT_EQ(blocks.size(), 6U);
    EXPECT_EQ(blocks[0].hex, "  0  00 07 02 02 00 06 01 04 00 00");
    EXPECT_EQ(blocks[3].hex, " 18  C1 AF");

    const auto ramp = poll_response_dump(counting(104));
    const std::string adsp = *ramp[4].hex;
    // The payload 20..94 holds 74 bytes: four rows of 16 and one of 10. Row offsets count on from
    // the region's start, not from a multiple of 16, and no newline follows the last row.
    EXPECT_EQ(adsp, " 20  14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23\n"
                    " 36  24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30 31 32 33\n"
                    " 52  34 35 36 37 38 39 3A 3B 3C 3D 3E 3F 40 41 42 43\n"
                    " 68  44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53\n"
                    " 84  54 55 56 57 58 59 5A 5B 5C 5D");
    EXPECT_EQ(ramp[5].hex, " 94  5E 5F 60 61 62 63 64 65 66 67");
}

TEST(PollResponseDump, CutAndAbsentRegions) {
    const auto cut = poll_response_dump(counting(95));
    ASSERT_EQ(cut.size(), 6U);
    EXPECT_EQ(cut[5].header, "UART Rx stats (93..103)");
    EXPECT_EQ(cut[5].hex, " 93  5D 5E");

    // The response ends exactly where the payload would start, so that region keeps its header but
    // has no hex.
    const auto bare = poll_response_dump(counting(20));
    ASSERT_EQ(bare.size(), 5U);
    EXPECT_EQ(bare[4].hex, std::nullopt);

    // Six regions come first, so index 6 is the trailing one: 121 - 103 = 18 bytes, a row of 16
    // and one of 2.
    const auto trailing = poll_response_dump(counting(121));
    EXPECT_EQ(trailing[6].hex, "103  67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 76\n"
                               "119  77 78");
}

} // namespace
} // namespace merovane::screen::telemetry
