/*
 * Holds the telemetry window's state changes: opening, closing, choosing a page and keeping the
 * fault counter baseline in step with the selected unit. Opening resets the page and baseline,
 * then calls refresh_baseline, which acts only on an open window. The baseline is kept while the
 * same physical unit stays selected and is replaced when another one is.
 */
#include "gui/screen/telemetry/telemetry_window.h"

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <fmt/format.h>

namespace merovane::screen::telemetry {

std::string_view to_string(TelemetryPage page) {
    for (const auto& entry : telemetry_pages)
        if (entry.page == page)
            return entry.label;
    // Label for a value that is not in the table.
    return "Wire";
}

std::optional<TelemetryPage> telemetry_page_from_byte(std::uint8_t byte) {
    for (const auto& entry : telemetry_pages)
        if (static_cast<std::uint8_t>(entry.page) == byte)
            return entry.page;
    return std::nullopt;
}

bool shows_telemetry(const TelemetrySelection& selection) {
    return selection.kind == TelemetrySelection::Kind::NormalMode;
}

std::string telemetry_header_text(const TelemetryUnit& unit) {
    return fmt::format("{} \u00B7 {}", dsp_protocol::to_string(unit.model),
                       dsp_protocol::format_serial_number(unit.serial));
}

void open_telemetry_window(TelemetryWindowState& window, const TelemetrySelection& selection) {
    window.open = true;
    window.page = TelemetryPage::Wire;
    window.baseline = FaultCounterBaseline{};
    refresh_baseline(window, selection);
}

// Clearing the state is enough to void the baseline, since refresh_baseline keeps one only if its
// state is not None.
void close_telemetry_window(TelemetryWindowState& window) {
    window.open = false;
    window.baseline.state = BaselineState::None;
}

void select_telemetry_page(TelemetryWindowState& window, std::uint8_t page_byte) {
    // A byte that matches no page leaves the current one selected.
    if (auto page = telemetry_page_from_byte(page_byte))
        window.page = *page;
}

void refresh_baseline(TelemetryWindowState& window, const TelemetrySelection& selection) {
    // With nothing selected the baseline is left alone, so it still holds if the same unit is
    // selected again.
    if (!window.open || selection.kind == TelemetrySelection::Kind::None)
        return;
    const bool physical = selection.kind != TelemetrySelection::Kind::Demo;
    // A demo unit never counts as the same unit, so each refresh empties its baseline.
    const bool same_unit = physical && window.baseline.unit == selection.unit;
    if (window.baseline.state != BaselineState::None && same_unit)
        return;
    // Only a unit in normal mode has decoded telemetry; for any other unit
    // the baseline stays empty until a decoded frame arrives.
    if (shows_telemetry(selection) && selection.latest_adsp != nullptr) {
        window.baseline = baseline_from(selection.unit, *selection.latest_adsp);
        return;
    }
    window.baseline = FaultCounterBaseline{};
    // Remembers whose empty baseline this is, for the comparison at the next refresh.
    if (physical)
        window.baseline.unit = selection.unit;
}

} // namespace merovane::screen::telemetry
