// Why a profile cannot be written, and the notification that lists the
// reasons.
#pragma once

#include "gui/screen/normal_mode/log_notation.h"

#include <string>
#include <vector>

namespace merovane::screen::normal_mode {

// "Failed to persist profile: " and each reason's text, joined with "; ".
[[nodiscard]] std::string
validation_failure_text(const std::vector<ProfileValidationError>& errors);

// "• Output Channel 3 biquads limit exceeded (used: 12; max: 10)",
// "• Shared taps limit exceeded (used: 4,096; max: 2,048)".
[[nodiscard]] std::string channel_usage_text(const LimitViolation& violation);

} // namespace merovane::screen::normal_mode
