/*
 * Checks the two CRC-32 functions against known values and against each other. The zero-prefixed
 * form must equal the IEEE CRC of four zero bytes followed by the data.
 */
#include "dsp_protocol/crc32.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace dsp_protocol {
namespace {

// The span borrows the text's storage, so the text must outlive it; the string literals used here
// do.
base::ByteSpan bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reference values from Python: zlib.crc32(b'123456789') and
// zlib.crc32(b'\0\0\0\0' + data) for the zero-prefixed form.
TEST(Crc32, IeeeKnownValues) {
    EXPECT_EQ(crc32_ieee(bytes_of("123456789")), 0xCBF43926U);
    EXPECT_EQ(crc32_ieee({}), 0x00000000U);
    EXPECT_EQ(crc32_ieee(std::vector<std::uint8_t>(4, 0)), 0x2144DF1CU);
}

TEST(Crc32, ZeroPrefixedKnownValues) {
    // Empty input leaves just the four zeros, hence the same value as the last IEEE case.
    EXPECT_EQ(crc32_zero_prefixed({}), 0x2144DF1CU);
    EXPECT_EQ(crc32_zero_prefixed(bytes_of("123456789")), 0x22896B0AU);
    EXPECT_EQ(crc32_zero_prefixed(std::vector<std::uint8_t>(256, 0xFF)), 0x62975D62U);
}

TEST(Crc32, ZeroPrefixedEqualsIeeeOverFourZerosAndTheData) {
    std::vector<std::uint8_t> data;
    // Because 37 is odd, the pattern passes through all 256 byte values before repeating.
    for (int i = 0; i < 1000; ++i)
        data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    std::vector<std::uint8_t> prefixed(4, 0);
    prefixed.insert(prefixed.end(), data.begin(), data.end());
    EXPECT_EQ(crc32_zero_prefixed(data), crc32_ieee(prefixed));
}

} // namespace
} // namespace dsp_protocol
