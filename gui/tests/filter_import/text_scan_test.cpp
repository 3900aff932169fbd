#include "gui/filter_import/text_scan.h"

#include <cmath>
#include <gtest/gtest.h>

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

} // namespace
} // namespace merovane::filter_import
