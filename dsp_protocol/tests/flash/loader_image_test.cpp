#include "dsp_protocol/crc32.h"
#include "dsp_protocol/loader_image.h"

#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The loader CRC form, computed independently of the code under test's seed:
// the plain CRC-32 over four zero bytes and the data.
std::uint32_t reference_crc(const Bytes& b, std::size_t from, std::size_t count) {
    Bytes prefixed(4, 0);
    prefixed.insert(prefixed.end(), b.begin() + static_cast<std::ptrdiff_t>(from),
                    b.begin() + static_cast<std::ptrdiff_t>(from + count));
    return crc32_ieee(prefixed);
}

// A well-formed image: `words` loader words, a header, and `image_size` bytes
// of image counted from the header start, with every CRC right.
Bytes good_image(std::uint32_t words, std::uint32_t image_size, std::size_t total) {
    Bytes b(total, 0);
    set32(b, 0, words);
    for (std::size_t i = 4; i < 4 + 4 * words; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7);
    const std::size_t crc_at = 4 + 4 * words;
    set32(b, crc_at, reference_crc(b, 0, crc_at));
    const std::size_t base = crc_at + 4;
    set32(b, base, loader_image_tag);
    set32(b, base + 12, 0x11223344);
    set32(b, base + 16, image_size);
    set32(b, base + 20, 0x00C0FFEE);
    for (std::size_t i = base + 24; i < total; ++i)
        b[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    set32(b, base + 4, reference_crc(b, base + 12, 244));
    if (image_size >= 12 && base + image_size <= total)
        set32(b, base + 8, reference_crc(b, base + 12, (image_size - 12) & ~3U));
    return b;
}

TEST(LoaderImage, WellFormedImagePassesEveryCheck) {
    const Bytes b = good_image(3, 400, 8 + 12 + 400);
    auto r = check_loader_image(b);
    ASSERT_TRUE(r.has_value()) << r.error().to_string();
    EXPECT_EQ(r->size_words, 3U);
    EXPECT_EQ(r->base, 20U);
    EXPECT_EQ(r->image_size, 400U);
    EXPECT_EQ(r->header_word, 0x00C0FFEEU);
    EXPECT_TRUE(r->loader_crc_matches);
    EXPECT_TRUE(r->header_crc_matches);
    EXPECT_TRUE(r->image_crc_matches);
}

TEST(LoaderImage, ImageCrcCoversSizeMinusTwelveRoundedDownToWords) {
    // 403 bytes: 391 covered bytes round down to 388; the stray 3 bytes at
    // the end are outside the CRC, so changing one keeps the verdict.
    Bytes b = good_image(1, 403, 12 + 403);
    ASSERT_TRUE(check_loader_image(b)->image_crc_matches);
    b[12 + 402] ^= 0xFF;
    EXPECT_TRUE(check_loader_image(b)->image_crc_matches);
    b[12 + 399] ^= 0xFF; // the last covered byte
    EXPECT_FALSE(check_loader_image(b)->image_crc_matches);
}

TEST(LoaderImage, CrcMismatchesAreVerdictsNotErrors) {
    Bytes b = good_image(2, 300, 16 + 300);
    b[5] ^= 1; // loader byte
    auto r = check_loader_image(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->loader_crc_matches);
    EXPECT_TRUE(r->header_crc_matches);
    EXPECT_TRUE(r->image_crc_matches);

    b = good_image(2, 300, 16 + 300);
    b[16 + 100] ^= 1; // inside both the header CRC and the image CRC
    r = check_loader_image(b);
    EXPECT_TRUE(r->loader_crc_matches);
    EXPECT_FALSE(r->header_crc_matches);
    EXPECT_FALSE(r->image_crc_matches);
}

TEST(LoaderImage, ImageSizeOutsideTheImageIsAMismatch) {
    for (std::uint32_t size : {0U, 11U, 301U, 0xFFFFFFFFU}) {
        Bytes b = good_image(2, 300, 16 + 300);
        set32(b, 16 + 16, size);
        // Keep the header CRC right so that only the image verdict changes.
        set32(b, 16 + 4, reference_crc(b, 16 + 12, 244));
        auto r = check_loader_image(b);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->header_crc_matches) << size;
        EXPECT_FALSE(r->image_crc_matches) << size;
    }
    // Exactly 12: no covered bytes, so the CRC of nothing.
    Bytes b = good_image(2, 12, 16 + 300);
    set32(b, 16 + 8, 0x2144DF1C);
    EXPECT_TRUE(check_loader_image(b)->image_crc_matches);
}

TEST(LoaderImage, ErrorsInCheckOrder) {
    using Kind = LoaderError::Kind;
    EXPECT_EQ(check_loader_image(Bytes(3, 0)).error(),
              (LoaderError{.kind = Kind::LoaderTooShort, .len = 3}));
    EXPECT_EQ(check_loader_image(Bytes{}).error().to_string(), "LoaderTooShort { len: 0 }");

    Bytes b(0x32000, 0);
    set32(b, 0, 0xC7FF);
    EXPECT_EQ(check_loader_image(b).error(), (LoaderError{.kind = Kind::LoaderCrcOutOfRange,
                                                          .len = 0x32000,
                                                          .size_words = 0xC7FF,
                                                          .size_bytes = 0x31FFC}));
    EXPECT_EQ(check_loader_image(b).error().to_string(),
              "LoaderCrcOutOfRange { size_words: 51199, size_bytes: 204796, len: 204800 }");
    set32(b, 0, 0xFFFFFFFF); // the size arithmetic must not wrap
    EXPECT_EQ(check_loader_image(b).error().kind, Kind::LoaderCrcOutOfRange);

    set32(b, 0, 0xC7FE); // its CRC word ends exactly at the image end
    EXPECT_EQ(check_loader_image(b).error(),
              (LoaderError{.kind = Kind::NoRoomForHeader, .base = 0x32000}));
    EXPECT_EQ(check_loader_image(b).error().to_string(), "NoRoomForHeader { base: 204800 }");

    set32(b, 0, 0xC7BF);
    EXPECT_EQ(check_loader_image(b).error().kind, Kind::NoRoomForHeader);

    set32(b, 0, 0xC7BE); // exactly 256 bytes left for the header
    EXPECT_EQ(check_loader_image(b).error(),
              (LoaderError{.kind = Kind::NoImageTag, .base = 0x31F00, .found = 0}));
    set32(b, 0x31F00, 0x0CA7FA12);
    EXPECT_EQ(check_loader_image(b).error().to_string(),
              "NoImageTag { base: 204544, found: 212335122 }");
    set32(b, 0x31F00, loader_image_tag);
    EXPECT_TRUE(check_loader_image(b).has_value());
}

} // namespace
} // namespace dsp_protocol
