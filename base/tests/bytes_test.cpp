/*
 * Checks bounds-checked little-endian reading and writing over fixed buffers, and a growing
 * builder whose output is read back. Reads and writes come in two forms: at a given offset, or at
 * a cursor that moves along the buffer. A refused access reports offset, length and buffer size,
 * and leaves the cursor or the buffer as it was.
 */
#include "base/bytes.h"

#include <array>
#include <gtest/gtest.h>

namespace {

const std::array<std::uint8_t, 9> kSample{0x01, 0x02, 0x03, 0x04, 0xFF, 0x7F, 0x00, 0x00, 0xC0};

TEST(ByteReader, ReadsLittleEndianAtOffsets) {
    base::ByteReader r(kSample);
    EXPECT_EQ(*r.u8_at(0), 0x01);
    EXPECT_EQ(*r.u16_at(0), 0x0201);
    EXPECT_EQ(*r.u24_at(1), 0x040302u);
    EXPECT_EQ(*r.u32_at(0), 0x04030201u);
    EXPECT_EQ(*r.i16_at(4), 0x7FFF);
    EXPECT_EQ(*r.i8_at(4), -1);
    // Offsets 1 to 8 are read, so the final byte, 0xC0, becomes the most significant one. This is
    // the last offset at which eight bytes fit in nine.
    EXPECT_EQ(*r.u64_at(1), 0xC000007FFF040302ull);
    // 0xC0000000 as float bits at offset 5 would need a 4-byte read ending at 8.
    EXPECT_FLOAT_EQ(*r.f32_at(5), std::bit_cast<float>(std::uint32_t{0xC000007F}));
}

TEST(ByteReader, RefusesEveryReadPastTheEnd) {
    base::ByteReader r(kSample);
    // The error holds offset, wanted length and buffer size: 8 + 2 = 10 exceeds 9.
    EXPECT_EQ(r.u16_at(8).error(), (base::OutOfBounds{8, 2, 9}));
    EXPECT_EQ(r.u32_at(6).error(), (base::OutOfBounds{6, 4, 9}));
    EXPECT_EQ(r.u64_at(2).error(), (base::OutOfBounds{2, 8, 9}));
    EXPECT_EQ(r.u24_at(7).error(), (base::OutOfBounds{7, 3, 9}));
    EXPECT_EQ(r.u8_at(9).error(), (base::OutOfBounds{9, 1, 9}));
    // An offset near SIZE_MAX must not wrap round into the buffer.
    EXPECT_FALSE(r.u32_at(SIZE_MAX - 1));
    // Here offset plus length wraps to 1, and in the next check to 0, so a plain comparison of the
    // sum with the size would let both through.
    EXPECT_FALSE(r.bytes_at(SIZE_MAX, 2));
    EXPECT_FALSE(r.bytes_at(1, SIZE_MAX));
    // An empty range that starts exactly at the end is still valid.
    EXPECT_TRUE(r.bytes_at(9, 0));
    EXPECT_EQ(r.u16_at(8).error().to_string(),
              "access of 2 bytes at offset 8 is outside a buffer of 9 bytes");
}

TEST(ByteReader, CursorAdvancesOnlyOnSuccess) {
    base::ByteReader r(kSample);
    EXPECT_EQ(*r.u32(), 0x04030201u);
    EXPECT_EQ(r.position(), 4u);
    // Five bytes remain after the first four, so an eight-byte read fails and the position must
    // stay at 4.
    EXPECT_FALSE(r.u64());
    EXPECT_EQ(r.position(), 4u);
    auto tail = r.bytes(5);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->size(), 5u);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(r.u8());
    EXPECT_FALSE(r.skip(1));
    EXPECT_TRUE(r.seek(2));
    EXPECT_EQ(*r.u16(), 0x0403);
    EXPECT_FALSE(r.seek(10));
}

TEST(ByteReader, EmptyInputRefusesEverything) {
    base::ByteReader r(base::ByteSpan{});
    EXPECT_FALSE(r.u8_at(0));
    EXPECT_FALSE(r.u8());
    EXPECT_TRUE(r.bytes(0));
}

TEST(ByteWriter, WritesLittleEndianAndRefusesOverflowWithoutTouching) {
    std::array<std::uint8_t, 6> buf{};
    base::ByteWriter w(buf);
    EXPECT_TRUE(w.write<std::uint16_t>(0xBEEF));
    EXPECT_TRUE(w.u24_at(2, 0x123456));
    EXPECT_EQ(buf, (std::array<std::uint8_t, 6>{0xEF, 0xBE, 0x56, 0x34, 0x12, 0x00}));
    // Bytes 3 to 6 would be needed and the last index is 5. The checks on buf[3] and buf[5] show
    // that not even the part that fits was written.
    auto r = w.write_at<std::uint32_t>(3, 0xFFFFFFFF);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (base::OutOfBounds{3, 4, 6}));
    EXPECT_EQ(buf[3], 0x34);
    EXPECT_EQ(buf[5], 0x00);
    // As 16 bits, -2 is 0xFFFE, stored as 0xFE then 0xFF.
    EXPECT_TRUE(w.write_at<std::int16_t>(4, -2));
    EXPECT_EQ(buf[4], 0xFE);
    EXPECT_EQ(buf[5], 0xFF);
    std::array<std::uint8_t, 3> three{1, 2, 3};
    EXPECT_FALSE(w.bytes_at(4, three));
}

TEST(ByteBuilder, RoundTripsThroughTheReader) {
    base::ByteBuilder b;
    b.put<std::uint8_t>(7).put<std::int32_t>(-123456).put<float>(1.5f).put<double>(-2.25).put_zeros(
        2);
    // take is called on an rvalue, so the builder gives up its contents and is not used again.
    auto bytes = std::move(b).take();
    ASSERT_EQ(bytes.size(), 1u + 4 + 4 + 8 + 2);
    base::ByteReader r(bytes);
    EXPECT_EQ(*r.u8(), 7);
    EXPECT_EQ(*r.i32(), -123456);
    // Exact comparison works because 1.5 and -2.25 have exact binary forms.
    EXPECT_EQ(*r.f32(), 1.5f);
    EXPECT_EQ(*r.f64(), -2.25);
    EXPECT_EQ(*r.u16(), 0);
}

} // namespace
