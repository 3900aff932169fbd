/*
 * Reads, compares against nothing, and prints three-part version numbers, and exposes the commit
 * the build was made from. parse_version trims the text and passes each dotted piece to
 * read_piece; one bad piece makes the whole version absent. running_version puts the program's own
 * version text through the same parser.
 */
#include "gui/self_update/version.h"

#include "gui/self_update/white_space.h"
#include "merovane_commit.h" // generated at build time

#include <array>
#include <fmt/format.h>

namespace merovane::self_update {

std::string_view build_revision() {
    return MEROVANE_COMMIT;
}

namespace {

// Accepts one leading "+", so "+7" is 7, but "+" alone is nothing. The limit is tested after each
// digit, so the 64-bit sum cannot wrap.
std::optional<std::uint32_t> read_piece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFF'FFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::string version_text(const Version& version) {
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

std::string version_log_form(const Version& version) {
    // Doubled braces are how fmt prints a literal brace.
    return fmt::format("Version {{ major: {}, minor: {}, patch: {} }}", version.major,
                       version.minor, version.patch);
}

std::optional<Version> parse_version(std::string_view text) {
    text = self_update::trim_white_space(text);
    std::array<std::uint32_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t dot = text.find('.');
        // Fewer than three pieces: the text ends before the third.
        if (dot == std::string_view::npos && i < 2)
            return std::nullopt;
        auto part = read_piece(text.substr(0, dot));
        if (!part)
            return std::nullopt;
        parts[i] = *part;
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return Version{parts[0], parts[1], parts[2]};
}

std::optional<Version> running_version() {
    return parse_version(running_version_text);
}

} // namespace merovane::self_update
