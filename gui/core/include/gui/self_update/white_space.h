// Removing Unicode white space from both ends of a UTF-8 text.
#pragma once

#include <string_view>

namespace merovane::self_update {

// `text` without the characters of Unicode's White_Space property at its
// start and end (tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Bytes that are
// not valid UTF-8 are not white space and end the trimming there.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

} // namespace merovane::self_update
