// The settings file's text, written by our own small emitter: the keys in a
// fixed order and 32-bit floats in the shortest form that reads back exactly.
#pragma once

#include "gui/config/config.h"

#include <string>

namespace merovane::config {

// The whole document for `config`, ending with a line break.
[[nodiscard]] std::string config_to_toml(const Config& config);

// A float as the file writes it: widened to 64 bits, shortest round-trip
// decimal without exponent, ".0" added to a whole number; nan, inf, -inf.
[[nodiscard]] std::string toml_float_text(float value);

// A TOML basic string in double quotes.
[[nodiscard]] std::string toml_string_text(std::string_view text);

} // namespace merovane::config
