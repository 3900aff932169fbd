/*
 * Turns a JSON error into text, adding the position unless the line is 0, which stands for none.
 */
#include "gui/self_update/json_error.h"

#include <fmt/format.h>

namespace merovane::self_update {

std::string json_error_text(const JsonError& error) {
    if (error.line == 0)
        return error.message;
    return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

} // namespace merovane::self_update
