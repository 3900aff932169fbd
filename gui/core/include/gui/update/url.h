// Reading absolute URLs the way web browsers do (the WHATWG URL Standard's
// basic parser, without a base URL), for the URLs the update service names.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::update {

struct Url {
    // Lower case, without the ":".
    std::string scheme;
    // The host as written, ASCII letters in lower case; empty for URLs
    // without one.
    std::string host;
    std::optional<std::uint16_t> port;
    // The input with surrounding spaces and control characters removed, and
    // tabs and line breaks taken out, as the standard does.
    std::string text;
    friend bool operator==(const Url&, const Url&) = default;
};

// Parses `input` as an absolute URL; the error names the reason
// ("relative URL without a base", "empty host", "invalid port number",
// "invalid domain character", "invalid IPv4 address", "invalid IPv6 address").
[[nodiscard]] base::Result<Url, std::string> parse_absolute_url(std::string_view input);

// Whether the URL may be handed to the desktop's browser: http or https only.
[[nodiscard]] bool is_web_url(const Url& url);

} // namespace merovane::update
