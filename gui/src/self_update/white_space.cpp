#include "gui/self_update/white_space.h"

#include <cstddef>
#include <cstdint>

namespace merovane::self_update {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The length of the white-space character that starts `text`, or 0.
std::size_t leading_white_space(std::string_view text) {
    if (text.empty())
        return 0;
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    if (b(0) < 0x80)
        return is_white_space(b(0)) ? 1 : 0;
    // Every White_Space character above ASCII is two or three bytes long.
    if ((b(0) & 0xE0) == 0xC0 && text.size() >= 2 && (b(1) & 0xC0) == 0x80) {
        char32_t c = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        return c >= 0x80 && is_white_space(c) ? 2 : 0;
    }
    if ((b(0) & 0xF0) == 0xE0 && text.size() >= 3 && (b(1) & 0xC0) == 0x80 &&
        (b(2) & 0xC0) == 0x80) {
        char32_t c = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        return c >= 0x800 && is_white_space(c) ? 3 : 0;
    }
    return 0;
}

// The length of the white-space character that ends `text`, or 0.
std::size_t trailing_white_space(std::string_view text) {
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n)
        if (leading_white_space(text.substr(text.size() - n)) == n)
            return n;
    return 0;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = leading_white_space(text))
        text.remove_prefix(n);
    while (std::size_t n = trailing_white_space(text))
        text.remove_suffix(n);
    return text;
}

} // namespace merovane::self_update
