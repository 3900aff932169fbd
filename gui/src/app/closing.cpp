/*
 * Decides whether a window may close and builds the tasks that close it. For the main window,
 * request_close first commits typed values, then refuses while a unit is being written, then asks
 * about unsaved changes, and only then closes everything. confirm_exit repeats the write check,
 * because a write may have started while the question was on screen. The filter editor window
 * waits only for unapplied filter edits, and the telemetry window closes at once. An empty task
 * means that the window stays open.
 */
#include "gui/app/closing.h"

#include "base/log.h"
#include "gui/app/device_selector.h"
#include "gui/devices/devices.h"
#include "gui/devices/routing.h"
#include "gui/screen/editor/profile_slot.h"
#include "log_target.h"
#include "ui/effects.h"

namespace merovane::app {
namespace {

namespace nm = screen::normal_mode;

} // namespace

// An id of 0 stands for no main window, so a zero id never matches, even when both sides are 0.
bool is_main_window(const AppState& state, ui::WindowId window) {
    return window == state.main_window && state.main_window.value != 0;
}

Task close_window_task(ui::WindowId window) {
    return Task::fire(ui::effect::CloseWindow{window});
}

bool unit_is_writing(const nm::DeviceState& unit) {
    // The busy record stands for every operation in flight (a save, a
    // repair, an upgrade, a recovery-image update); the update planned at
    // connect rewrites the factory image as soon as it is sent.
    return unit.busy.has_value() || unit.deferred_command.has_value();
}

bool any_unit_writing(const AppState& state) {
    for (const auto& [id, unit] : state.devices->units)
        if (unit_is_writing(unit))
            return true;
    // A reflash, a factory reset or a recovery-image update of a unit in
    // recovery mode must not be cut off either.
    return devices::any_recovery_unit_busy(*state.devices);
}

// Changes the slots in place, so it has to run before the checks for unsaved changes if typed
// values are to be seen by them.
void commit_all_spin_boxes(devices::Devices& devices) {
    for (auto& [id, unit] : devices.units)
        nm::commit_typed_values(unit.profiles.slots);
}

// Only a loaded slot has an editor to ask. Slots in any other state are passed over and count as
// having no edits.
bool unit_has_unapplied_filter_edits(const nm::DeviceState& unit) {
    for (const auto& slot : unit.profiles.slots)
        if (const auto* loaded = std::get_if<nm::slot::Loaded>(&slot))
            if (nm::has_unapplied_filter_edits(loaded->editor))
                return true;
    return false;
}

// Unapplied filter edits and unapplied profile changes are tested separately, and either one is
// enough.
bool unit_has_unsaved_changes(const nm::DeviceState& unit) {
    if (unit_has_unapplied_filter_edits(unit))
        return true;
    for (const auto& slot : unit.profiles.slots)
        if (const auto* loaded = std::get_if<nm::slot::Loaded>(&slot))
            if (nm::profile_has_unapplied_changes(loaded->editor))
                return true;
    return false;
}

// The result keeps the order of the device selector. The sorted keys can include units in recovery
// mode, which need not have an entry in the units map; the null check drops those.
std::vector<devices::DeviceIdentity> units_with_unsaved_changes(const AppState& state) {
    std::vector<devices::DeviceIdentity> out;
    for (const auto& id : sorted_device_keys(state))
        if (const auto* unit = nm::device_map_get(state.devices->units, id);
            unit && unit_has_unsaved_changes(*unit))
            out.push_back(id);
    return out;
}

// Counts profiles, not units, and a profile with both kinds of edit counts once: two edited
// profiles on one unit and one on another give 3.
std::size_t edited_profile_count(const AppState& state) {
    std::size_t n = 0;
    for (const auto& [id, unit] : state.devices->units)
        for (const auto& slot : unit.profiles.slots)
            if (const auto* loaded = std::get_if<nm::slot::Loaded>(&slot))
                if (nm::profile_has_unapplied_changes(loaded->editor) ||
                    nm::has_unapplied_filter_edits(loaded->editor))
                    ++n;
    return n;
}

bool any_unapplied_filter_edits(const AppState& state) {
    for (const auto& [id, unit] : state.devices->units)
        if (unit_has_unapplied_filter_edits(unit))
            return true;
    return false;
}

// Windows that are not open add no task, so with none open the batch is empty. The main window is
// added last.
Task close_all_windows(const AppState& state) {
    std::vector<Task> closes;
    if (state.filter_editor_window)
        closes.push_back(close_window_task(*state.filter_editor_window));
    if (state.telemetry_window)
        closes.push_back(close_window_task(*state.telemetry_window));
    if (state.main_window.value != 0)
        closes.push_back(close_window_task(state.main_window));
    return Task::batch(std::move(closes));
}

// Returns true when the close was refused; the caller must then leave the windows open. The
// warning and the toast are produced here, so callers need not report it again.
bool refuse_close_while_writing(AppState& state, const AppContext& context) {
    if (!any_unit_writing(state))
        return false;
    base::warn(target, "Aborting quit - device is currently being written to");
    (void)push_toast(state.toasts, std::string(device_busy_toast), context.new_toast_id);
    return true;
}

Task confirm_exit(AppState& state, const AppContext& context) {
    if (refuse_close_while_writing(state, context)) {
        // The question stays answered: the user closes again once the
        // write has finished.
        state.modal.reset();
        return {};
    }
    return close_all_windows(state);
}

Task request_close(AppState& state, const AppContext& context, ui::WindowId window) {
    if (is_main_window(state, window)) {
        // Typed but not yet entered values count as changes.
        commit_all_spin_boxes(*state.devices);
        if (refuse_close_while_writing(state, context))
            return {};
        // An UnsavedChanges dialog that is already showing is replaced without being stashed. A
        // second close request therefore refreshes the list of units and does not overwrite an
        // earlier stashed dialog with the question itself.
        if (auto units = units_with_unsaved_changes(state); !units.empty()) {
            // The dialog it replaces comes back if the user stays.
            if (state.modal && !std::holds_alternative<modal::UnsavedChanges>(*state.modal))
                state.stashed_modal = std::move(state.modal);
            state.modal = modal::UnsavedChanges{std::move(units)};
            return {};
        }
        return close_all_windows(state);
    }
    // Both secondary windows are optional, and an empty optional equals no id, so an unknown
    // window falls through to the empty task at the end.
    if (window == state.filter_editor_window) {
        if (any_unapplied_filter_edits(state)) {
            // Records that a close was asked for, since the window itself stays open while there
            // are edits to settle.
            state.filter_editor_close_pending = true;
            return {};
        }
        return close_window_task(window);
    }
    if (window == state.telemetry_window)
        return close_window_task(window);
    return {};
}

} // namespace merovane::app
