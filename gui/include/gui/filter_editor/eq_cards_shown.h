// What every card of the EQ filters pane shows, derived from the editor's
// rows and the chart's stability findings. Kept in the state between
// updates, so a view of hundreds of cards reads one list instead of walking
// the rows, and the strip's lazy boundary compares one pointer.
#pragma once

#include "gui/filter_editor/eq_filter_row_view.h"
#include "gui/filter_editor/eq_filters_editor.h"
#include "gui/widget/chart/chain_stability.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace merovane::filter_editor {

// What one card shows.
struct EqCardShown {
    EqFilterCardFace face;
    std::size_t index = 0;
    bool supports_disabled_filters = false;
    chart::StabilityEntry finding;
    friend bool operator==(const EqCardShown&, const EqCardShown&) = default;
};

using EqCardList = std::vector<std::shared_ptr<const EqCardShown>>;

// Every card's, shared by the views built from it, and each card shared by
// the lists it stays the same in. Compared by what they hold (at once where
// both share one list or one card).
struct EqCardsShown {
    std::shared_ptr<const EqCardList> cards;
    friend bool operator==(const EqCardsShown& a, const EqCardsShown& b);
};

// The cards of `editor`'s rows, each with its row's finding (none past the
// report's rows).
[[nodiscard]] EqCardsShown eq_cards_shown(const EqFiltersEditor& editor,
                                          bool supports_disabled_filters,
                                          const std::optional<chart::EqStabilityReport>& report);

// Brings `kept` in line with `editor`: left as it is (the same list) when
// every card would show what it does, otherwise a new list whose unchanged
// cards are copied from it. Rows are compared in place, none copied.
void refresh_eq_cards_shown(EqCardsShown& kept, const EqFiltersEditor& editor,
                            bool supports_disabled_filters,
                            const std::optional<chart::EqStabilityReport>& report);

} // namespace merovane::filter_editor
