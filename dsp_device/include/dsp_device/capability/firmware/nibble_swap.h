// The recovery container is stored, and sent to the unit, with the two 4-bit
// halves of every byte exchanged with respect to its loader layout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dsp_device::capability::firmware {

// 0x12 becomes 0x21; applying it twice gives the byte back.
[[nodiscard]] constexpr std::uint8_t exchange_nibbles(std::uint8_t byte) {
    return static_cast<std::uint8_t>(((byte << 4) | (byte >> 4)) & 0xFF);
}

// A copy of `bytes` with every byte's halves exchanged.
[[nodiscard]] inline std::vector<std::uint8_t>
exchange_nibbles_copy(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = exchange_nibbles(bytes[i]);
    return out;
}

} // namespace dsp_device::capability::firmware
