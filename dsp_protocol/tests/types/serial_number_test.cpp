/*
 * Checks the conversion between 16 hex digits and a 64-bit serial number in both directions.
 * Parsing reads the digits as byte pairs with the lowest byte first, and formatting writes them
 * back in that order, in upper case and with dashes. The parser does not take the dashes, so text
 * from the formatter has to be stripped before it can be parsed again.
 */
#include "dsp_protocol/types/serial_number.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_set>

namespace dsp_protocol {
namespace {

constexpr const char* length_text = "serial number string must be 16 characters long";
constexpr const char* digits_text = "serial number string must consist only of hexademical digits";

TEST(SerialNumber, ParsesLowBytePairFirst) {
    auto parsed = parse_serial_number("0123456789abcdef");
    ASSERT_TRUE(parsed.has_value());
    // The first pair, 01, becomes the lowest byte and the last pair, ef, the highest.
    EXPECT_EQ(parsed->value, 0xEFCDAB8967452301u);
    EXPECT_EQ(format_serial_number(*parsed), "0123-4567-89AB-CDEF");
}

TEST(SerialNumber, LetterCaseDoesNotMatter) {
    auto upper = parse_serial_number("0123456789ABCDEF");
    auto lower = parse_serial_number("0123456789abcdef");
    ASSERT_TRUE(upper.has_value());
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(*upper, *lower);
}

TEST(SerialNumber, RefusalsInCheckOrder) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Length is counted in bytes and checked before the digits. Signs, spaces and dashes are
    // refused like any other non-digit.
    const Case cases[] = {
        {"", length_text},
        {"0123456789abcde", length_text},
        {"0123456789abcdef0", length_text},
        // Wrong length wins over bad digits.
        {"xyz", length_text},
        {"0123-56789abcdef", digits_text},
        {"+123456789abcdef", digits_text},
        {"0123456789abcde ", digits_text},
        {"0123456789abcdeg", digits_text},
        // 16 bytes but 15 characters: the multi-byte character fails as a digit.
        {"0123456789abcd\xc3\xa9", digits_text},
    };
    for (const auto& c : cases) {
        auto parsed = parse_serial_number(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

TEST(SerialNumber, FormatsExtremesZeroPadded) {
    EXPECT_EQ(format_serial_number(SerialNumber{0}), "0000-0000-0000-0000");
    EXPECT_EQ(format_serial_number(SerialNumber{~0ull}), "FFFF-FFFF-FFFF-FFFF");
    // A small value shows up at the front of the text, because its low byte is written first.
    EXPECT_EQ(format_serial_number(SerialNumber{0x0A}), "0A00-0000-0000-0000");
}

TEST(SerialNumber, FormatThenParseRoundTrips) {
    for (std::uint64_t v : {0ull, 1ull, 0x0102030405060708ull, 0xFEDCBA9876543210ull}) {
        auto text = format_serial_number(SerialNumber{v});
        std::string digits;
        // Dropping the three dashes leaves the 16 digits that the parser insists on.
        for (char c : text)
            if (c != '-')
                digits.push_back(c);
        auto parsed = parse_serial_number(digits);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->value, v);
    }
}

TEST(SerialNumber, HashesByValue) {
    // The repeated 1 must collapse into one entry, which takes equal hashes and equality by value.
    std::unordered_set<SerialNumber> set{SerialNumber{1}, SerialNumber{1}, SerialNumber{2}};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
} // namespace dsp_protocol
