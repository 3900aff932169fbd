/*
 * Builds the element tree of the telemetry window from a unit's data, the fault baseline, the
 * chosen page and the form. telemetry_view lays out the header, the sidebar and the page; the
 * page's content comes from telemetry_page_content, and telemetry_page_view passes it to the
 * builder for its type. The builders keep no state, so the tree follows from the arguments alone.
 * Pressing a sidebar button sends the page as a byte, which the window state code turns back into
 * a page.
 */
#include "gui/screen/telemetry/telemetry_view.h"

#include "base/overloaded.h"
#include "gui/dialogs/dialog_look.h"

#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

using E = ui::Elements<std::uint8_t>;

// Around the window's content.
constexpr double window_padding = 16;
// The narrowest page worth showing beside the sidebar: narrower, its rows'
// texts would fold word by word.
constexpr double least_page_width = 180;

PageElement muted_text(std::string_view text, const TelemetryColors& colors) {
    return wrapped_text({std::string(text), TextRole::Muted}, colors);
}

// Takes the full width on offer, so columns nested in one another line up however short their
// contents are.
PageElement column(std::vector<PageElement> children, double spacing) {
    return E::column(std::move(children)).spacing(spacing).width(ui::Length::fill());
}

// The link rows show in either case; without a dump, a muted sentence stands below them instead.
PageElement wire_view(const WirePage& page, const TelemetryColors& colors) {
    auto tail = page.dump ? poll_response_dump_view(*page.dump, colors)
                          : muted_text(no_response_text, colors);
    return telemetry_section(std::string(wire_section_title),
                             column({telemetry_rows(page.rows, colors), tail}, 16), colors);
}

PageElement dsp_health_view(const DspHealthPage& page, const TelemetryColors& colors) {
    // The fault rows are built one by one, not through telemetry_rows, because each passes an
    // extra argument of 2 to telemetry_row.
    std::vector<PageElement> counters;
    counters.reserve(page.fault_rows.size());
    for (const auto& row : page.fault_rows)
        counters.push_back(telemetry_row(row, colors, 2));
    // The note sits 12 above the group of rows, which are 8 apart, so it reads as applying to the
    // whole group.
    auto faults =
        column({muted_text(fault_counters_note, colors), column(std::move(counters), 8)}, 12);
    return column(
        {
            telemetry_section("Cycle counters", telemetry_rows(page.cycle_rows, colors), colors),
            telemetry_section("Temperature", telemetry_rows(page.temperature_rows, colors), colors),
            telemetry_section("Fault counters", faults, colors),
        },
        16);
}

PageElement audio_io_view(const AudioIoPage& page, const TelemetryColors& colors) {
    // Unset channel status rows are replaced by the professional format note, while the receiver
    // rows show either way. An optional that is set but empty still counts as rows, not as the
    // note.
    auto status = page.channel_status_rows ? telemetry_rows(*page.channel_status_rows, colors)
                                           : muted_text(professional_format_note, colors);
    auto spdif = column({telemetry_rows(page.receiver_rows, colors), status}, 16);
    auto peaks =
        column({muted_text(peaks_note, colors), telemetry_rows(page.peak_rows, colors)}, 12);
    return column(
        {telemetry_section("S/PDIF", spdif, colors), telemetry_section("Peaks", peaks, colors)},
        16);
}

// A table marked unavailable shows that text alone: its rows, the engine note and the engine rows
// are all left out, even if the table holds some.
PageElement load_table_view(const LoadVerdictTable& table, const TelemetryColors& colors) {
    if (table.unavailable)
        return wrapped_text(*table.unavailable, colors);
    std::vector<PageElement> rows;
    for (const auto& r : table.rows)
        rows.push_back(telemetry_row(r, colors));
    // Divides the table's own rows from the engine totals below, and is added even when there are
    // no engine rows.
    rows.push_back(muted_text(engine_totals_note, colors));
    for (const auto& r : table.engine_rows)
        rows.push_back(telemetry_row(r, colors));
    return column(std::move(rows), 8);
}

PageElement profile_cost_view(const ProfileCostPage& page, const TelemetryColors& colors) {
    // The order of the push_back calls is the order on screen, so the provisional warning, when
    // present, stands above both load tables.
    std::vector<PageElement> body;
    body.push_back(muted_text(page.intro, colors));
    if (page.provisional)
        body.push_back(
            wrapped_text({std::string(provisional_model_warning), TextRole::Warning}, colors));
    body.push_back(
        telemetry_sub_heading("Draft, as edited", load_table_view(page.draft, colors), colors));
    body.push_back(
        telemetry_sub_heading("On device", load_table_view(page.on_device, colors), colors));
    // The note is shown with or without measured rows; only the rows above it are optional.
    auto measured = page.measured_rows ? column({telemetry_rows(*page.measured_rows, colors),
                                                 wrapped_text(page.measured_note, colors)},
                                                12)
                                       : wrapped_text(page.measured_note, colors);
    body.push_back(telemetry_sub_heading("Measured", measured, colors));
    return telemetry_section("Profile cost", column(std::move(body), 16), colors);
}

PageElement signal_generator_view(const SignalGeneratorPage& page, const TelemetryColors& colors) {
    return telemetry_section(
        "Signal Generator",
        column({telemetry_rows(page.state_rows, colors), telemetry_rows(page.raw_rows, colors)},
               16),
        colors);
}

PageElement board_view(const BoardPage& page, const TelemetryColors& colors) {
    return column(
        {telemetry_section("Board", telemetry_rows(page.board_rows, colors), colors),
         telemetry_section("Calibration", telemetry_rows(page.calibration_rows, colors), colors)},
        16);
}

// Both forms use the same buttons and the same key, and differ in the direction they are laid out
// and scrolled. Beside the page, the buttons fill a column of fixed width; above it, each is as
// wide as its label.
PageElement sidebar(TelemetryPage selected, TelemetryForm form, const TelemetryColors& colors) {
    const bool beside = form == TelemetryForm::Beside;
    std::vector<PageElement> buttons;
    // Buttons follow the order of telemetry_pages, the table that telemetry_page_from_byte also
    // searches, so an entry added there gains a button and an accepted byte together.
    for (const auto& entry : telemetry_pages) {
        const bool is_selected = entry.page == selected;
        // The style function holds copies of the colors and the selected flag, because it is
        // called after this loop has moved on and must not refer to its locals. The press message
        // is the enumerator's byte, the form select_telemetry_page expects.
        buttons.push_back(E::button(std::string(entry.label))
                              .key(fmt::format("telemetry-page-{}", static_cast<int>(entry.page)))
                              .padding(ui::Padding::xy(8, 12))
                              .width(beside ? ui::Length::fill() : ui::Length::shrink())
                              .style([colors, is_selected](const ui::Theme&, ui::WidgetStatus s) {
                                  return sidebar_button_style(colors, is_selected, s);
                              })
                              .on_press(static_cast<std::uint8_t>(entry.page)));
    }
    if (!beside)
        // Above the page, the buttons lie in one line that scrolls sideways
        // where the window is narrower than they are.
        return E::scrollable(E::row(std::move(buttons)).spacing(4))
            .horizontal()
            .style(ui::ScrollableStyleFn(modal::slim_scroll_style))
            .key("telemetry-sidebar")
            .width(ui::Length::fill());
    // Taller than a short window at a large zoom, the buttons scroll.
    return E::scrollable(E::column(std::move(buttons)).width(ui::Length::fill()))
        .vertical()
        .style(ui::ScrollableStyleFn(modal::slim_scroll_style))
        .key("telemetry-sidebar")
        .width(ui::Length::fixed(telemetry_label_width))
        .height(ui::Length::fill());
}

} // namespace

// The limit is the sidebar's width plus 2 * 16 of window padding plus 180 for the page, so 212
// more than the sidebar. A view exactly that wide still puts the sidebar beside the page; anything
// narrower stacks them.
TelemetryForm telemetry_form(double view_width) {
    return view_width < telemetry_label_width + 2 * window_padding + least_page_width
               ? TelemetryForm::Stacked
               : TelemetryForm::Beside;
}

ui::ButtonStyle sidebar_button_style(const TelemetryColors& colors, bool selected,
                                     ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.text = colors.text;
    s.radius = 4;
    // Selection is tested before hovering, so the selected button keeps its fainter 0.05 highlight
    // under the pointer instead of changing to 0.075. A button that is neither keeps the default
    // background.
    if (selected)
        s.background = ui::Color::rgb8(255, 255, 255, 0.05F);
    else if (status == ui::WidgetStatus::Hovered)
        s.background = ui::Color::rgb8(255, 255, 255, 0.075F);
    return s;
}

// Each block becomes its header with the content 4 below it, and blocks stand 12 apart, so a
// header stays visibly tied to its own bytes. A block without hex keeps its header and says it is
// absent. The scroll area's key is made from the header, so headers need to differ within one
// dump.
PageElement poll_response_dump_view(const std::vector<DumpBlock>& blocks,
                                    const TelemetryColors& colors) {
    std::vector<PageElement> out;
    out.reserve(blocks.size());
    for (const auto& b : blocks) {
        // A hex row cannot wrap: where it is wider than the page, it scrolls
        // sideways on its own, the page's texts still wrapping at its width.
        auto content = b.hex ? E::scrollable(E::text(*b.hex).font("monospace").color(colors.text))
                                   .horizontal()
                                   .style(ui::ScrollableStyleFn(modal::slim_scroll_style))
                                   .width(ui::Length::fill())
                                   .key("poll-dump-" + b.header)
                             : muted_text("absent", colors);
        out.push_back(column({muted_text(b.header, colors), content}, 4));
    }
    return column(std::move(out), 12);
}

PageElement telemetry_page_view(const TelemetryPageContent& content,
                                const TelemetryColors& colors) {
    // std::visit needs a handler for each alternative, so a page type added to
    // TelemetryPageContent fails to compile here until it gets one.
    return std::visit(
        base::Overloaded{
            [&](const TelemetryText& t) { return wrapped_text(t, colors); },
            [&](const WirePage& p) { return wire_view(p, colors); },
            [&](const DspHealthPage& p) { return dsp_health_view(p, colors); },
            [&](const AudioIoPage& p) { return audio_io_view(p, colors); },
            [&](const ProfileCostPage& p) { return profile_cost_view(p, colors); },
            [&](const SignalGeneratorPage& p) { return signal_generator_view(p, colors); },
            [&](const BoardPage& p) { return board_view(p, colors); },
        },
        content);
}

// The unit may be null, which gives a centred sentence with neither sidebar nor header. Otherwise
// the content is computed anew from the unit and baseline on each call, and the form decides which
// parts scroll.
PageElement telemetry_view(const TelemetryUnitData* unit, const FaultCounterBaseline& baseline,
                           TelemetryPage page, TelemetryForm form, const TelemetryColors& colors) {
    if (unit == nullptr)
        // Unwrapped, so the text keeps its own width and sits in the middle.
        return E::container(
                   role_text({std::string(no_telemetry_unit_text), TextRole::Muted}, colors))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(ui::Align::Center)
            .align_y(ui::Align::Center);
    // Used only beside the sidebar, where the window is wide; the stacked form below makes its own
    // wrapping header from the same text.
    auto header = role_text({telemetry_header_text(unit->unit), TextRole::Muted}, colors);
    // Stacked, the window's own padding is the page's.
    auto shown_page =
        E::container(telemetry_page_view(telemetry_page_content(page, *unit, baseline), colors))
            .padding(ui::Padding::all(form == TelemetryForm::Beside ? 16 : 0))
            .width(ui::Length::fill());
    // Wraps its content in the vertical scroll area that both forms use. The key contains the
    // page, so the area of one page is not taken for that of another when the selection changes.
    const auto page_area = [page](PageElement content) {
        return E::scrollable(std::move(content))
            .vertical()
            .style(ui::ScrollableStyleFn(modal::slim_scroll_style))
            .key(fmt::format("telemetry-page-area-{}", static_cast<int>(page)))
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    };
    // Everything goes into a single scroll area here, with the window padding inside it, so the
    // padding scrolls along with the content.
    if (form == TelemetryForm::Stacked)
        // The window is too short at such a zoom to keep the header and the
        // buttons standing: they scroll away with the page.
        // The header wraps between its words in so narrow a window.
        return page_area(
            E::column({wrapped_text({telemetry_header_text(unit->unit), TextRole::Muted}, colors),
                       sidebar(page, form, colors), shown_page})
                .spacing(8)
                .padding(ui::Padding::all(window_padding))
                .width(ui::Length::fill()));
    // Only the page is put in the page area, so the header stays in place and the sidebar scrolls
    // on its own while a long page moves.
    return E::column({header, E::row({sidebar(page, form, colors), page_area(shown_page)})
                                  .width(ui::Length::fill())
                                  .height(ui::Length::fill())})
        .spacing(16)
        .padding(ui::Padding::all(window_padding))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::screen::telemetry
