// The log target of the application's own events.
#pragma once

#include <string_view>

namespace merovane::app {

inline constexpr std::string_view target = "merovane::merovane";

} // namespace merovane::app
