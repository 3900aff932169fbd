// The log target of the device layer's events.
#pragma once

#include <string_view>

namespace merovane::devices {

inline constexpr std::string_view target = "merovane::devices";

} // namespace merovane::devices
