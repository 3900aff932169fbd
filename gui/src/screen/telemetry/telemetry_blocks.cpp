#include "gui/screen/telemetry/telemetry_blocks.h"

namespace merovane::screen::telemetry {

namespace {
using E = ui::Elements<std::uint8_t>;
} // namespace

ui::Color TelemetryColors::of(TextRole role) const {
    switch (role) {
    case TextRole::Default:
        return text;
    case TextRole::Muted: {
        ui::Color c = text;
        c.a *= 0.7F;
        return c;
    }
    case TextRole::Warning:
        return warning;
    case TextRole::Danger:
        return danger;
    }
    return text;
}

PageElement role_text(const TelemetryText& text, const TelemetryColors& colors) {
    return E::text(text.text).color(colors.of(text.role));
}

PageElement wrapped_text(const TelemetryText& text, const TelemetryColors& colors) {
    // A wrapped text must fill its width: Qt sizes a narrower one by its
    // own guess of a width and cuts its lines.
    return role_text(text, colors).wrap().width(ui::Length::fill());
}

PageElement telemetry_row(const std::string& label, PageElement value,
                          const TelemetryColors& colors) {
    auto label_cell = E::container(wrapped_text({label + ":", TextRole::Muted}, colors))
                          .width(ui::Length::fixed(telemetry_label_width));
    // Where the value's longest word does not fit beside the label cell (a
    // large zoom, a narrow window), the value goes under the label.
    return E::row({label_cell, E::container(value).width(ui::Length::fill())})
        .fold()
        .spacing(12)
        .width(ui::Length::fill());
}

PageElement telemetry_row(const TelemetryRow& row, const TelemetryColors& colors,
                          double value_spacing) {
    std::vector<PageElement> values;
    values.reserve(row.value.size());
    // Side by side, the first text wraps in the room the others leave, so a
    // long reading never widens the page past the window.
    for (const auto& t : row.value)
        values.push_back(row.side_by_side && !values.empty() ? role_text(t, colors)
                                                             : wrapped_text(t, colors));
    if (values.size() == 1)
        return telemetry_row(row.label, values.front(), colors);
    auto value =
        row.side_by_side
            ? E::row(std::move(values)).spacing(12).width(ui::Length::fill())
            : E::column(std::move(values)).spacing(value_spacing).width(ui::Length::fill());
    return telemetry_row(row.label, value, colors);
}

PageElement telemetry_rows(const std::vector<TelemetryRow>& rows, const TelemetryColors& colors) {
    std::vector<PageElement> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(telemetry_row(r, colors));
    return E::column(std::move(out)).spacing(8).width(ui::Length::fill());
}

PageElement telemetry_section(const std::string& title, PageElement body,
                              const TelemetryColors& colors) {
    ui::ContainerStyle panel;
    panel.background = ui::Color::rgb8(255, 255, 255, 0.05F);
    panel.radius = 4;
    // The title wraps between its words where the page is narrower.
    auto content =
        E::column(
            {E::text(title).size(16).bold().color(colors.text).wrap().width(ui::Length::fill()),
             body})
            .spacing(12)
            .width(ui::Length::fill());
    return E::container(content)
        .width(ui::Length::fill())
        .padding(ui::Padding::all(16))
        .style(panel);
}

PageElement telemetry_sub_heading(const std::string& title, PageElement content,
                                  const TelemetryColors& colors) {
    return E::column(
               {E::text(title).bold().color(colors.text).wrap().width(ui::Length::fill()), content})
        .spacing(8)
        .width(ui::Length::fill());
}

} // namespace merovane::screen::telemetry
