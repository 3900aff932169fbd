/*
 * Table-driven CRC-32 over reflected bits, with two starting registers: the usual all-ones one,
 * and one that gives the result as if four zero bytes stood before the data.
 */
#include "dsp_protocol/crc32.h"

#include <array>

namespace dsp_protocol {

namespace {

constexpr std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto crc_table = make_table();

// Takes a raw register and inverts on return, so a finished CRC cannot be passed back in to
// continue it.
std::uint32_t run(std::uint32_t reg, base::ByteSpan bytes) {
    for (std::uint8_t b : bytes)
        reg = crc_table[(reg ^ b) & 0xFFU] ^ (reg >> 8);
    return ~reg;
}

// The register after four zero bytes from the all-ones start.
constexpr std::uint32_t zero_prefixed_seed = 0xDEBB20E3U;

} // namespace

std::uint32_t crc32_ieee(base::ByteSpan bytes) {
    return run(0xFFFFFFFFU, bytes);
}

std::uint32_t crc32_zero_prefixed(base::ByteSpan bytes) {
    return run(zero_prefixed_seed, bytes);
}

} // namespace dsp_protocol
