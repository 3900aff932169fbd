// The layout check of a firmware loader image (the form of the built-in
// recovery images): a size-prefixed loader with its CRC, then a 256-byte
// image header and the image. Pure; CRC mismatches are verdicts, not errors.
#pragma once

#include "base/bytes.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dsp_protocol {

// The word that opens the image header.
inline constexpr std::uint32_t loader_image_tag = 0x0CA7FA11U;
inline constexpr std::size_t loader_header_length = 256;

// Why an image cannot be laid out as loader + header + image.
struct LoaderError {
    enum class Kind : std::uint8_t {
        // Too short to read the size word.
        LoaderTooShort,
        // The loader's CRC word, after `size_words` words of loader, lies
        // beyond the end of the image.
        LoaderCrcOutOfRange,
        // The 256-byte header at `base` does not fit in the image.
        NoRoomForHeader,
        // The word at `base` is not the image tag.
        NoImageTag,
    };
    Kind kind = Kind::LoaderTooShort;
    std::size_t len = 0;          // LoaderTooShort, LoaderCrcOutOfRange
    std::uint32_t size_words = 0; // LoaderCrcOutOfRange
    std::size_t size_bytes = 0;   // LoaderCrcOutOfRange
    std::size_t base = 0;         // NoRoomForHeader, NoImageTag
    std::uint32_t found = 0;      // NoImageTag

    // The debug form: the variant name and its fields in declaration order,
    // e.g. "NoImageTag { base: 40, found: 0 }".
    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const LoaderError&, const LoaderError&) = default;
};

// Where the parts of a well-formed image lie, and whether each CRC matches.
struct LoaderLayout {
    // The loader's length in 32-bit words; the loader starts at byte 4.
    std::uint32_t size_words = 0;
    // Offset of the image header (8 + 4 × size_words).
    std::size_t base = 0;
    // The image size in bytes counted from `base`, as the header states it.
    std::uint32_t image_size = 0;
    // The header word at base + 20, handed on with the image.
    std::uint32_t header_word = 0;
    bool loader_crc_matches = false;
    bool header_crc_matches = false;
    // False as well when the stated image size is below 12 or runs past the end.
    bool image_crc_matches = false;

    friend bool operator==(const LoaderLayout&, const LoaderLayout&) = default;
};

// Checks the layout in order: size word, loader CRC position, header room,
// image tag; then computes the three CRC verdicts.
[[nodiscard]] base::Result<LoaderLayout, LoaderError> check_loader_image(base::ByteSpan image);

} // namespace dsp_protocol
