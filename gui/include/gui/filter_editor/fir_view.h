// The FIR pane: the response chart above the editor card, the coefficient
// text with its tap count and error line, the switch and the Undo, Clear,
// Import and Apply buttons; the pane's toasts over it.
#pragma once

#include "gui/filter_editor/fir_update.h"
#include "gui/widget/chart/chart_store.h"
#include "ui/element.h"

#include <cstddef>
#include <memory>
#include <string>

namespace merovane::filter_editor {

// "1,024 out of 4,096 taps used"; "-" for the count while the text is
// unreadable.
[[nodiscard]] std::string fir_taps_text(const FirEditor& editor, std::size_t max_taps);

// The card alone (no chart, no toasts).
[[nodiscard]] ui::Element<FirEditorMessage>
fir_editor_card(const FirEditor& editor, bool supports_disabled_filters, std::size_t max_taps);

[[nodiscard]] ui::Element<FirEditorMessage>
fir_editor_view(const FirEditor& editor, bool supports_disabled_filters, std::size_t max_taps,
                const std::shared_ptr<chart::ChartStore>& chart,
                const chart::ChartOptions& options);

} // namespace merovane::filter_editor
