// The telemetry window's element: header, page sidebar and the selected
// page, drawn from what the selected unit last reported. Its messages are
// page bytes; the application turns each into its page message.
#pragma once

#include "gui/screen/telemetry/telemetry_blocks.h"
#include "gui/screen/telemetry/telemetry_page_content.h"

#include <cstdint>

namespace merovane::screen::telemetry {

// Where the page buttons lie: in a sidebar beside the page, or in one line
// above it (scrolling sideways) where the window leaves the page too narrow
// beside the sidebar.
enum class TelemetryForm : std::uint8_t { Beside, Stacked };

// The form for a window `view_width` view pixels wide.
[[nodiscard]] TelemetryForm telemetry_form(double view_width);

// `unit` is the selected unit when it shows telemetry (a physical unit in
// normal mode), else null: the window then shows only the no-unit text.
[[nodiscard]] PageElement telemetry_view(const TelemetryUnitData* unit,
                                         const FaultCounterBaseline& baseline, TelemetryPage page,
                                         TelemetryForm form = TelemetryForm::Beside,
                                         const TelemetryColors& colors = {});

// One page's element, without the window's frame.
[[nodiscard]] PageElement telemetry_page_view(const TelemetryPageContent& content,
                                              const TelemetryColors& colors);

// The last raw response cut into its regions, 12 apart: each a muted header
// over its bytes in monospace (or a muted "absent"), 4 apart.
[[nodiscard]] PageElement poll_response_dump_view(const std::vector<DumpBlock>& blocks,
                                                  const TelemetryColors& colors);

// The look of a sidebar button: white at 5 % when it shows the selected
// page, 7.5 % when hovered, else transparent; corner radius 4.
[[nodiscard]] ui::ButtonStyle sidebar_button_style(const TelemetryColors& colors, bool selected,
                                                   ui::WidgetStatus status);

} // namespace merovane::screen::telemetry
