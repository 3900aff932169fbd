// Turning a downloaded text's bytes into UTF-8 by the character set its
// Content-Type names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace merovane::self_update {

// The "charset" parameter of a Content-Type value, lower case, or empty.
[[nodiscard]] std::string charset_of(std::string_view content_type);

// `bytes` decoded in `charset` when it is one of the well-known sets this
// program converts (UTF-8, UTF-16, the ISO 8859 and Windows code pages,
// KOI8), else as UTF-8; undecodable sequences become U+FFFD.
[[nodiscard]] std::string decode_text(std::span<const std::uint8_t> bytes,
                                      std::string_view charset);

// `bytes` as UTF-8 with each invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string lossy_utf8(std::span<const std::uint8_t> bytes);

// Whether `text` is well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::span<const std::uint8_t> bytes);

} // namespace merovane::self_update
