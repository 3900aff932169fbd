/*
 * Keeps a bounded fixed-point number as a scaled integer, together with the text being edited for
 * it. make checks the bounds and sends the first value through apply, which sets number and text
 * together or, for typed text, the text alone. text_is_value_ records whether the two still agree.
 * parse_text turns typed text into a clamped number, and commit_text writes that number back.
 */
#include "gui_widget/spin_box_value.h"

#include "base/panic.h"

#include <algorithm>
#include <array>
#include <limits>

namespace gui_widget {
namespace {

constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();

// An addition overflows only when both operands have the same sign, so the sign of b alone tells
// which limit was passed.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? i64_max : i64_min;
    return r;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? i64_min : i64_max;
    return r;
}

// A subtraction overflows upwards only when b is negative, the reverse of saturating_add.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? i64_max : i64_min;
    return r;
}

std::size_t decimal_digits(std::int64_t v) {
    // The negation is done unsigned because the smallest int64 has no positive counterpart. The
    // sign isn't counted: -250 gives 3 digits and 0 gives 1.
    std::uint64_t m =
        v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::size_t d = 1;
    while (m >= 10) {
        m /= 10;
        ++d;
    }
    return d;
}

// Gives ten to the power of 18 minus the fraction digits, so 2 digits give 10^16. The largest
// result, 10^18, still fits an int64.
std::int64_t bound_limit(FractionDigits n) {
    std::int64_t p = 1;
    for (unsigned i = 0; i < 18 - digits(n); ++i)
        p *= 10;
    return p;
}

} // namespace

std::string_view to_string(SpinBoxValueError error) {
    static constexpr std::array<std::string_view, 2> texts{
        "the lower bound lies above the upper bound",
        "a bound is too large for a fixed-point number",
    };
    // The error's number is the index, so the texts must stay in the order of the enumerators.
    return texts[static_cast<std::size_t>(error)];
}

base::Result<SpinBoxValue, SpinBoxValueError> SpinBoxValue::make(FractionDigits n,
                                                                 std::int64_t value,
                                                                 std::int64_t min, std::int64_t max,
                                                                 std::int64_t step) {
    if (min > max)
        return base::Err(SpinBoxValueError::BoundsReversed);
    const std::int64_t limit = bound_limit(n);
    // Both bounds must lie strictly inside the limit. Equal bounds are allowed and pin the value.
    if (min <= -limit || max >= limit)
        return base::Err(SpinBoxValueError::BoundsTooLarge);
    SpinBoxValue v;
    v.n_ = n;
    v.min_ = min;
    v.max_ = max;
    v.step_ = step;
    // A start value outside the bounds is no error: 500 with a maximum of 100 becomes 100. apply
    // also gives the text its first content.
    v.apply(SpinBoxChange::value(value));
    return v;
}

std::int64_t SpinBoxValue::clamp(std::int64_t v) const {
    // Unreachable through make(); kept because std::clamp is undefined then.
    if (min_ > max_)
        base::panic("assertion failed: min <= max");
    return std::clamp(v, min_, max_);
}

// Judges a text while it is being typed, so unfinished ones such as "", "-" or "1." can pass.
// Signs, points and lengths are tested here, not the size of the number; parse_text clamps that
// later.
bool SpinBoxValue::accepts_text(std::string_view candidate) const {
    const std::size_t last_minus = candidate.rfind('-');
    // Looking for the last minus catches a misplaced one and a second one in a single test. A
    // leading minus needs a minimum below 0.
    if (last_minus != std::string_view::npos && (last_minus != 0 || min_ >= 0))
        return false;
    const std::size_t point = candidate.find('.');
    if (point != std::string_view::npos && candidate.find('.', point + 1) != std::string_view::npos)
        return false;
    if (point != std::string_view::npos && candidate.size() - point - 1 > digits(n_))
        return false;
    const bool negative = !candidate.empty() && candidate.front() == '-';
    std::size_t integer = point == std::string_view::npos ? candidate.size() : point;
    if (negative)
        --integer;
    // The bound is a scaled number, so its fraction digits are taken off again: a maximum of 12345
    // with 2 fraction digits has 5 digits and allows 3 before the point. "999" therefore passes,
    // though it is above 123.45.
    const std::size_t d = decimal_digits(negative ? min_ : max_);
    // The comparison comes first because the unsigned difference would wrap below zero.
    const std::size_t allowed = d < digits(n_) ? 0 : d - digits(n_);
    return integer <= allowed;
}

// Amounts are in scaled units, so Unit is one step of the last decimal place, 0.01 with 2 fraction
// digits.
std::int64_t SpinBoxValue::amount(StepSize size) const {
    switch (size) {
    case StepSize::Unit:
        return 1;
    case StepSize::Step:
        return step_;
    case StepSize::TenSteps:
        return saturating_mul(step_, 10);
    case StepSize::HundredSteps:
        return saturating_mul(step_, 100);
    }
    return step_;
}

std::int64_t SpinBoxValue::step_down(StepSize size) const {
    return clamp(saturating_sub(value_, amount(size)));
}

std::int64_t SpinBoxValue::step_up(StepSize size) const {
    return clamp(saturating_add(value_, amount(size)));
}

// Reads the edited text without changing the box. Missing parts are filled in before parsing: with
// 2 fraction digits "-3.5" becomes "-3.50", ".5" becomes "0.50" and "7" becomes "7.00". Text that
// is empty or holds only minus signs counts as 0, clamped to the bounds.
std::int64_t SpinBoxValue::parse_text() const {
    if (text_is_value_)
        return value_;
    const std::string t = text_.to_string();
    const bool negative = !t.empty() && t.front() == '-';
    const std::size_t first = t.find_first_not_of('-');
    std::string rest;
    if (first != std::string::npos)
        rest = t.substr(first, t.find_last_not_of('-') - first + 1);
    if (rest.empty())
        return clamp(0);
    std::string built = negative ? "-" : "";
    const std::size_t point = rest.find('.');
    if (point != std::string::npos) {
        const std::string integer = point == 0 ? "0" : rest.substr(0, point);
        std::string fraction = rest.substr(point + 1);
        if (fraction.size() < digits(n_))
            fraction.append(digits(n_) - fraction.size(), '0');
        built += integer + "." + fraction;
    } else {
        built += rest + "." + std::string(digits(n_), '0');
    }
    const auto parsed = parse_fixed_point(built, n_);
    if (parsed)
        return clamp(*parsed);
    // Texts the widget admits always convert; others never crash the program.
    if (parsed.error() == FixedPointError::Overflow)
        return negative ? min_ : max_;
    return clamp(value_);
}

// Setting a number rewrites the text from the clamped result. Setting a text leaves value_ alone,
// so parse_text still has the last number to fall back on.
void SpinBoxValue::apply(SpinBoxChange change) {
    if (auto* v = std::get_if<SpinBoxChange::Value>(&change.change)) {
        value_ = clamp(v->number);
        text_ = Value(format_fixed_point(value_, n_));
        text_is_value_ = true;
    } else {
        text_ = Value(std::get<SpinBoxChange::Text>(change.change).text);
        text_is_value_ = false;
    }
}

void commit_text(SpinBoxValue& box) {
    box.apply(SpinBoxChange::value(box.parse_text()));
}

} // namespace gui_widget
