/*
 * Converts between bytes and standard padded Base64, working in groups of four symbols for three
 * bytes. Decoding is strict: a wrong length, a foreign character, misplaced padding or nonzero
 * leftover bits rejects the whole text, so a given byte sequence has exactly one accepted
 * spelling.
 */
#include "gui/self_update/base64.h"

#include <algorithm>
#include <array>

namespace merovane::self_update {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, including '=' and whitespace, which is how the
// decoder catches padding in the wrong place.
int symbol_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // Empty text passes and decodes to an empty vector, which differs from the nullopt of a
    // failure.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        bool last = at + 4 == text.size();
        std::size_t padding = 0;
        // Padding is recognised only at the end of the last group. In "A===" two signs count as
        // padding and the third fails the symbol lookup.
        if (last)
            padding = text[at + 3] == '=' ? (text[at + 2] == '=' ? 2 : 1) : 0;
        std::array<int, 4> v{};
        for (std::size_t i = 0; i < 4 - padding; ++i) {
            v[i] = symbol_value(text[at + i]);
            if (v[i] < 0)
                return std::nullopt;
        }
        // Padded positions stay 0 in v. "TWE=" has the values 19, 22 and 4, making 0x4D6100 and
        // the bytes 4D 61; "TWF=" makes 0x4D6140, whose low byte is not zero, so it is refused.
        std::uint32_t group =
            (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
            (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        // The bits below the last encoded byte must be zero.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

std::string encode_base64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // Only the last group can hold fewer than three bytes. The single byte 4D becomes
        // 0x4D0000, whose first two symbols are T and Q, and the rest is padding: "TQ==".
        std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (n > 1)
            group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (n > 2)
            group |= bytes[at + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += n > 1 ? alphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? alphabet[group & 63] : '=';
    }
    return out;
}

} // namespace merovane::self_update
