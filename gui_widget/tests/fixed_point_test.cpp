/*
 * Checks the conversion between 64-bit integers and decimal text with one, two or three fraction
 * digits, where the integer counts units of the last digit. Tables cover formatting, parsing and
 * the kind of error reported, and a final test sends values through both directions. The edges of
 * the 64-bit range appear in both directions, since the negative side reaches one unit further
 * than the positive.
 */
#include "gui_widget/fixed_point.h"

#include <gtest/gtest.h>
#include <limits>

namespace fixed_point_tests {

namespace {

using gui_widget::FixedPointError;
using gui_widget::FractionDigits;

constexpr auto One = FractionDigits::One;
constexpr auto Two = FractionDigits::Two;
constexpr auto Three = FractionDigits::Three;

// The sign needs its own handling: -5 with one digit has the integer part 0, which cannot carry
// the minus of "-0.5". The smallest 64-bit value is listed because its magnitude does not fit the
// signed type, so it cannot simply be negated first.
TEST(FixedPoint, FormatsWithASignAwareZeroFill) {
    struct Case {
        FractionDigits n;
        std::int64_t v;
        const char* text;
    };
    const Case cases[] = {
        {One, 0, "0.0"},
        {One, 123, "12.3"},
        {One, -1200, "-120.0"},
        {One, 400000, "40000.0"},
        {One, 5, "0.5"},
        {One, -5, "-0.5"},
        {One, 12345, "1234.5"},
        {Two, 100, "1.00"},
        {Two, 65535, "655.35"},
        {Two, 5, "0.05"},
        {Two, -5, "-0.05"},
        {Two, 12345, "123.45"},
        {Three, 707, "0.707"},
        {Three, -1, "-0.001"},
        {Three, 12345, "12.345"},
        {Three, -5, "-0.005"},
        {One, std::numeric_limits<std::int64_t>::min(), "-922337203685477580.8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui_widget::format_fixed_point(c.v, c.n), c.text) << c.v;
}

// A short fraction is filled up on the right: "1.2" with three digits is 1 * 1000 + 200 = 1200.
// Extra leading zeros and a plus sign are accepted, though formatting does not produce them.
TEST(FixedPoint, ParsesSignDigitsPointDigits) {
    struct Case {
        const char* text;
        FractionDigits n;
        std::int64_t v;
    };
    const Case cases[] = {
        {"12.0", One, 120},
        {"0.5", One, 5},
        {"-0.5", One, -5},
        {"-0.0", One, 0},
        {"-120.0", One, -1200},
        {"1.2", Three, 1200},
        {"0.05", Three, 50},
        {"12.000", Three, 12000},
        {"0.05", Two, 5},
        {"+3.25", Two, 325},
        {"007.0", One, 70},
        {"0.000", One, 0},
        {"-922337203685477580.8", One, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        const auto r = gui_widget::parse_fixed_point(c.text, c.n);
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(*r, c.v) << c.text;
    }
}

// The kinds are told apart by where the text fails. "922337203685477580.8" would be
// 9223372036854775808 units, one above the maximum, while the same text with a minus parses.
// Surplus fraction digits give Precision even when they are all zeros.
TEST(FixedPoint, ReportsEachKindOfError) {
    struct Case {
        const char* text;
        FractionDigits n;
        FixedPointError error;
    };
    const Case cases[] = {
        {"", One, FixedPointError::Empty},
        {".5", One, FixedPointError::Empty},
        {"5.", One, FixedPointError::Empty},
        {"5", One, FixedPointError::Empty},
        {"-.5", One, FixedPointError::Invalid},
        {"+.5", One, FixedPointError::Invalid},
        {"1a.0", One, FixedPointError::Invalid},
        {"1.0x", One, FixedPointError::Invalid},
        {"1.-5", One, FixedPointError::Invalid},
        {"1 .0", One, FixedPointError::Invalid},
        {"\xd9\xa3.0", One, FixedPointError::Invalid}, // an Arabic-Indic three is no digit
        {"9223372036854775808.0", One, FixedPointError::Overflow},
        {"922337203685477580.8", One, FixedPointError::Overflow},
        {"92233720368547758.08", Two, FixedPointError::Overflow},
        {"1.25", One, FixedPointError::Precision},
        {"1.0000000000000000000", Three, FixedPointError::Precision},
    };
    for (const auto& c : cases) {
        const auto r = gui_widget::parse_fixed_point(c.text, c.n);
        // The error may be read only once it is known that there is no value, hence the fatal
        // assertion.
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text << ": " << gui_widget::to_string(r.error());
    }
}

TEST(FixedPoint, EveryCanonicalTextReadsBack) {
    for (const auto n : {One, Two, Three}) {
        // A stride of 7 brings up every last digit, and near zero it yields -6 and 1, whose
        // integer part is 0 on either side of the sign change.
        for (std::int64_t v = -2050; v <= 2050; v += 7)
            EXPECT_EQ(*gui_widget::parse_fixed_point(gui_widget::format_fixed_point(v, n), n), v);
        const std::int64_t big = 99'999'999'999'999'999;
        EXPECT_EQ(*gui_widget::parse_fixed_point(gui_widget::format_fixed_point(-big, n), n), -big);
    }
}

} // namespace

} // namespace fixed_point_tests
