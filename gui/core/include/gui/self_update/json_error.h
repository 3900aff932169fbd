// JsonError: why a JSON document did not read as the record it should be,
// with the position where the reader noticed it.
#pragma once

#include <cstddef>
#include <string>

namespace merovane::self_update {

struct JsonError {
    std::string message;
    // 1-based; 0 when the reader knows no position.
    std::size_t line = 0;
    std::size_t column = 0;
    friend bool operator==(const JsonError&, const JsonError&) = default;
};

// The message, followed by " at line L column C" when a position is known.
[[nodiscard]] std::string json_error_text(const JsonError& error);

} // namespace merovane::self_update
