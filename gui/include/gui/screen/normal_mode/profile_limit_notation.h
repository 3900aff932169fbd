// The debugging notation of why the editor's profile cannot be written, for
// the log fields of a refused save or export.
#pragma once

#include "gui/screen/editor/profile_conversion.h"

#include <string>
#include <vector>

namespace merovane::screen::normal_mode {

// The `error` field of a refused save or export: the errors in the notation
// of `gui/unit/log_notation.h`; a name or coefficient the profile cannot hold reads
// "InvalidName(Profile name)" or "NonFiniteFirCoefficient(Input 1)".
[[nodiscard]] std::string debug_text(const std::vector<editor::ProfileLimitError>& errors);

} // namespace merovane::screen::normal_mode
