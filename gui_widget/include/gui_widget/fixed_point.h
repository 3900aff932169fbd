// Fixed-point numbers as the spin boxes hold them: signed 64-bit counts of
// 10^-N, N being 1, 2 or 3 fraction digits; their canonical text and the
// reader of "sign digits . digits" texts.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gui_widget {

// The number of fraction digits N of one use (fixed for that use).
enum class FractionDigits : std::uint8_t { One = 1, Two = 2, Three = 3 };

[[nodiscard]] constexpr unsigned digits(FractionDigits n) {
    return static_cast<unsigned>(n);
}

enum class FixedPointError : std::uint8_t {
    Empty,     // an empty text, integer part or fraction
    Invalid,   // a lone sign or a character other than a digit
    Overflow,  // the number does not fit 64 bits
    Precision, // more fraction digits than N (or than 18)
};

// Display texts, one per error, in the order of the enumerators.
[[nodiscard]] std::string_view to_string(FixedPointError error);

// Reads "[+-]digits.digits" as units of 10^-N; the sign of the integer part
// also applies to the fraction (-0.5 is -5 tenths). Nothing is stored.
[[nodiscard]] base::Result<std::int64_t, FixedPointError> parse_fixed_point(std::string_view text,
                                                                            FractionDigits n);

// The canonical text: at least one digit before the point, exactly N after
// it, zero-filled after the sign (-5 with N = 1 is "-0.5"). Cannot fail.
[[nodiscard]] std::string format_fixed_point(std::int64_t value, FractionDigits n);

} // namespace gui_widget
