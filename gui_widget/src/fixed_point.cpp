/*
 * Converts between decimal text and integers scaled by a power of ten, so that with two fraction
 * digits "12.34" is 1234. parse_fixed_point splits the text at the point, reads both halves with
 * read_integer and joins them under overflow checks; format_fixed_point goes the other way,
 * padding with zeros. Failures come back as a FixedPointError, which to_string puts into words.
 */
#include "gui_widget/fixed_point.h"

#include <array>
#include <limits>

namespace gui_widget {
namespace {

constexpr std::array<std::int64_t, 19> powers_of_ten = [] {
    std::array<std::int64_t, 19> p{};
    std::int64_t v = 1;
    for (auto& e : p) {
        e = v;
        // The last pass stores 10^18, and ten times that does not fit in 64 bits, which a constant
        // expression refuses to compile; v then stays as it is.
        v = v <= std::numeric_limits<std::int64_t>::max() / 10 ? v * 10 : v;
    }
    return p;
}();

// An optional sign, then ASCII digits only.
base::Result<std::int64_t, FixedPointError> read_integer(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return base::Err(FixedPointError::Invalid);
    // Accumulate negatively so that the minimum itself is representable.
    std::int64_t v = 0;
    bool overflow = false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return base::Err(FixedPointError::Invalid);
        const int d = c - '0';
        // The division truncates toward zero, so exactly the steps past the minimum are refused:
        // at v = -922337203685477580 a digit 8 still fits and a 9 does not. The loop runs on after
        // an overflow so that a later non-digit still gives Invalid.
        if (v < (std::numeric_limits<std::int64_t>::min() + d) / 10)
            overflow = true;
        else
            v = v * 10 - d;
    }
    if (overflow)
        return base::Err(FixedPointError::Overflow);
    if (!negative) {
        if (v == std::numeric_limits<std::int64_t>::min())
            return base::Err(FixedPointError::Overflow);
        v = -v;
    }
    return v;
}

} // namespace

std::string_view to_string(FixedPointError error) {
    // Indexed by the enumerator's value, so the order must follow the enum's declaration.
    static constexpr std::array<std::string_view, 4> texts{
        "empty number",
        "invalid digit",
        "number too large",
        "too many fraction digits",
    };
    return texts[static_cast<std::size_t>(error)];
}

base::Result<std::int64_t, FixedPointError> parse_fixed_point(std::string_view text,
                                                              FractionDigits n) {
    if (text.empty())
        return base::Err(FixedPointError::Empty);
    const std::size_t point = text.find('.');
    if (point == 0)
        return base::Err(FixedPointError::Empty);
    const std::string_view int_part = text.substr(0, point);
    const std::string_view frac_part =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);

    auto whole = read_integer(int_part);
    if (!whole)
        return base::Err(whole.error());
    // In "-0.5" the whole part reads as 0 and loses its sign; only the character still tells.
    const bool negative = int_part.front() == '-';

    if (frac_part.empty())
        return base::Err(FixedPointError::Empty);
    // The fraction is digits only; its sign comes from the integer part.
    if (frac_part.front() == '+' || frac_part.front() == '-')
        return base::Err(FixedPointError::Invalid);
    auto frac = read_integer(frac_part);
    if (!frac)
        return base::Err(frac.error());
    const std::int64_t f = negative ? -*frac : *frac;
    const std::size_t length = frac_part.size();

    std::int64_t value = 0;
    if (*whole == 0) {
        value = f;
    } else {
        if (length >= 19)
            return base::Err(FixedPointError::Precision);
        std::int64_t scaled = 0;
        if (__builtin_mul_overflow(*whole, powers_of_ten[length], &scaled) ||
            __builtin_add_overflow(scaled, f, &value))
            return base::Err(FixedPointError::Overflow);
    }
    // Zero returns before the precision check, so "0.0000" is accepted even for two digits.
    if (value == 0)
        return std::int64_t{0};
    // "12.34" for four digits has value 1234 and shift 2, hence 123400. More fraction digits than
    // n are refused, trailing zeros included.
    const long shift = static_cast<long>(digits(n)) - static_cast<long>(length);
    if (shift < 0 || shift > 18)
        return base::Err(FixedPointError::Precision);
    std::int64_t result = 0;
    if (__builtin_mul_overflow(value, powers_of_ten[static_cast<std::size_t>(shift)], &result))
        return base::Err(FixedPointError::Overflow);
    return result;
}

std::string format_fixed_point(std::int64_t value, FractionDigits n) {
    const unsigned nd = digits(n);
    const bool negative = value < 0;
    // Unsigned negation also covers the minimum, which has no positive int64 counterpart.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    std::string body = std::to_string(magnitude);
    // For value 5 and two digits, "5" becomes "005" here and then "0.05".
    if (body.size() < nd + 1)
        body.insert(0, nd + 1 - body.size(), '0');
    body.insert(body.size() - nd, 1, '.');
    return negative ? "-" + body : body;
}

} // namespace gui_widget
