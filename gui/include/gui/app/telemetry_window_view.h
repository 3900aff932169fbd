// The telemetry window as the application shows it: what it sees of the
// selected unit, and its element with page bytes lifted into messages.
#pragma once

#include "gui/app/state.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/telemetry/telemetry_page_content.h"
#include "gui/vocabulary/message.h"
#include "ui/element.h"

namespace merovane::app {

// The selected unit as the telemetry window sees it. `latest_adsp` points
// into the unit's state, so use the selection before the state changes.
[[nodiscard]] screen::telemetry::TelemetrySelection telemetry_selection(const AppState& state);

// What the pages read of a unit in normal mode.
[[nodiscard]] screen::telemetry::TelemetryUnitData
telemetry_unit_data(const screen::normal_mode::DeviceState& unit);

// The window opens on the selected unit: its first page and a fresh
// fault-counter baseline.
void begin_telemetry_window(AppState& state);

// Retakes the fault-counter baseline when the window follows a unit it
// has none for (run after per-unit messages and selection changes).
void follow_telemetry_unit(AppState& state);

[[nodiscard]] ui::Element<Message> telemetry_window_view(const AppState& state);

} // namespace merovane::app
