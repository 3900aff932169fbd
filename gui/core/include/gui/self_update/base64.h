// Strict standard base64 (RFC 4648, section 4), the form of the release key
// and the manifest's signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::self_update {

// The bytes `text` encodes, or none unless it is exactly canonical: only
// A-Z, a-z, 0-9, "+" and "/", a length that is a multiple of four, "="
// padding only at the end and as required, and zero unused bits in the last
// symbol. White space anywhere is refused.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The canonical standard base64 text of `bytes`, with padding.
[[nodiscard]] std::string encode_base64(const std::vector<std::uint8_t>& bytes);

} // namespace merovane::self_update
