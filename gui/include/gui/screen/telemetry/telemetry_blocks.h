// The building blocks every telemetry page is drawn with: texts in their
// colour role, labelled rows, titled sections and sub-headings. The
// element's messages are page bytes, as the sidebar sends them.
#pragma once

#include "gui/screen/telemetry/telemetry_rows.h"
#include "ui/element.h"

#include <cstdint>
#include <string>
#include <vector>

namespace merovane::screen::telemetry {

using PageElement = ui::Element<std::uint8_t>;

// The colours of the text roles, from the active theme.
struct TelemetryColors {
    ui::Color text = ui::Color::rgb8(255, 255, 255);
    ui::Color warning = ui::Color::rgb8(255, 193, 78);
    ui::Color danger = ui::Color::rgb8(195, 66, 63);
    [[nodiscard]] ui::Color of(TextRole role) const;
};

// Width of the label cell of a row and of the page sidebar.
inline constexpr double telemetry_label_width = 180;

[[nodiscard]] PageElement role_text(const TelemetryText& text, const TelemetryColors& colors);
// The same, wrapped over the whole width it is given (notes, values).
[[nodiscard]] PageElement wrapped_text(const TelemetryText& text, const TelemetryColors& colors);

// The label with ":" (muted) in a cell 180 wide, then the value, 12 apart;
// the value under the label where its longest word does not fit beside it.
[[nodiscard]] PageElement telemetry_row(const std::string& label, PageElement value,
                                        const TelemetryColors& colors);
// A row whose value texts stack 4 apart (or sit side by side, 12 apart).
[[nodiscard]] PageElement telemetry_row(const TelemetryRow& row, const TelemetryColors& colors,
                                        double value_spacing = 4);
// Rows stacked 8 apart.
[[nodiscard]] PageElement telemetry_rows(const std::vector<TelemetryRow>& rows,
                                         const TelemetryColors& colors);

// A titled panel filling the width: semibold 16 px title over the body, 12
// apart, padding 16, white at 5 % opacity, corner radius 4.
[[nodiscard]] PageElement telemetry_section(const std::string& title, PageElement body,
                                            const TelemetryColors& colors);

// A semibold text at the default size over its content, 8 apart.
[[nodiscard]] PageElement telemetry_sub_heading(const std::string& title, PageElement content,
                                                const TelemetryColors& colors);

} // namespace merovane::screen::telemetry
