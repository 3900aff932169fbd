// Any text as a version, against a plain reading of the rules on ASCII
// texts (where the white space to trim is tab to carriage return and
// space): trim, split at ".", read the first three pieces as "+"-optional
// decimal numbers of at most 4,294,967,295. A version that reads must also
// read the same from its own text form.
#include "gui/self_update/version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace c = merovane::self_update;

std::optional<std::uint32_t> piece_value(std::string_view piece) {
    if (piece.starts_with("+"))
        piece.remove_prefix(1);
    if (piece.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : piece) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        if (value > 0xFFFF'FFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<c::Version> ascii_reading(std::string_view text) {
    const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (pieces.size() < 3)
        return std::nullopt;
    const auto major = piece_value(pieces[0]);
    const auto minor = piece_value(pieces[1]);
    const auto patch = piece_value(pieces[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    return c::Version{*major, *minor, *patch};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto version = c::parse_version(text);
    bool ascii = true;
    for (const char ch : text)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii && version != ascii_reading(text))
        std::abort();
    if (version && c::parse_version(c::version_text(*version)) != version)
        std::abort();
    return 0;
}
