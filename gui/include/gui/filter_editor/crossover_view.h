// The crossover panel's side cards: header with swatch and stability icon,
// the shape pick list, the current shape's parameter rows, the "Enabled"
// box; and the two cards side by side.
#pragma once

#include "gui/filter_editor/crossover_update.h"
#include "gui/widget/chart/chain_stability.h"
#include "ui/element.h"

namespace merovane::filter_editor {

inline constexpr double crossover_card_width = 400;
inline constexpr double crossover_card_height = 350;

// Red for the high-pass trace and swatch, orange for the low-pass.
[[nodiscard]] ui::Color crossover_side_colour(CrossoverSide side);

// The current shape's rows: Frequency, Slope and its own field.
[[nodiscard]] ui::Element<CrossoverMessage> crossover_editor_view(const CrossoverEditor& editor,
                                                                  CrossoverSide side);

// The card header: the title centred, swatch and stability icon after it.
[[nodiscard]] ui::Element<CrossoverMessage>
crossover_stability_warning(std::string title, bool enabled, CrossoverEditorShape shape,
                            CrossoverSide side, bool supports_disabled_filters,
                            const chart::StabilityEntry& finding);

// One side's card in its mouse area (hovering is reported even when dimmed).
[[nodiscard]] ui::Element<CrossoverMessage>
crossover_side_card(const CrossoverEditor& editor, CrossoverSide side,
                    bool supports_disabled_filters, const chart::StabilityEntry& finding);

// The two cards, high-pass first.
[[nodiscard]] ui::Element<CrossoverMessage>
crossover_cards(const CrossoverEditor& high_pass, const CrossoverEditor& low_pass,
                bool supports_disabled_filters, const chart::CrossoverStabilityReport& findings);

} // namespace merovane::filter_editor
