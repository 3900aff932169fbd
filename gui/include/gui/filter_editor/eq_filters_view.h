// The EQ filters pane: the response chart, the new-filter card (choose a
// type or import; once designing, its biquad check), the list of filter
// cards, the notice of the last import and the pane's toasts.
#pragma once

#include "gui/filter_editor/eq_cards_shown.h"
#include "gui/filter_editor/eq_filters_update.h"
#include "gui/widget/chart/chain_stability.h"
#include "gui/widget/chart/chart_store.h"
#include "ui/element.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace merovane::filter_editor {

// Sections the rows take plus the new filter's, and whether that is more
// than `maximum`.
struct BiquadCheck {
    std::size_t proposed = 0;
    bool over = false;
};
[[nodiscard]] BiquadCheck new_filter_biquad_check(const EqFiltersEditor& editor,
                                                  std::size_t maximum);

// The new filter holds coefficient texts of its type not yet applied.
[[nodiscard]] bool new_filter_has_pending_coefficients(const EqFiltersEditor& editor);

// "Add filter", or the biquad limit's text when over it.
[[nodiscard]] std::string add_filter_hint(const BiquadCheck& check, std::size_t maximum);

[[nodiscard]] ui::Element<NewFilterMessage>
new_filter_card(const EqFiltersEditor& editor, std::size_t maximum,
                const std::optional<chart::EqStabilityReport>& report);

// The cards (or "No filters"), each card's messages as Filter{i, ...}.
[[nodiscard]] ui::Element<EqFiltersMessage> eq_filter_cards(const EqCardsShown& cards);
// The same from the rows, every card's face gathered now.
[[nodiscard]] ui::Element<EqFiltersMessage>
eq_filter_cards(const EqFiltersEditor& editor, bool supports_disabled_filters,
                const std::optional<chart::EqStabilityReport>& report);

// The notice dialog of the last import, none when there is no notice.
[[nodiscard]] std::optional<ui::Element<EqFiltersMessage>>
import_notice_dialog(const filter_import::ImportNotice& notice);

// The strip of cards under the chart, without the chart and the toasts;
// `cards` is what the rows' cards show (eq_cards_shown of the same editor,
// flag and report), gathered now when not given.
[[nodiscard]] ui::Element<EqFiltersMessage>
eq_filters_strip(const EqFiltersEditor& editor, std::size_t maximum,
                 const std::optional<chart::EqStabilityReport>& report, const EqCardsShown& cards);
[[nodiscard]] ui::Element<EqFiltersMessage>
eq_filters_strip(const EqFiltersEditor& editor, bool supports_disabled_filters, std::size_t maximum,
                 const std::optional<chart::EqStabilityReport>& report);

[[nodiscard]] ui::Element<EqFiltersMessage> eq_filters_editor_view(
    const EqFiltersEditor& editor, std::size_t maximum,
    const std::shared_ptr<chart::ChartStore>& chart, const chart::ChartOptions& options,
    const std::optional<chart::EqStabilityReport>& report, const EqCardsShown& cards);
[[nodiscard]] ui::Element<EqFiltersMessage>
eq_filters_editor_view(const EqFiltersEditor& editor, bool supports_disabled_filters,
                       std::size_t maximum, const std::shared_ptr<chart::ChartStore>& chart,
                       const chart::ChartOptions& options,
                       const std::optional<chart::EqStabilityReport>& report);

} // namespace merovane::filter_editor
