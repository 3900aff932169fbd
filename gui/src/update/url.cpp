/*
 * Parses absolute URLs into scheme, host, port and the cleaned text, following the reading rules
 * web browsers use. parse_absolute_url works from left to right: it trims the input, reads the
 * scheme, cuts out the authority and then checks host and port. The IPv4 and IPv6 helpers only
 * judge whether an address is valid; they do not convert it. Path, query and fragment are not
 * checked and survive only inside the text.
 */
#include "gui/update/url.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace merovane::update {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Expects the scheme in lower case, which the caller ensures while copying it.
bool is_special(std::string_view scheme) {
    static constexpr std::array<std::string_view, 6> special = {"ftp",   "file", "http",
                                                                "https", "ws",   "wss"};
    return std::find(special.begin(), special.end(), scheme) != special.end();
}

bool is_forbidden_host_char(char c) {
    // The explicit length of 18 is needed because the literal starts with a NUL, which would
    // otherwise end the string at once. Bytes from 0x80 up are not refused.
    static constexpr std::string_view forbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|%", 18);
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
           forbidden.find(c) != std::string_view::npos;
}

// One IPv4 part: decimal, 0x-hex or 0-octal, as the standard reads them.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty())
        return std::nullopt;
    int radix = 10;
    // The size test keeps a lone "0" decimal. "0x" with nothing after it gives 0, while "08" fails
    // because 8 is not an octal digit.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : part) {
        // 99 marks a character that is no digit in any radix used here, so the test below rejects
        // it.
        int d = is_digit(c)                            ? c - '0'
                : (lower(c) >= 'a' && lower(c) <= 'f') ? lower(c) - 'a' + 10
                                                       : 99;
        if (d >= radix)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Stopping here keeps the next multiplication far inside 64 bits, however long the part
        // is. The exact limit is checked later by valid_if_ipv4.
        if (value > 0xFFFF'FFFFull * 256)
            return std::nullopt;
    }
    return value;
}

// A host whose last label is a number must be a valid IPv4 address.
bool valid_if_ipv4(std::string_view host) {
    std::string_view h = host;
    if (!h.empty() && h.back() == '.')
        h.remove_suffix(1);
    auto last_dot = h.rfind('.');
    std::string_view last = last_dot == std::string_view::npos ? h : h.substr(last_dot + 1);
    bool numeric_last = !last.empty() && (std::all_of(last.begin(), last.end(), is_digit) ||
                                          ((last.starts_with("0x") || last.starts_with("0X")) &&
                                           std::all_of(last.begin() + 2, last.end(), [](char c) {
                                               return std::isxdigit(static_cast<unsigned char>(c));
                                           })));
    // A name such as "example.com" is not an IPv4 candidate, so true here means no objection
    // rather than a valid address.
    if (!numeric_last)
        return true;
    std::vector<std::uint64_t> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = h.find('.', start);
        auto n = ipv4_number(h.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (!n)
            return false;
        parts.push_back(*n);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // Must come before the limit is computed: with more than five parts, 5 - parts.size() would
    // wrap round.
    if (parts.size() > 4)
        return false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] > 255)
            return false;
    // The last part fills all the bytes the earlier ones leave. For "1.2.3" there are three parts,
    // so the limit is 1 << 16 and the last may reach 65535; with four parts it is 256, and a
    // single part may use all 32 bits.
    std::uint64_t limit = 1ull << (8 * (5 - parts.size()));
    return parts.back() < limit;
}

// Takes the text between the brackets. It counts groups of one to four hex digits and allows a
// single "::", which stands for the missing zero groups.
bool valid_ipv6(std::string_view inside) {
    if (inside.empty())
        return false;
    std::size_t groups = 0;
    bool compressed = false;
    std::size_t i = 0;
    if (inside.starts_with("::")) {
        compressed = true;
        i = 2;
    }
    while (i < inside.size()) {
        std::size_t len = 0;
        while (i + len < inside.size() &&
               std::isxdigit(static_cast<unsigned char>(inside[i + len])))
            ++len;
        if (i + len < inside.size() && inside[i + len] == '.') {
            // An embedded IPv4 address ends the text and counts as two groups.
            auto v4 = inside.substr(i);
            if (std::count(v4.begin(), v4.end(), '.') != 3 || !valid_if_ipv4(v4))
                return false;
            for (std::size_t s = 0; s < v4.size();) {
                auto dot = v4.find('.', s);
                auto part = v4.substr(s, dot == std::string_view::npos ? dot : dot - s);
                if (part.empty() || !std::all_of(part.begin(), part.end(), is_digit))
                    return false;
                s = dot == std::string_view::npos ? v4.size() : dot + 1;
            }
            groups += 2;
            break;
        }
        if (len == 0 || len > 4)
            return false;
        ++groups;
        i += len;
        if (i == inside.size())
            break;
        if (inside[i] != ':')
            return false;
        ++i;
        if (i < inside.size() && inside[i] == ':') {
            if (compressed)
                return false;
            compressed = true;
            // Stepping past the second colon lets "1::" end here, while the branch below refuses a
            // single trailing colon, as in "1:".
            ++i;
        } else if (i == inside.size()) {
            return false;
        }
    }
    // With "::" at least one group must be left out, so "::1" passes with one group. Without it
    // all eight must be written.
    return compressed ? groups < 8 : groups == 8;
}

} // namespace

// On success the scheme and host are in lower case, but text keeps its letter case and any user
// name part. Failure returns a short message instead of a partial Url.
base::Result<Url, std::string> parse_absolute_url(std::string_view input) {
    // Surrounding C0 controls and spaces go, and tabs and line breaks inside.
    auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!input.empty() && outer(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && outer(input.back()))
        input.remove_suffix(1);
    std::string text;
    for (char c : input)
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;

    Url url;
    std::size_t colon = 0;
    if (text.empty() || !is_alpha(text[0]))
        return base::Err(std::string("relative URL without a base"));
    while (colon < text.size() && (is_alpha(text[colon]) || is_digit(text[colon]) ||
                                   text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon == text.size() || text[colon] != ':')
        return base::Err(std::string("relative URL without a base"));
    for (std::size_t i = 0; i < colon; ++i)
        url.scheme += lower(text[i]);
    std::string_view rest = std::string_view(text).substr(colon + 1);

    bool special = is_special(url.scheme);
    bool has_authority = false;
    if (special && url.scheme != "file") {
        // These schemes take any number of slashes of either kind, even none, so
        // "https:example.com" still has the host example.com. Other schemes have an authority only
        // after "//".
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
            rest.remove_prefix(1);
        has_authority = true;
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        has_authority = true;
    }
    if (has_authority) {
        std::size_t end = 0;
        while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#' &&
               !(special && rest[end] == '\\'))
            ++end;
        std::string_view authority = rest.substr(0, end);
        // The last "@" counts, so an earlier one belongs to the user part: "a@b@host" gives
        // "host".
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view host = authority;
        std::string_view port;
        // A bracketed address contains colons itself, so its port is sought only after the closing
        // bracket. The brackets stay in the stored host.
        if (authority.starts_with("[")) {
            auto close = authority.find(']');
            if (close == std::string_view::npos || !valid_ipv6(authority.substr(1, close - 1)))
                return base::Err(std::string("invalid IPv6 address"));
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty() && after.front() != ':')
                return base::Err(std::string("invalid IPv6 address"));
            if (!after.empty())
                port = after.substr(1);
        } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
            host = authority.substr(0, c);
            port = authority.substr(c + 1);
        }
        // An empty port, as in "host:", is accepted and leaves url.port as it was.
        if (!port.empty()) {
            if (!std::all_of(port.begin(), port.end(), is_digit))
                return base::Err(std::string("invalid port number"));
            std::uint32_t value = 0;
            for (char c : port) {
                value = value * 10 + static_cast<std::uint32_t>(c - '0');
                // Tested after every digit so that a long run of digits cannot overflow the 32-bit
                // value.
                if (value > 65535)
                    return base::Err(std::string("invalid port number"));
            }
            url.port = static_cast<std::uint16_t>(value);
        }
        if (host.empty() && special && url.scheme != "file")
            return base::Err(std::string("empty host"));
        if (!host.starts_with("[")) {
            for (char c : host)
                if (is_forbidden_host_char(c))
                    return base::Err(std::string("invalid domain character"));
            if (special && !valid_if_ipv4(host))
                return base::Err(std::string("invalid IPv4 address"));
        }
        for (char c : host)
            url.host += lower(c);
    }
    // The move has to come last, because rest, authority, host and port are all views into this
    // string.
    url.text = std::move(text);
    return url;
}

bool is_web_url(const Url& url) {
    return url.scheme == "http" || url.scheme == "https";
}

} // namespace merovane::update
