/*
 * Checks the number formatting of the telemetry pages with tables of inputs and exact expected
 * strings, concentrating on rounding, range limits and values that are not numbers.
 */
#include "gui/screen/telemetry/text_formats.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::screen::telemetry {
namespace {

TEST(TelemetryTextFormats, ThousandsGroupsFromTheRight) {
    // 999 and 1000 sit on either side of the first comma. The largest 64-bit value has 20 digits,
    // so its leading group holds two.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {12, "12"},
        {123, "123"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {5333333, "5,333,333"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(format_thousands(value), text) << value;
}

TEST(TelemetryTextFormats, CyclesRoundHalfAwayFromZeroWithoutNegativeZero) {
    // 2.5 giving 3 rules out rounding to even, which would give 2. The sign is judged after
    // rounding, so -0.4 prints as plain 0. Magnitudes beyond 64 bits, infinities included, are
    // held at the largest value and keep their sign.
    const std::pair<double, const char*> cases[] = {
        {2.5, "3"},
        {-2.5, "-3"},
        {0.5, "1"},
        {1.5, "2"},
        {3.5, "4"},
        {2.4999, "2"},
        {-0.4, "0"},
        {-0.0, "0"},
        {0.0, "0"},
        {-1234567.5, "-1,234,568"},
        {5333333.0, "5,333,333"},
        {1e25, "18,446,744,073,709,551,615"},
        {-1e25, "-18,446,744,073,709,551,615"},
        {std::numeric_limits<double>::infinity(), "18,446,744,073,709,551,615"},
        {-std::numeric_limits<double>::infinity(), "-18,446,744,073,709,551,615"},
        {std::nan(""), "(not a number)"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(format_cycles(value), text) << value;
}

TEST(TelemetryTextFormats, PeakReadingsAgainstTheMeterFloor) {
    // The level is 20 * log10(value): 0.5 gives about -6.0, and 0.001 gives exactly the -60 floor,
    // which earns no note. Zero and negative readings have no logarithm and are reported as
    // silent.
    const std::pair<float, const char*> cases[] = {
        {1.0F, "1.000000   (0.0 dBFS)"},
        {0.5F, "0.500000   (-6.0 dBFS)"},
        {0.001F, "0.001000   (-60.0 dBFS)"},
        {0.0001F, "0.000100   (-80.0 dBFS, below the -60 dBFS meter floor)"},
        {0.0F, "0.000000   (silent, drawn at the -60 dBFS meter floor)"},
        {-0.25F, "-0.250000   (silent, drawn at the -60 dBFS meter floor)"},
        {std::nanf(""), "NaN   (not a number)"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(peak_dbfs_text(value), text) << value;
}

} // namespace
} // namespace merovane::screen::telemetry
