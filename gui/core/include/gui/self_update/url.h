// Reading absolute URLs the way web browsers do (the WHATWG URL Standard's
// basic parser, without a base URL), for the URLs the update service names,
// and writing them back in the standard's serialised form.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::self_update {

struct Url {
    // Lower case, without the ":".
    std::string scheme;
    // The serialised host: a domain in lower-case ASCII (international
    // names in their "xn--" form), a dotted IPv4 address, a bracketed
    // compressed IPv6 address, or an opaque host percent-encoded. Empty for
    // URLs without one.
    std::string host;
    // The port, absent when none was given or it is the scheme's default.
    std::optional<std::uint16_t> port;
    // The whole URL serialised (the standard's href): scheme and host
    // lower-cased, the default port dropped, dot segments resolved, and
    // what must be percent-encoded encoded. This is the form to hand on.
    std::string text;
    friend bool operator==(const Url&, const Url&) = default;
};

// Parses `input` as an absolute URL; the error names the reason
// ("relative URL without a base", "empty host", "invalid port number",
// "invalid domain character", "invalid international domain name",
// "invalid IPv4 address", "invalid IPv6 address", "invalid credentials").
// International domain names are processed by libidn2 (IDNA2008 with the
// TR46 mapping, non-transitional: "ß" and "ẞ" stay a sharp s), which refuses
// a few names that browsers' UTS 46 processing accepts, such as symbols;
// such a URL is refused rather than misread.
[[nodiscard]] base::Result<Url, std::string> parse_absolute_url(std::string_view input);

// Whether the URL may be handed to the desktop's browser: http or https only.
[[nodiscard]] bool is_web_url(const Url& url);

} // namespace merovane::self_update
