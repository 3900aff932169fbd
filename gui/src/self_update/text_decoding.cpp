/*
 * Turns the bytes of a text with a declared charset into UTF-8. charset_of takes the lower-case
 * label from a content type, and decode_text looks that label up in a table of iconv names. Known
 * labels go through iconv; the others, and a converter that cannot be opened, fall back to
 * lossy_utf8. Undecodable input does not fail the call but becomes U+FFFD. is_utf8 is the strict
 * counterpart, built on the same sequence check as lossy_utf8.
 */
#include "gui/self_update/text_decoding.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>

namespace merovane::self_update {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `b`, or 0.
std::size_t valid_sequence(std::span<const std::uint8_t> b) {
    if (b.empty())
        return 0;
    std::uint8_t c = b[0];
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    // Only the second byte's range depends on the first. E0 needs A0 or more and F0 needs 90 or
    // more, which bars overlong forms; ED stops at 9F to bar surrogates, and F4 at 8F to stay
    // within U+10FFFF. C0, C1 and F5 upwards start nothing.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid, and this test also keeps the
    // reads below in bounds.
    if (b.size() < n)
        return 0;
    if (b[1] < lo || b[1] > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b[i] < 0x80 || b[i] > 0xBF)
            return 0;
    return n;
}

// The names iconv knows for the labels a server is likely to send. As web
// browsers do, ASCII and Latin-1 are read as Windows-1252.
std::string_view iconv_name(std::string_view label) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> table = {{
        {"us-ascii", "WINDOWS-1252"},
        {"ascii", "WINDOWS-1252"},
        {"iso-8859-1", "WINDOWS-1252"},
        {"latin1", "WINDOWS-1252"},
        {"windows-1252", "WINDOWS-1252"},
        {"iso-8859-2", "ISO-8859-2"},
        {"iso-8859-3", "ISO-8859-3"},
        {"iso-8859-4", "ISO-8859-4"},
        {"iso-8859-5", "ISO-8859-5"},
        {"iso-8859-6", "ISO-8859-6"},
        {"iso-8859-7", "ISO-8859-7"},
        {"iso-8859-8", "ISO-8859-8"},
        {"iso-8859-10", "ISO-8859-10"},
        {"iso-8859-13", "ISO-8859-13"},
        {"iso-8859-14", "ISO-8859-14"},
        {"iso-8859-15", "ISO-8859-15"},
        {"iso-8859-16", "ISO-8859-16"},
        {"windows-1250", "WINDOWS-1250"},
        {"windows-1251", "WINDOWS-1251"},
        {"windows-1253", "WINDOWS-1253"},
        {"windows-1254", "WINDOWS-1254"},
        {"windows-1255", "WINDOWS-1255"},
        {"windows-1256", "WINDOWS-1256"},
        {"windows-1257", "WINDOWS-1257"},
        {"windows-1258", "WINDOWS-1258"},
        {"koi8-r", "KOI8-R"},
        {"koi8-u", "KOI8-U"},
        {"utf-16le", "UTF-16LE"},
        {"utf-16be", "UTF-16BE"},
        {"utf-16", "UTF-16LE"},
    }};
    // The match is exact, so labels must already be in lower case, as charset_of returns them.
    // "utf-8" is not in the table and gets the empty result, which decode_text takes as UTF-8.
    for (const auto& [name, iconv] : table)
        if (name == label)
            return iconv;
    return {};
}

// Closes the descriptor on each way out of convert, also when growing the output throws. It must
// hold only a descriptor that iconv_open really returned.
struct IconvCloser {
    iconv_t cd;
    ~IconvCloser() { iconv_close(cd); }
};

// Converts with iconv, replacing each undecodable unit (one byte, or two in
// UTF-16) with U+FFFD.
std::string convert(std::span<const std::uint8_t> bytes, const std::string& from) {
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return lossy_utf8(bytes);
    IconvCloser closer{cd};
    std::size_t unit = from.starts_with("UTF-16") ? 2 : 1;
    std::string out;
    std::array<char, 1024> buffer{};
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t in_left = bytes.size();
    // Each round gives iconv the whole empty buffer, while in and in_left keep their place between
    // rounds. A full buffer (E2BIG) is therefore no error: its content is already in out and the
    // next round carries on.
    while (in_left > 0) {
        char* o = buffer.data();
        std::size_t o_left = buffer.size();
        std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer.data(), buffer.size() - o_left);
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (cut off at the end): replace one unit and go on.
        out += replacement;
        // An odd last byte in UTF-16 leaves in_left at 1; taking the smaller value skips 1 and not
        // 2, so in_left ends at 0 instead of wrapping round.
        std::size_t skip = std::min(unit, in_left);
        in += skip;
        in_left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

std::string charset_of(std::string_view content_type) {
    std::string lower;
    for (char c : content_type)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view rest = lower;
    // Each pass drops the text up to the next semicolon, so the loop ends, and the media type
    // before the first one is not searched. For `Text/HTML; Charset="UTF-8" ; x=1` the second
    // parameter is cut off, then the space and the quotes, which leaves utf-8.
    while (true) {
        auto semi = rest.find(';');
        if (semi == std::string_view::npos)
            return {};
        rest.remove_prefix(semi + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!rest.starts_with("charset="))
            continue;
        std::string_view value = rest.substr(8);
        value = value.substr(0, value.find(';'));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        // The size test matters for a lone quote, which is both front and back and would make
        // size() - 2 wrap round.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // value is a view into the local lower, so a copy must be returned.
        return std::string(value);
    }
}

std::string lossy_utf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t n = valid_sequence(bytes);
        // One byte is replaced at a time: E2 82 41 gives two U+FFFD and then "A".
        if (n == 0) {
            out += replacement;
            n = 1;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data()), n);
        }
        bytes = bytes.subspan(n);
    }
    return out;
}

bool is_utf8(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        std::size_t n = valid_sequence(bytes);
        if (n == 0)
            return false;
        bytes = bytes.subspan(n);
    }
    return true;
}

std::string decode_text(std::span<const std::uint8_t> bytes, std::string_view charset) {
    std::string_view name = iconv_name(charset);
    if (name.empty())
        return lossy_utf8(bytes);
    return convert(bytes, std::string(name));
}

} // namespace merovane::self_update
