#include "gui/config/config.h"

namespace merovane::config {

std::string_view log_level_name(LogLevel level) {
    for (const auto& entry : log_level_names)
        if (entry.value == level)
            return entry.name;
    return "default";
}

std::optional<LogLevel> log_level_from_name(std::string_view name) {
    for (const auto& entry : log_level_names)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

std::optional<std::string_view> chosen_level_name(LogLevel level) {
    if (level == LogLevel::Default)
        return std::nullopt;
    return log_level_name(level);
}

} // namespace merovane::config
