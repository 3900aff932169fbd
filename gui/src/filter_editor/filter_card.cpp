/*
 * Words the hint for a stability finding.
 */
#include "gui/filter_editor/filter_card.h"

#include <fmt/format.h>

namespace merovane::filter_editor {

std::string stability_hint_text(const chart::StabilityEntry& finding) {
    // Class 2 gets the fixed text, any other class the marginal one. Sections count from zero, so
    // worst_section 0 reads as Section 1.
    if (finding.stability_class == 2)
        return unstable_text;
    return fmt::format("Marginal in float32. Section {}'s poles are within a few float32 steps of "
                       "the unit circle (|pole| = {:.7f}). Realisable as-is, but a small change to "
                       "frequency or Q could push them outside.",
                       finding.worst_section + 1, finding.pole_radius);
}

} // namespace merovane::filter_editor
