/*
 * Walks a loader image from front to back: a word count, the loader body and its CRC, then at
 * `base` a header with two more CRCs. Structural faults end the walk with a LoaderError, but a CRC
 * mismatch is just recorded in the layout, so callers must look at the flags. Lengths are checked
 * before the reads that depend on them, which is why value() can be called directly.
 */
#include "dsp_protocol/loader_image.h"

#include "dsp_protocol/crc32.h"

#include <fmt/format.h>

namespace dsp_protocol {

std::string LoaderError::to_string() const {
    switch (kind) {
    case Kind::LoaderTooShort:
        return fmt::format("LoaderTooShort {{ len: {} }}", len);
    case Kind::LoaderCrcOutOfRange:
        return fmt::format("LoaderCrcOutOfRange {{ size_words: {}, size_bytes: {}, len: {} }}",
                           size_words, size_bytes, len);
    case Kind::NoRoomForHeader:
        return fmt::format("NoRoomForHeader {{ base: {} }}", base);
    case Kind::NoImageTag:
        return fmt::format("NoImageTag {{ base: {}, found: {} }}", base, found);
    }
    return "LoaderError";
}

base::Result<LoaderLayout, LoaderError> check_loader_image(base::ByteSpan image) {
    const base::ByteReader reader(image);
    const std::size_t len = image.size();
    auto size_word = reader.u32_at(0);
    if (!size_word)
        return base::Err(LoaderError{.kind = LoaderError::Kind::LoaderTooShort, .len = len});

    LoaderLayout layout;
    layout.size_words = *size_word;
    // 64-bit arithmetic: 4 × size_words cannot overflow, whatever the word says.
    const std::uint64_t loader_bytes = 4ULL * layout.size_words;
    // With size_words 2 the body takes 8 bytes, the CRC sits at 12 and base becomes 16.
    if (4 + loader_bytes + 4 > len)
        return base::Err(LoaderError{.kind = LoaderError::Kind::LoaderCrcOutOfRange,
                                     .len = len,
                                     .size_words = layout.size_words,
                                     .size_bytes = static_cast<std::size_t>(loader_bytes)});
    const auto crc_at = static_cast<std::size_t>(4 + loader_bytes);
    layout.loader_crc_matches =
        crc32_zero_prefixed(image.subspan(0, crc_at)) == reader.u32_at(crc_at).value();

    layout.base = crc_at + 4;
    if (layout.base + loader_header_length > len)
        return base::Err(
            LoaderError{.kind = LoaderError::Kind::NoRoomForHeader, .base = layout.base});
    const std::uint32_t tag = reader.u32_at(layout.base).value();
    if (tag != loader_image_tag)
        return base::Err(
            LoaderError{.kind = LoaderError::Kind::NoImageTag, .base = layout.base, .found = tag});

    const std::size_t base = layout.base;
    // Coverage starts at base + 12, past the tag and the two stored CRCs.
    layout.header_crc_matches =
        crc32_zero_prefixed(image.subspan(base + 12, loader_header_length - 12)) ==
        reader.u32_at(base + 4).value();
    layout.image_size = reader.u32_at(base + 16).value();
    layout.header_word = reader.u32_at(base + 20).value();
    // image_size counts from base, so it includes those first 12 bytes. Outside this range
    // image_crc_matches keeps its initial value.
    if (layout.image_size >= 12 && layout.image_size <= len - base) {
        // Rounds down to whole words: an image_size of 31 leaves 19 bytes, of which 16 are
        // covered.
        const std::size_t covered =
            (static_cast<std::size_t>(layout.image_size) - 12) & ~std::size_t{3};
        layout.image_crc_matches = crc32_zero_prefixed(image.subspan(base + 12, covered)) ==
                                   reader.u32_at(base + 8).value();
    }
    return layout;
}

} // namespace dsp_protocol
