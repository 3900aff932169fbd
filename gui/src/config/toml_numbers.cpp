/*
 * Converts between the 64-bit numbers of a parsed TOML file and 32-bit floats, giving overflow,
 * infinity and NaN defined results in both directions.
 */
#include "gui/config/toml_numbers.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace merovane::config {

float narrow_to_float(double value) {
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    const double max = static_cast<double>(FLT_MAX);
    // Half an ulp above FLT_MAX still rounds down to it; anything beyond
    // rounds to infinity.
    const double overflow = max + std::ldexp(1.0, 127 - 24);
    // FLT_MAX is 2^128 - 2^104, so the bound is 2^128 - 2^103; the bound itself is a tie that
    // rounds to infinity, hence >=.
    if (std::fabs(value) >= overflow)
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    // Casting a finite double beyond the float range is undefined in C++, so this band is clamped
    // by hand.
    if (std::fabs(value) > max)
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(value);
}

// Whole numbers are accepted too, so 2 reads as 2.0; other node types give nullopt.
std::optional<float> number_as_float(const toml::node& node) {
    if (const auto* integer = node.as_integer())
        return static_cast<float>(integer->get());
    if (const auto* floating = node.as_floating_point())
        return narrow_to_float(floating->get());
    return std::nullopt;
}

double widen_float(float value) {
    if (std::isnan(value))
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value);
}

toml::array float_pair_value(float first, float second) {
    toml::array pair;
    pair.push_back(widen_float(first));
    pair.push_back(widen_float(second));
    return pair;
}

} // namespace merovane::config
