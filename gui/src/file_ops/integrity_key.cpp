#include "gui/file_ops/integrity_key.h"

#include <string>

namespace merovane::file_ops {
namespace {

// Drawn once from a CSPRNG. Never change it: every exported profile file
// carries a tag under this key, and a new value would orphan them all.
constexpr std::array<std::uint8_t, IntegrityKey::size> built_in_key{
    0xe4, 0x36, 0xf8, 0xe9, 0x43, 0xa2, 0xcc, 0x77, 0x17, 0xc7, 0x0b, 0x91, 0xbc, 0x95, 0x61, 0x01,
    0x6d, 0x53, 0x50, 0xfe, 0xba, 0x5a, 0xbf, 0x1f, 0xc1, 0x19, 0x33, 0xca, 0x5c, 0xdb, 0x1d, 0xc5};

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

IntegrityKey IntegrityKey::built_in() {
    return IntegrityKey(built_in_key);
}

std::optional<IntegrityKey> IntegrityKey::from_hex(std::string_view hex) {
    if (hex.size() != 2 * size)
        return std::nullopt;
    std::array<std::uint8_t, size> bytes{};
    for (std::size_t i = 0; i < size; ++i) {
        int high = hex_digit(hex[2 * i]);
        int low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return IntegrityKey(bytes);
}

std::string IntegrityKey::to_hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (auto b : bytes_) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

} // namespace merovane::file_ops
