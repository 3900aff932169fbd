// Closing: the main window's busy guard and unsaved-changes question, the
// filter-editor window's question, and closing every window.
#pragma once

#include "gui/app/update.h"
#include "gui/unit/device_identity.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace merovane::screen::normal_mode {
struct DeviceState;
}

namespace merovane::devices {
struct Devices;
}

namespace merovane::app {

inline constexpr std::string_view device_busy_toast =
    "Device busy - please wait until all writes are complete before closing Merovane";

// The unit is writing to its flash, or is about to: a profile save, a
// repair, a firmware upgrade, or the recovery-image update prepared at
// connect.
[[nodiscard]] bool unit_is_writing(const screen::normal_mode::DeviceState& unit);
// Any unit, in normal or recovery mode, is writing.
[[nodiscard]] bool any_unit_writing(const AppState& state);

// Commits the typed text of every spin box of every loaded profile editor,
// so that values typed but not yet entered count as changes.
void commit_all_spin_boxes(devices::Devices& devices);

// Filter text typed into the filter editor for the unit and not applied.
[[nodiscard]] bool unit_has_unapplied_filter_edits(const screen::normal_mode::DeviceState& unit);
// The unit holds edits never saved to it: a changed profile, or filter
// text typed into the filter editor and not yet applied.
[[nodiscard]] bool unit_has_unsaved_changes(const screen::normal_mode::DeviceState& unit);
// The units with unsaved changes, in the device selector's order.
[[nodiscard]] std::vector<devices::DeviceIdentity>
units_with_unsaved_changes(const AppState& state);
// The loaded profiles, over every unit, that hold unsaved changes.
[[nodiscard]] std::size_t edited_profile_count(const AppState& state);
// A unit holds filter edits not yet applied (the filter-editor window asks
// before it closes).
[[nodiscard]] bool any_unapplied_filter_edits(const AppState& state);

// The window is the main window (and it is open).
[[nodiscard]] bool is_main_window(const AppState& state, ui::WindowId window);

// Closes the one window.
[[nodiscard]] Task close_window_task(ui::WindowId window);

// One batch: the filter editor, the telemetry window, then the main window.
[[nodiscard]] Task close_all_windows(const AppState& state);

// The busy guard: logs, pushes the busy toast and returns true while any
// unit is writing.
bool refuse_close_while_writing(AppState& state, const AppContext& context);

// "Exit" of the unsaved-changes question: the busy guard again (a unit may
// have attached and started rewriting its image while the question was
// open), then every window closes.
[[nodiscard]] Task confirm_exit(AppState& state, const AppContext& context);

} // namespace merovane::app
