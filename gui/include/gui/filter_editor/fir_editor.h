// FirEditor: one channel's FIR filter as the editor holds it: the filter the
// unit holds, the coefficient text and what was last applied from it.
#pragma once

#include "dsp_protocol/profile/device_profile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merovane::filter_editor {

// Plain data owned by its channel editor. `committed_coefficients` is shared
// and immutable: an apply replaces the array, never changes it, so readers
// (the chart) may compare it by identity.
struct FirEditor {
    // The filter the unit holds (as read or last saved).
    dsp_protocol::FirFilter stored;
    // Notices raised by the FIR editor and not yet shown.
    std::vector<std::string> notices;
    // The coefficients the text holds; none while a line is not a finite number.
    std::optional<std::vector<double>> shown_coefficients;
    // The coefficient text, one value per line.
    std::string text;
    // What the FIR editor last applied from its text (the edited side).
    std::shared_ptr<const std::vector<double>> committed_coefficients =
        std::make_shared<const std::vector<double>>();
    // The enabled flag last applied; true whenever there are no coefficients.
    bool committed_enabled = true;
};

} // namespace merovane::filter_editor
