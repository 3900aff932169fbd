/*
 * Parses an absolute URL by the rules of the WHATWG URL standard and writes it back in one normal
 * form. parse_absolute_url cleans the text, reads the scheme, cuts the fragment and query off the
 * end, then hands the authority to parse_authority and parse_host and the path to parse_path.
 * Their results gather in one Parts, which serialise joins into the text of the Url. The first
 * error ends the parse and comes back as a short message.
 */
#include "gui/self_update/url.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <idn2.h>
#include <memory>
#include <optional>
#include <vector>

namespace merovane::self_update {

namespace {

using Failure = base::Err<std::string>;

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Call it only with a character that is_hex accepts. Setting bit 0x20 folds upper case into lower,
// so 'B' becomes 'b' and gives 1 + 10 = 11.
int hex_value(char c) {
    return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
// Touches ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass through
// unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "ftp")
        return 21;
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    return std::nullopt;
}

// "file" is named on its own because it has no default port, and default_port therefore returns
// nothing for it.
bool is_special(std::string_view scheme) {
    return scheme == "file" || default_port(scheme).has_value();
}

// The percent-encode sets, by the bytes of ASCII they add to the C0 control
// set (C0 controls and everything above U+007E, byte by byte of UTF-8).
constexpr std::string_view fragment_set = " \"<>`";
constexpr std::string_view query_set = " \"#<>";
constexpr std::string_view special_query_set = " \"#<>'";
constexpr std::string_view path_set = " \"#<>?^`{}";
constexpr std::string_view userinfo_set = " \"#<>?^`{}/:;=@[\\]|";

// Appends to `out`. "%" is in none of the sets above, so escapes already in the input are not
// encoded twice: "a%20b c" gives "a%20b%20c" with path_set.
void percent_encode(std::string& out, std::string_view in, std::string_view set) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char ch : in) {
        // Without the unsigned cast, bytes above 0x7F could be negative, and the shift below would
        // index outside `digits`. The two UTF-8 bytes C3 A9 become "%C3%A9".
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b > 0x7E || set.find(ch) != std::string_view::npos) {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0xF];
        } else {
            out += ch;
        }
    }
}

// A "%" without two hex digits after it stays as it is, as in "%4" or "%zz". Decoding is a single
// pass, so "%2541" gives "%41" and not "A".
std::string percent_decode(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
            out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

bool is_forbidden_host_char(char c) {
    // The length is spelled out because the set begins with a NUL; built from the bare literal,
    // the view would end there and be empty.
    static constexpr std::string_view forbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
    return forbidden.find(c) != std::string_view::npos;
}
// Runs on a host that is already decoded, so a "%" still present comes from a broken or doubled
// escape, and the host is refused.
bool is_forbidden_domain_char(char c) {
    const auto b = static_cast<unsigned char>(c);
    return is_forbidden_host_char(c) || b < 0x20 || c == '%' || b == 0x7F;
}

// One IPv4 part: decimal, 0x-hex or 0-octal, as the standard reads them;
// nothing when it is not a number. Saturates far above any valid part.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty())
        return std::nullopt;
    int radix = 10;
    // A lone "0" is too short for either prefix and stays decimal. "0x" leaves no digits and
    // counts as 0, while "08" fails because 8 is not an octal digit.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        // 99 is above each radix, so a character that is no digit at all fails the same test as a
        // digit too large for the radix.
        const int d = is_hex(c) ? hex_value(c) : 99;
        if (d >= radix)
            return std::nullopt;
        // The cap of 2^40 lies above the largest limit parse_ipv4 tests, 2^32, and keeps the
        // product within 64 bits however long the part is.
        value = std::min<std::uint64_t>(value * static_cast<std::uint64_t>(radix) +
                                            static_cast<std::uint64_t>(d),
                                        std::uint64_t{1} << 40);
    }
    return value;
}

// Returns at least one part, so callers may use back() directly: "" gives one empty part, and "a."
// gives "a" and an empty one. The views point into `s`.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Whether the domain's last label (a final empty one aside) is a number, in
// which case the domain must be an IPv4 address.
bool ends_in_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit))
        return true;
    // A bare "0x" passes too, as all_of holds for an empty range. "foo.0x" is therefore sent to
    // parse_ipv4, where "foo" makes it fail.
    return (last.starts_with("0x") || last.starts_with("0X")) &&
           std::all_of(last.begin() + 2, last.end(), is_hex);
}

base::Result<std::string, std::string> parse_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return Failure("invalid IPv4 address");
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        auto n = ipv4_number(part);
        if (!n)
            return Failure("invalid IPv4 address");
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255)
            return Failure("invalid IPv4 address");
    if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size()))))
        return Failure("invalid IPv4 address");
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// The standard's IPv6 parser over the text between the brackets, and the
// address serialised: lower-case hexadecimal, the first longest run of two
// or more zero pieces compressed.
base::Result<std::string, std::string> parse_ipv6(std::string_view in) {
    const auto bad = [] { return Failure("invalid IPv6 address"); };
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t i = 0;
    // Past the end this yields NUL, which is neither a hex digit nor "." nor ":", so the
    // look-ahead below needs no bounds checks of its own.
    const auto at = [&](std::size_t k) { return k < in.size() ? in[k] : '\0'; };
    if (at(0) == ':') {
        if (at(1) != ':')
            return bad();
        i = 2;
        // A leading "::" uses up piece 0, which stays zero. `compress` holds the index of the
        // first piece after the gap, here 1.
        compress = ++piece;
    }
    while (i < in.size()) {
        if (piece == 8)
            return bad();
        if (in[i] == ':') {
            if (compress)
                return bad();
            ++i;
            compress = ++piece;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        // Four hex digits at most keep the value within 16 bits. A fifth is left unread and fails
        // the check after the group.
        while (length < 4 && is_hex(at(i))) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(in[i]));
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            if (length == 0)
                return bad();
            // The digits just read were really the first decimal part of an embedded IPv4 address,
            // so step back and read them again in base 10. That address takes two pieces, hence
            // the limit of 6.
            i -= length;
            if (piece > 6)
                return bad();
            std::size_t numbers_seen = 0;
            while (i < in.size()) {
                std::optional<std::uint32_t> v4;
                if (numbers_seen > 0) {
                    if (in[i] == '.' && numbers_seen < 4)
                        ++i;
                    else
                        return bad();
                }
                if (!is_digit(at(i)))
                    return bad();
                while (is_digit(at(i))) {
                    const auto n = static_cast<std::uint32_t>(in[i] - '0');
                    // A part that is already 0 may not take another digit, so "0" is valid but
                    // "01" is refused rather than read as octal.
                    if (!v4)
                        v4 = n;
                    else if (*v4 == 0)
                        return bad();
                    else
                        v4 = *v4 * 10 + n;
                    if (*v4 > 255)
                        return bad();
                    ++i;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return bad();
            break;
        }
        if (at(i) == ':') {
            ++i;
            // A single colon has to be followed by something. In "1::" the second colon follows,
            // and the next round takes it as the gap.
            if (i == in.size())
                return bad();
        } else if (i < in.size()) {
            return bad();
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Moves the pieces read after the gap to the end, last one first. For "1::2:3", `compress`
        // is 2 and `piece` is 4, so there are two swaps: 3 goes from index 3 to 7, then 2 from
        // index 2 to 6. The zeros swapped back form the gap.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return bad();
    }

    std::optional<std::size_t> run_start;
    // Starting at 1 leaves a single zero piece uncompressed, and the strict comparison below keeps
    // the first of two equally long runs.
    std::size_t run_length = 1;
    for (std::size_t k = 0; k < 8;) {
        std::size_t n = 0;
        while (k + n < 8 && address[k + n] == 0)
            ++n;
        if (n > run_length) {
            run_start = k;
            run_length = n;
        }
        k += n == 0 ? 1 : n;
    }
    std::string out = "[";
    bool ignore_zero = false;
    for (std::size_t k = 0; k < 8; ++k) {
        if (ignore_zero && address[k] == 0)
            continue;
        ignore_zero = false;
        if (run_start && *run_start == k) {
            // The piece before the run has already written its own colon, so only a run at the
            // very start writes both: 1, six zeros, 1 gives "1:", ":" and "1", that is "[1::1]".
            out += k == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        // Digits go in front from the lowest up, and the test comes after the insert, so zero
        // still prints "0". 0x1a0 grows as "0", "a0", "1a0".
        for (std::uint16_t v = address[k];; v = static_cast<std::uint16_t>(v >> 4)) {
            hex.insert(hex.begin(), digits[v & 0xF]);
            if (v < 16)
                break;
        }
        out += hex;
        if (k != 7)
            out += ':';
    }
    return out + "]";
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

bool has_ace_label(std::string_view domain) {
    for (const auto label : split_dots(domain))
        if (label.size() >= 4 && lower_ascii(label.substr(0, 4)) == "xn--")
            return true;
    return false;
}

// libidn2 returns a buffer allocated with malloc, so it has to be released with free and not with
// delete.
struct IdnFree {
    void operator()(char* p) const { std::free(p); }
};

// UTS 46 maps U+1E9E (capital sharp s) to U+00DF since Unicode 15.1, and
// to "ss" before; libidn2's tables are older, and would read a host as
// another one. The newer mapping is applied first; non-transitional
// processing then keeps the U+00DF.
std::string map_capital_sharp_s(std::string domain) {
    static constexpr std::string_view capital = "\xE1\xBA\x9E";
    static constexpr std::string_view small = "\xC3\x9F";
    // Each replacement shortens the string by one byte, and the search goes on right after the two
    // bytes just written.
    for (auto at = domain.find(capital); at != std::string::npos;
         at = domain.find(capital, at + small.size()))
        domain.replace(at, capital.size(), small);
    return domain;
}

// Domain to ASCII: plain ASCII names without "xn--" labels are only
// lower-cased; the others go through IDNA processing.
base::Result<std::string, std::string> domain_to_ascii(const std::string& domain) {
    if (is_ascii(domain) && !has_ace_label(domain))
        return lower_ascii(domain);
    const std::string mapped = map_capital_sharp_s(domain);
    char* raw = nullptr;
    const int rc = idn2_to_ascii_8z(mapped.c_str(), &raw, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    // Takes ownership before the return code is looked at, so the buffer is released on the
    // failure path as well.
    const std::unique_ptr<char, IdnFree> ascii(raw);
    if (rc != IDN2_OK || !ascii)
        return Failure("invalid international domain name");
    std::string out = lower_ascii(ascii.get());
    // The mapping can drop characters altogether, such as a soft hyphen, so a host that was not
    // empty may come out empty.
    if (out.empty())
        return Failure("empty host");
    return out;
}

// Decodes each sequence rather than only checking its shape, so that overlong forms, surrogates
// and values above U+10FFFF are refused as well.
bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        // Indexed by sequence length; entries 0 and 1 are fillers. C0 AF decodes to 0x2F, below
        // the 0x80 that two bytes must reach, and is refused as overlong.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The host parser: `special` for the special schemes (domains, IPv4),
// otherwise an opaque host.
base::Result<std::string, std::string> parse_host(std::string_view input, bool special) {
    if (input.starts_with("[")) {
        if (!input.ends_with("]") || input.size() < 2)
            return Failure("invalid IPv6 address");
        return parse_ipv6(input.substr(1, input.size() - 2));
    }
    if (!special) {
        // An opaque host is neither decoded nor lower-cased. "%" is allowed in it, so its escapes
        // stay as written.
        for (const char c : input)
            if (is_forbidden_host_char(c))
                return Failure("invalid domain character");
        std::string out;
        percent_encode(out, input, "");
        return out;
    }
    // Decoding comes before all the checks, so they see the real characters: "ex%61mple.com"
    // becomes "example.com", and "a%2Fb" is refused for its "/". Escapes can yield any bytes,
    // hence the UTF-8 test.
    const std::string domain = percent_decode(input);
    if (!is_utf8(domain))
        return Failure("invalid international domain name");
    auto ascii = domain_to_ascii(domain);
    if (!ascii)
        return ascii;
    for (const char c : *ascii)
        if (is_forbidden_domain_char(c))
            return Failure("invalid domain character");
    // Tested on the ASCII form, because IDNA processing turns full-width digits into plain ones
    // and can thus produce a numeric last label.
    if (ends_in_number(*ascii))
        return parse_ipv4(*ascii);
    return ascii;
}

bool is_single_dot(std::string_view s) {
    return s == "." || lower_ascii(s) == "%2e";
}
bool is_double_dot(std::string_view s) {
    const std::string l = lower_ascii(s);
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}
// Accepts "C:" and, unless `normalized_only` is set, "C|" too. parse_path stores the second as
// "C:", so segments already in the path are tested in the strict form.
bool is_drive_letter(std::string_view s, bool normalized_only = false) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized_only && s[1] == '|'));
}

// The path state over `in` (up to a "?" or "#"): segments percent-encoded,
// dot segments resolved.
void parse_path(std::string_view in, bool special, bool file, std::vector<std::string>& path) {
    std::size_t i = 0;
    while (true) {
        std::size_t end = i;
        while (end < in.size() && in[end] != '/' && !(special && in[end] == '\\'))
            ++end;
        const std::string_view segment = in.substr(i, end - i);
        const bool last = end == in.size();
        if (is_double_dot(segment)) {
            // Going up from an empty path does nothing, and a file URL keeps its drive: "C:/.."
            // stays at "C:".
            if (!path.empty() && !(file && path.size() == 1 && is_drive_letter(path[0], true)))
                path.pop_back();
            // A final dot segment leaves an empty one, which prints as a trailing slash: "a/b/.."
            // gives "a" and "", that is "/a/".
            if (last)
                path.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last)
                path.emplace_back();
        } else {
            std::string encoded;
            percent_encode(encoded, segment, path_set);
            // Only the first segment of a file path can be a drive letter. "|" is not in path_set,
            // so it reaches this test unencoded.
            if (file && path.empty() && is_drive_letter(encoded))
                encoded[1] = ':';
            path.push_back(std::move(encoded));
        }
        if (last)
            return;
        i = end + 1;
    }
}

// Holds the pieces already encoded. Absent and empty differ: no host prints nothing, while an
// empty one still prints "//", and an empty query still prints "?". When `opaque_path` is set,
// serialise ignores `path`.
struct Parts {
    std::string username;
    std::string password;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::vector<std::string> path;
    std::optional<std::string> opaque_path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// The authority (userinfo, host, port) of a URL with one.
base::Result<void, std::string>
parse_authority(std::string_view authority, const std::string& scheme, bool special, Parts& parts) {
    // The last "@" ends the userinfo, and earlier ones are encoded as part of it: "a@b@h" has the
    // user name "a%40b" and the host "h".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        if (authority.empty())
            return Failure("invalid credentials");
        const auto colon = userinfo.find(':');
        percent_encode(parts.username, userinfo.substr(0, colon), userinfo_set);
        if (colon != std::string_view::npos)
            percent_encode(parts.password, userinfo.substr(colon + 1), userinfo_set);
    }
    // The port follows the last ":" outside brackets.
    std::string_view host = authority;
    std::optional<std::string_view> port;
    bool inside_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[')
            inside_brackets = true;
        else if (authority[i] == ']')
            inside_brackets = false;
        else if (authority[i] == ':' && !inside_brackets) {
            host = authority.substr(0, i);
            port = authority.substr(i + 1);
            break;
        }
    }
    if (host.empty()) {
        if (special || port)
            return Failure("empty host");
        if (!parts.username.empty() || !parts.password.empty())
            return Failure("invalid credentials");
        parts.host = "";
        return {};
    }
    auto parsed = parse_host(host, special);
    if (!parsed)
        return base::Err(std::move(parsed).error());
    parts.host = std::move(*parsed);
    if (port && !port->empty()) {
        // Testing the limit after each digit keeps `value` from overflowing however long the text
        // is. Leading zeros are accepted, and an empty port, as in "h:", counts as none.
        std::uint32_t value = 0;
        for (const char c : *port) {
            if (!is_digit(c))
                return Failure("invalid port number");
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535)
                return Failure("invalid port number");
        }
        if (default_port(scheme) != value)
            parts.port = static_cast<std::uint16_t>(value);
    }
    return {};
}

std::string serialise(const std::string& scheme, const Parts& parts) {
    std::string out = scheme + ":";
    if (parts.host) {
        out += "//";
        if (!parts.username.empty() || !parts.password.empty()) {
            out += parts.username;
            if (!parts.password.empty())
                out += ":" + parts.password;
            out += "@";
        }
        out += *parts.host;
        if (parts.port)
            out += ":" + std::to_string(*parts.port);
    }
    if (parts.opaque_path) {
        out += *parts.opaque_path;
    } else {
        if (!parts.host && parts.path.size() > 1 && parts.path[0].empty())
            out += "/.";
        for (const auto& segment : parts.path)
            out += "/" + segment;
    }
    if (parts.query)
        out += "?" + *parts.query;
    if (parts.fragment)
        out += "#" + *parts.fragment;
    return out;
}

} // namespace

base::Result<Url, std::string> parse_absolute_url(std::string_view input) {
    // Surrounding C0 controls and spaces go, and tabs and line breaks inside.
    const auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!input.empty() && outer(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && outer(input.back()))
        input.remove_suffix(1);
    // `rest` below is a view into this string, so it has to outlive the parsing; the parts and the
    // result hold copies.
    std::string text;
    for (const char c : input)
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;

    if (text.empty() || !is_alpha(text[0]))
        return Failure("relative URL without a base");
    std::size_t colon = 0;
    while (colon < text.size() && (is_alpha(text[colon]) || is_digit(text[colon]) ||
                                   text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon == text.size() || text[colon] != ':')
        return Failure("relative URL without a base");
    const std::string scheme = lower_ascii(std::string_view(text).substr(0, colon));
    std::string_view rest = std::string_view(text).substr(colon + 1);
    const bool special = is_special(scheme);
    const bool file = scheme == "file";
    // A backslash separates like a slash in special schemes only; elsewhere it is an ordinary
    // character.
    const auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };

    Parts parts;
    // The fragment, then the query, come off the end first.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment.emplace();
        percent_encode(*parts.fragment, rest.substr(hash + 1), fragment_set);
        rest = rest.substr(0, hash);
    }
    // A "?" behind the "#" has already gone with the fragment, so "x:y#a?b" has the fragment "a?b"
    // and no query.
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query.emplace();
        percent_encode(*parts.query, rest.substr(question + 1),
                       special ? special_query_set : query_set);
        rest = rest.substr(0, question);
    }

    bool has_path_start = false;
    if (file) {
        parts.host = "";
        if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
            rest.remove_prefix(2);
            std::size_t end = 0;
            while (end < rest.size() && !is_slash(rest[end]))
                ++end;
            const std::string_view host = rest.substr(0, end);
            if (is_drive_letter(host)) {
                // "file://C:/x" names a path, not a host.
            } else {
                if (!host.empty()) {
                    // The host goes straight to parse_host, so a file URL can have neither
                    // credentials nor a port: the "@" or ":" is a forbidden character there.
                    auto parsed = parse_host(host, true);
                    if (!parsed)
                        return base::Err(std::move(parsed).error());
                    parts.host = *parsed == "localhost" ? "" : std::move(*parsed);
                }
                rest.remove_prefix(end);
            }
        }
        has_path_start = true;
    } else if (special) {
        while (!rest.empty() && is_slash(rest.front()))
            rest.remove_prefix(1);
        std::size_t end = 0;
        while (end < rest.size() && !is_slash(rest[end]))
            ++end;
        if (auto ok = parse_authority(rest.substr(0, end), scheme, special, parts); !ok)
            return base::Err(std::move(ok).error());
        rest.remove_prefix(end);
        has_path_start = true;
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t end = 0;
        while (end < rest.size() && rest[end] != '/')
            ++end;
        if (auto ok = parse_authority(rest.substr(0, end), scheme, special, parts); !ok)
            return base::Err(std::move(ok).error());
        rest.remove_prefix(end);
        has_path_start = !rest.empty();
    } else if (rest.starts_with("/")) {
        has_path_start = true;
    } else {
        parts.opaque_path.emplace();
        percent_encode(*parts.opaque_path, rest, "");
    }

    if (has_path_start) {
        // The path starts after one slash (a special URL's path always
        // starts, even when nothing follows the authority).
        if (!rest.empty() && is_slash(rest.front()))
            rest.remove_prefix(1);
        parse_path(rest, special, file, parts.path);
    }

    Url url;
    url.scheme = scheme;
    url.host = parts.host.value_or("");
    // Empty when the port was left out and also when it is the scheme's default, so a caller that
    // connects has to fill that in itself.
    url.port = parts.port;
    url.text = serialise(scheme, parts);
    return url;
}

bool is_web_url(const Url& url) {
    return url.scheme == "http" || url.scheme == "https";
}

} // namespace merovane::self_update
