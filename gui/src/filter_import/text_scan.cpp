#include "gui/filter_import/text_scan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace merovane::filter_import {
namespace {

// The Unicode White_Space property (PropList.txt).
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point starting at `text[i]` and its length; length 0 when the
// bytes there are not a well-formed UTF-8 sequence.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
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
        return {0, 0};
    }
    if (i + length > text.size())
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return {c, length};
}

// The length of the white-space character ending at `end`, or 0.
std::size_t white_space_suffix(std::string_view text, std::size_t end) {
    // A character is at most four bytes; find its lead byte.
    for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
        const auto b = static_cast<std::uint8_t>(text[end - length]);
        if ((b & 0xC0) == 0x80)
            continue;
        auto [c, decoded] = decode_at(text, end - length);
        return decoded == length && is_white_space(c) ? length : 0;
    }
    return 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An exponent's digits are read up to this magnitude.
constexpr long long exponent_limit = 1'000'000'000'000'000LL;

} // namespace

std::optional<std::string_view> LineCursor::next() {
    if (start_ >= text_.size())
        return std::nullopt;
    std::size_t end = text_.find('\n', start_);
    const bool last = end == std::string_view::npos;
    if (last)
        end = text_.size();
    std::string_view line = text_.substr(start_, end - start_);
    if (!last && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    start_ = last ? text_.size() : end + 1;
    return line;
}

std::size_t LineCursor::count_rest() const {
    if (start_ >= text_.size())
        return 0;
    const std::string_view rest = text_.substr(start_);
    const auto feeds = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
    return rest.back() == '\n' ? feeds : feeds + 1;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    while (auto line = cursor.next())
        lines.push_back(*line);
    return lines;
}

std::size_t white_space_prefix(std::string_view text) {
    if (text.empty())
        return 0;
    auto [c, length] = decode_at(text, 0);
    return length != 0 && is_white_space(c) ? length : 0;
}

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = white_space_prefix(text))
        text.remove_prefix(n);
    while (std::size_t n = white_space_suffix(text, text.size()))
        text.remove_suffix(n);
    return text;
}

std::vector<std::string_view> split_white_space(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    std::size_t start = 0;
    while (i < text.size()) {
        if (pieces.size() >= limit)
            return pieces;
        auto [c, length] = decode_at(text, i);
        if (length != 0 && is_white_space(c)) {
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            i += length;
            start = i;
        } else {
            i += length == 0 ? 1 : length;
        }
    }
    if (start < text.size() && pieces.size() < limit)
        pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<double> read_decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissa_start = i;
    std::size_t digits = 0;
    std::size_t integer_digits = 0;
    // Where the first non-zero digit stands: its place among the integer
    // digits (counted from the left, 1-based), or among the fraction digits.
    std::size_t first_integer_place = 0;
    std::size_t first_fraction_place = 0;
    bool seen_point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            ++digits;
            if (!seen_point)
                ++integer_digits;
            if (c != '0' && first_integer_place == 0 && first_fraction_place == 0) {
                if (seen_point)
                    first_fraction_place = digits - integer_digits;
                else
                    first_integer_place = integer_digits;
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    const bool seen_non_zero = first_integer_place != 0 || first_fraction_place != 0;
    if (digits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        const std::size_t exponent_start = i;
        // Saturates far beyond the digit count of any text in memory, so that
        // the sum with the mantissa's own position below keeps its sign.
        for (; i < text.size() && is_digit(text[i]); ++i)
            if (exponent < exponent_limit)
                exponent = exponent * 10 + (text[i] - '0');
        if (i == exponent_start)
            return std::nullopt;
        if (exponent_negative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    if (!seen_non_zero)
        return negative ? -0.0 : 0.0;

    // from_chars takes no '+' and reports both overflow and underflow as out
    // of range; the decimal exponent tells the two apart.
    double value = 0.0;
    const char* first = text.data() + mantissa_start;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // The decimal exponent of the first non-zero digit: 0 for 1.5,
        // 2 for 100, -3 for 0.001. Only its sign matters here.
        const long long leading_exponent =
            first_integer_place != 0 ? static_cast<long long>(integer_digits - first_integer_place)
                                     : -static_cast<long long>(first_fraction_place);
        if (leading_exponent + exponent > 0)
            value = HUGE_VAL;
        else
            value = 0.0;
    } else if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parse_decimal(std::string_view text) {
    auto value = read_decimal(text);
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace merovane::filter_import
