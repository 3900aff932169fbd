#include "gui/filter_import/text_scan.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace merovane::filter_import {
namespace {

TEST(SplitLines, LineFeedsCarriageReturnsAndTheFinalLineFeed) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    EXPECT_EQ(split_lines("a\n\n"), (V{"a", ""}));
    EXPECT_EQ(split_lines("a\r\nb\r"), (V{"a", "b\r"})); // only a CR before a LF goes
    EXPECT_EQ(split_lines("\n"), V{""});
    EXPECT_EQ(split_lines("a\r\r\nb"), (V{"a\r", "b"}));
}

TEST(WhiteSpace, TrimsAndSplitsAtUnicodeWhiteSpaceOnly) {
    // U+00A0 no-break space, U+3000 ideographic space, U+2003 em space.
    EXPECT_EQ(trim_white_space("\xC2\xA0 x y\t\xE3\x80\x80"), "x y");
    EXPECT_EQ(trim_white_space(" \xE2\x80\x83"), "");
    // U+200B zero-width space is not White_Space; a stray continuation byte
    // is not either.
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
    EXPECT_EQ(trim_white_space("x\x80"), "x\x80");
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_white_space("  Fc\xC2\xA0 100 \tHz  "), (V{"Fc", "100", "Hz"}));
    EXPECT_EQ(split_white_space(""), V{});
}

TEST(ParseDecimal, AcceptsOnlyPlainDecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1", 1.0},      {"-2.5", -2.5}, {"+3", 3.0},   {"5.", 5.0},        {".5", 0.5},
        {"1e3", 1000.0}, {"1E-2", 0.01}, {"-0", -0.0},  {"00012.50", 12.5}, {"1e-400", 0.0},
        {"1e400", {}},   {"-1e309", {}}, {"inf", {}},   {"nan", {}},        {"Infinity", {}},
        {"0x10", {}},    {" 1", {}},     {"1 ", {}},    {".", {}},          {"-", {}},
        {"1e", {}},      {"e5", {}},     {"1.2.3", {}}, {"1,5", {}},        {"", {}},
        {"--1", {}},     {"1e+", {}},    {"1e5e", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = parse_decimal(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.value);
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.value));
        }
    }
}

TEST(ReadDecimal, TellsOverflowFromSyntax) {
    EXPECT_EQ(read_decimal("1e400"), HUGE_VAL);
    EXPECT_EQ(read_decimal("-123456e305"), -HUGE_VAL);
    EXPECT_EQ(read_decimal("0.00001e-330"), 0.0);
    EXPECT_FALSE(read_decimal("1e400x"));
}

TEST(ReadDecimal, PlacesTheMagnitudeByItsFirstNonZeroDigit) {
    // Out of range is told apart by where the first non-zero digit stands
    // once every digit and the exponent are counted, not where it was met;
    // strtod, which reads the same grammar, gives the expected value.
    const std::string zeros_310(310, '0');
    const std::string zeros_400(400, '0');
    const std::string zeros_150000(150000, '0');
    const std::string cases[] = {
        "1" + zeros_310,                  // 1e310
        "-9" + zeros_310,                 // -9e310
        zeros_400 + "1e-330",             // 1e-330
        "-" + zeros_400 + "1e-330",       // -1e-330
        "0." + zeros_400 + "1e+80",       // 1e-321, a subnormal
        "1" + zeros_400 + "e-500",        // 1e-100
        "1" + zeros_150000 + "e-100001",  // 1e49999
        "0." + zeros_150000 + "1e100000", // 1e-50001
        "1e-99999999999999999999999",
        "0.1e99999999999999999999999",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto got = read_decimal(text);
        ASSERT_TRUE(got.has_value());
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(*got, expected);
        EXPECT_EQ(std::signbit(*got), std::signbit(expected));
    }
    EXPECT_EQ(read_decimal("1" + zeros_310), HUGE_VAL);
    EXPECT_FALSE(parse_decimal("1" + zeros_310));
}

} // namespace
} // namespace merovane::filter_import
