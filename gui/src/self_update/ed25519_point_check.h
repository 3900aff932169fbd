// Whether 32 bytes encode a point of the Ed25519 curve (RFC 8032, section
// 5.1.3): y below p, a square root for x, and no sign bit on x = 0.
#pragma once

#include <array>
#include <cstdint>

namespace merovane::self_update {

[[nodiscard]] bool is_ed25519_point(const std::array<std::uint8_t, 32>& encoded);

} // namespace merovane::self_update
