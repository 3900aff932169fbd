/*
 * Formats a JSON error for display; a line of 0 means there is no position to add.
 */
#include "gui/update/json_error.h"

#include <fmt/format.h>

namespace merovane::update {

std::string json_error_text(const JsonError& error) {
    if (error.line == 0)
        return error.message;
    return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

} // namespace merovane::update
