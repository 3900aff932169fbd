// The card of one EQ filter in the pane's list: header with switch, title,
// swatch, stability icon and remove button; the type pick list; the type's
// parameters. Dimmed and deaf to the pointer while switched off.
#pragma once

#include "gui/filter_editor/eq_filters_update.h"
#include "gui/widget/chart/chain_stability.h"
#include "ui/element.h"

#include <cstddef>

namespace merovane::filter_editor {

inline constexpr double filter_card_width = 250;
inline constexpr double filter_card_height = 350;

// What a card reads of its row: the selected type's parameters alone, so a
// long list of cards copies and compares only what the cards show.
struct EqFilterCardFace {
    FilterTypeParams params;
    EqFilterType filter_type = EqFilterType::Peak;
    bool enabled = true;
    friend bool operator==(const EqFilterCardFace&, const EqFilterCardFace&) = default;
};

[[nodiscard]] EqFilterCardFace eq_filter_card_face(const EqFilterRow& row);

[[nodiscard]] ui::Element<FilterMessage> eq_filter_row_view(const EqFilterCardFace& face,
                                                            std::size_t index,
                                                            bool supports_disabled_filters,
                                                            const chart::StabilityEntry& stability);
[[nodiscard]] ui::Element<FilterMessage> eq_filter_row_view(const EqFilterRow& row,
                                                            std::size_t index,
                                                            bool supports_disabled_filters,
                                                            const chart::StabilityEntry& stability);

} // namespace merovane::filter_editor
