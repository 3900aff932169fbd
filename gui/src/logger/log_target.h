// The log target of the logger's own events (panics among them).
#pragma once

#include <string_view>

namespace merovane::logger {

inline constexpr std::string_view target = "merovane::logger";

} // namespace merovane::logger
