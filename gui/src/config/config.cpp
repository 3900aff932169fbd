/*
 * Finds a log level by its exact, case-sensitive text, and gives a level's name back, except for
 * Default, which yields none.
 */
#include "gui/config/config.h"

namespace merovane::config {

std::optional<LogLevel> log_level_from_name(std::string_view name) {
    for (const auto& entry : log_level_texts)
        if (entry.text == name)
            return entry.value;
    return std::nullopt;
}

std::optional<std::string_view> chosen_level_name(LogLevel level) {
    if (level == LogLevel::Default)
        return std::nullopt;
    return to_string(level);
}

} // namespace merovane::config
