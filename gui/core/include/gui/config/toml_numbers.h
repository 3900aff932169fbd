// Conversions between TOML numbers and the 32-bit floats the settings hold.
#pragma once

#include <optional>
#include <toml++/toml.h>

namespace merovane::config {

// Narrows a double to the nearest float with IEEE rounding: values beyond the
// float range become infinities (a plain cast would be undefined behaviour).
[[nodiscard]] float narrow_to_float(double value);

// The value of a TOML integer (nearest float) or float (narrowed), or nothing
// for any other type.
[[nodiscard]] std::optional<float> number_as_float(const toml::node& node);

// A TOML array of two floats, each the 32-bit value widened; a NaN is stored
// without its sign.
[[nodiscard]] toml::array float_pair_value(float first, float second);

// A TOML float holding the 32-bit value widened, NaN without its sign.
[[nodiscard]] double widen_float(float value);

} // namespace merovane::config
