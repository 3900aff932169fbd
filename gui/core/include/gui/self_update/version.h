// Version: a release number of three unsigned 32-bit parts, its order, its
// text forms and its reader.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::self_update {

// Ordered by major, then minor, then patch: a release is newer than another
// when it is greater.
struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    friend auto operator<=>(const Version&, const Version&) = default;
};

// The version of this build, as its text.
inline constexpr std::string_view running_version_text = "26.9.1";

// The short source revision this build was made from ("4d1a0e6").
[[nodiscard]] std::string_view build_revision();

// "26.9.1": the three parts in decimal joined by ".".
[[nodiscard]] std::string version_text(const Version& version);

// "Version { major: 26, minor: 9, patch: 1 }", the form logs and error
// debug texts use.
[[nodiscard]] std::string version_log_form(const Version& version);

// Reads a dotted version text such as "26.9.1": Unicode white space around
// it is removed, then the first three pieces between "." must each be ASCII
// digits (one leading "+" allowed) of at most 4,294,967,295; pieces after the
// third are not looked at. None when the text does not read.
[[nodiscard]] std::optional<Version> parse_version(std::string_view text);

// The running version as a Version; none only if the build's text were not
// a version.
[[nodiscard]] std::optional<Version> running_version();

} // namespace merovane::self_update
