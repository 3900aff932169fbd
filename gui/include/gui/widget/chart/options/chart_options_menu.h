// The chart options control above the plot: the reset-view button, the
// options pop-up (signal chain, phase, all traces, reset to defaults), and
// the frequency-range and magnitude chips. Rebuilt from the options on
// every view; it keeps no state of its own and publishes ChartOptionsEvent.
#pragma once

#include "gui/widget/chart/chart_options.h"
#include "gui_widget/overlay_button.h"
#include "ui/element.h"

#include <string>

namespace merovane::chart {

using OptionsElement = ui::Element<ChartOptionsEvent>;

// Whether the view shows the range's own bounds (within 0.001 % of each).
[[nodiscard]] bool view_at_home(FrequencyRange range, bool rate_flag, float view_lo, float view_hi);

// A row with `label` and a checkbox; a press on it or a toggle publishes
// OptionsChanged with `emit`.
[[nodiscard]] OptionsElement chart_option_item(std::string label, bool checked, ChartOptions emit);

[[nodiscard]] OptionsElement chart_options_menu(const ChartOptions& options, EditorType editor,
                                                bool rate_flag, float view_lo, float view_hi);

// The looks: chips and the options button by pop-up status, the reset-view
// button (its glyph hidden while disabled), the pop-ups and the divider.
[[nodiscard]] gui_widget::OverlayButtonStyle chip_style(const gui_widget::Theme& theme,
                                                        gui_widget::OverlayButtonStatus status);
[[nodiscard]] ui::ButtonStyle reset_view_button_style(const ui::Theme& theme,
                                                      ui::WidgetStatus status);
[[nodiscard]] ui::ContainerStyle options_popup_style();
[[nodiscard]] ui::ContainerStyle divider_style(ui::Color text);

} // namespace merovane::chart
