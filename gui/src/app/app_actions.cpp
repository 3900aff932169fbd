/*
 * Carries out the actions the application raises for itself: opening secondary windows, sending
 * unit commands, and reacting to units that connect, disconnect, restart or fail to load.
 * perform_app_action visits the action, changes AppState in place and returns the work left for
 * the runtime as a Task, or nullopt when the state change was all. News for the user goes to one
 * of two places in the state: the single modal slot or the toast list. The two update notices kept
 * in that slot carry a serial number, by which later actions find and close them. A connecting
 * unit is announced through on_unit_ready once unit_is_ready holds, and a departing one ends in
 * selection_fallback.
 */
#include "base/log.h"
#include "base/overloaded.h"
#include "dsp_device/session/session_event.h"
#include "gui/app/app_action.h"
#include "gui/app/demo_units.h"
#include "gui/app/device_selector.h"
#include "gui/app/telemetry_window_view.h"
#include "gui/app/unit_commands.h"
#include "gui/app/update.h"
#include "gui/devices/devices.h"
#include "gui/devices/routing.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui/unit/log_notation.h"
#include "log_target.h"
#include "stored_geometry.h"
#include "ui/effects.h"

#include <cmath>
#include <fmt/format.h>

namespace merovane::app {
namespace {

namespace session = dsp_device::session;

using base::Overloaded;

// Builds settings from stored geometry that may no longer suit: the position is bounded below by 0
// on both axes and the size by `min`. The same `min` becomes the window's own minimum, so the
// opening size and the later resizing limit agree.
ui::WindowSettings secondary_window(const config::PositionTuple& position,
                                    const config::SizeTuple& size, ui::ScreenSize min) {
    ui::WindowSettings s;
    s.position = ui::ScreenPoint{at_least(position.first, 0.0), at_least(position.second, 0.0)};
    s.size = ui::ScreenSize{at_least(size.first, min.width), at_least(size.second, min.height)};
    s.min_size = min;
    return s;
}

// The window's id is reserved before it opens, and the state set up for it,
// so its first frame already has its title and view.
Task open_secondary(AppState& state, SecondaryWindowOpened::Which which,
                    ui::WindowSettings settings) {
    // From here on the id in the state means "open or opening". A second request made before the
    // window appears therefore focuses this id instead of opening another window.
    const ui::WindowId id = state.window_ids.reserve();
    if (which == SecondaryWindowOpened::Which::FilterEditor) {
        state.filter_editor_window = id;
    } else {
        state.telemetry_window = id;
        // Runs after telemetry_window is set, so the telemetry state is prepared with the window's
        // id already in place.
        begin_telemetry_window(state);
    }
    // The callback runs after this function has returned, so it captures `which` by value and
    // holds no reference to the state.
    return Task::perform(ui::effect::OpenWindow{settings, id}, [which](ui::WindowId opened) {
        return Message(SecondaryWindowOpened{which, opened});
    });
}

// A dialog already open turns the text into a toast instead.
void problem_dialog_or_toast(AppState& state, const AppContext& context, std::string text) {
    // The modal slot holds one dialog; assigning to it would discard the open one together with
    // the answer it is waiting for.
    if (state.modal)
        (void)push_toast(state.toasts, std::move(text), context.new_toast_id);
    else
        state.modal = modal::ConnectionProblem{std::move(text)};
}

// The serial of the unit an update notice is about, or nullopt for every other dialog. Callers
// compare the result directly with a serial: an empty optional never equals a value, so an
// unrelated dialog never matches and stays open.
std::optional<dsp_protocol::SerialNumber> notice_serial(const AppModal& modal) {
    if (const auto* u = std::get_if<modal::UpdateInProgress>(&modal))
        return u->serial;
    if (const auto* d = std::get_if<modal::DeviceNotReconnected>(&modal))
        return d->serial;
    return std::nullopt;
}

// Gives the word used in the restart warning. Other, and a value outside the enumerators, leave
// the switch and read "Unknown"; for Other the caller appends the raw code, so a raw reason of 7
// is logged as "Unknown(7)".
std::string_view restart_reason_text(dsp_device::capability::SelfResetKind kind) {
    using dsp_device::capability::SelfResetKind;
    switch (kind) {
    case SelfResetKind::Kind0:
        return "Controller";
    case SelfResetKind::Kind1:
        return "Flash";
    case SelfResetKind::Kind2:
        return "Hold";
    case SelfResetKind::Other:
        break;
    }
    return "Unknown";
}

// Numbered here, so the unit's screen knows the number before any answer;
// the runtime sends it (SubmitUnitCommand).
std::optional<Task> send_command(AppState& state, UnitCommand& a) {
    if (!state.session) {
        // Nobody else would answer: the screen waiting for this command must
        // learn that it went nowhere.
        base::debug(target,
                    "Command sent before the device session was ready; answering it as "
                    "detached",
                    base::field("serial_number", dsp_protocol::format_serial_number(a.serial)));
        // Request 0 is noted first and the rejection below carries the same 0, so the answer
        // matches what the screen is waiting for.
        devices::note_command_request(*state.devices, a.serial, 0);
        // The rejection travels as an ordinary session event, so it is handled on the same path as
        // one from a live session.
        return deliver_session_event(session::SessionEvent(
            a.serial, session::event::CommandRejected{session::CommandRejection::DeviceGone, 0}));
    }
    // The number is taken before the increment: with the counter at 5 this command is request 5
    // and the next one 6.
    const std::uint64_t request = state.next_command_request++;
    // Must come before the task is built, because that moves `a`, and its serial with it, into
    // SubmitUnitCommand.
    devices::note_command_request(*state.devices, a.serial, request);
    // Only a rejection produces a message here. An empty optional means the submission was not
    // rejected, and then nothing is published from this task.
    return Task::perform_optional(
        SubmitUnitCommand{state.session, request, std::move(a)},
        [](std::optional<session::SessionEvent> rejected) {
            std::optional<Message> m;
            if (rejected)
                m = Message(
                    Session{std::make_shared<const session::SessionEvent>(std::move(*rejected))});
            return m;
        });
}

} // namespace

// Read from the config at the moment of opening, so the window uses whatever position and size the
// config holds then.
ui::WindowSettings filter_editor_window_settings(const config::Config& config) {
    const auto& w = config.window;
    return secondary_window(w.filter_editor_position, w.filter_editor_size, filter_editor_min_size);
}

ui::WindowSettings telemetry_window_settings(const config::Config& config) {
    const auto& w = config.window;
    return secondary_window(w.telemetry_position, w.telemetry_size, telemetry_min_size);
}

// Wraps an event made inside the application in the same Session message that a rejected
// submission uses. The event is moved into a shared const object, so copies of the message share
// one event that none of them can change.
Task deliver_session_event(session::SessionEvent event) {
    return Task::done(
        Message(Session{std::make_shared<const session::SessionEvent>(std::move(event))}));
}

// Tells whether a unit can be announced now. A unit missing from the map has nothing to wait for
// and counts as ready; one in the map needs its profiles read, unless announce_without_profiles
// lifts that condition.
bool unit_is_ready(const AppState& state, const devices::DeviceIdentity& identity) {
    const auto* unit = screen::normal_mode::device_map_get(state.devices->units, identity);
    if (!unit)
        return true;
    return unit->announce_without_profiles || screen::normal_mode::profiles_read(*unit);
}

// Announces a unit: toast, firmware offer, selection, and the closing of an update notice about
// it. The `announced` flag makes this happen once for a unit in the map, so a repeated call
// changes nothing. An identity without a map entry has no flag, and each call for it shows the
// toast again.
void on_unit_ready(AppState& state, const AppContext& context,
                   const devices::DeviceIdentity& identity) {
    auto* unit = screen::normal_mode::device_map_get(state.devices->units, identity);
    if (unit) {
        // Leaves before all the steps below, so a unit already announced cannot take the selection
        // again or close a notice opened since.
        if (unit->announced)
            return;
        unit->announced = true;
    }
    (void)push_toast(state.toasts,
                     fmt::format("{} connected", dsp_protocol::to_string(identity.model)),
                     context.new_toast_id, ToastKind::Unit);
    // Only a unit in the map can be offered an upgrade, since the recommendation is worked out
    // from its entry. The offer is a second toast after the "connected" one.
    if (unit)
        if (const auto offered = screen::modal::recommended_upgrade(*unit))
            (void)push_toast(state.toasts,
                             fmt::format("Firmware {} is available for your {} - open "
                                         "\"Device > Firmware\u2026\" to install it",
                                         dsp_protocol::to_string(*offered),
                                         dsp_protocol::to_string(identity.model)),
                             context.new_toast_id, ToastKind::Unit);
    // A unit that must be seen at once (an update running on it) takes the
    // selection from whatever was shown.
    if (unit && unit->announce_without_profiles)
        select_device(state, identity);
    else if (!state.selected_device)
        select_device(state, identity);
    // The unit is back, so a notice waiting for this serial has served its purpose. Demo units are
    // excluded, so the serial of a demo cannot close a notice about a physical unit.
    if (!identity.is_demo() && state.modal && notice_serial(*state.modal) == identity.serial)
        state.modal.reset();
}

// Chooses what to show after a unit has gone: the first key in selector order, or nothing when
// none is left. Callers must have the departed unit out of the device state already, or it could
// be chosen again.
Task selection_fallback(AppState& state) {
    const auto keys = sorted_device_keys(state);
    if (keys.empty())
        state.selected_device.reset();
    else
        show_device(state, keys.front());
    // With no unit left there is nothing to edit, so the filter editor is asked to close. This
    // function leaves the telemetry window alone.
    if (keys.empty() && state.filter_editor_window)
        return Task::fire(ui::effect::CloseWindow{*state.filter_editor_window});
    return {};
}

// Takes the action by value so that the branches can move texts and commands out of it. An empty
// optional means no work for the runtime; state and toasts may still have changed.
std::optional<Task> perform_app_action(AppState& state, const AppContext& context,
                                       AppAction action) {
    return std::visit(
        Overloaded{
            [&](app_action::Menu& a) -> std::optional<Task> {
                return handle_menu_action(state, context, std::move(a.action));
            },
            [&](app_action::CopySupportAddress&) -> std::optional<Task> {
                // The quoted label is copied into the callback because the clipboard result
                // arrives later; the message then carries both the label and whether the write
                // succeeded.
                std::string label = fmt::format("\"{}\"", context.support_address);
                return Task::perform(ui::effect::WriteClipboard{context.support_address},
                                     [label](const base::Result<void, std::string>& r) {
                                         return Message(ClipboardWritten{label, r.has_value()});
                                     });
            },
            [&](app_action::Notify& a) -> std::optional<Task> {
                (void)push_toast(state.toasts, std::move(a.text), context.new_toast_id);
                return std::nullopt;
            },
            [&](app_action::ShowFilterEditor&) -> std::optional<Task> {
                // The id is set as soon as opening is requested, so pressing twice quickly gives
                // one window and one focus request.
                if (state.filter_editor_window)
                    return Task::fire(ui::effect::FocusWindow{*state.filter_editor_window});
                return open_secondary(state, SecondaryWindowOpened::Which::FilterEditor,
                                      filter_editor_window_settings(state.config));
            },
            [&](app_action::ShowTelemetry&) -> std::optional<Task> {
                if (state.telemetry_window)
                    return Task::fire(ui::effect::FocusWindow{*state.telemetry_window});
                return open_secondary(state, SecondaryWindowOpened::Which::Telemetry,
                                      telemetry_window_settings(state.config));
            },
            [&](app_action::SaveChartOptions& a) -> std::optional<Task> {
                // The state is updated before save_config_task is handed it, so the options are in
                // the config by the time the save is prepared.
                state.config.app.chart_options = a.options;
                return save_config_task(state);
            },
            [&](UnitCommand& a) { return send_command(state, a); },
            [&](app_action::UnitConnected& a) -> std::optional<Task> {
                // A unit that is not ready is still logged below, but is neither announced nor
                // selected by this action.
                if (unit_is_ready(state, a.identity))
                    on_unit_ready(state, context, a.identity);
                const std::string device = devices::debug_text(a.identity);
                base::info(target, "DSP connected", base::field("device_id", device),
                           base::field("firmware_version", dsp_protocol::to_string(a.firmware)));
                const app_action::SelfResetSummary& r = a.self_reset;
                // No reason means no self-restart to report, so the count and uptime are logged
                // only together with a reason.
                if (r.reason) {
                    std::string reason(restart_reason_text(*r.reason));
                    if (*r.reason == dsp_device::capability::SelfResetKind::Other)
                        reason += fmt::format("({})", r.raw_reason);
                    base::warn(target,
                               "The unit restarted itself since it was powered on: its liveness "
                               "supervisor found a task that had stopped responding",
                               base::field("device_id", device), base::field("reason", reason),
                               base::field("count", r.count),
                               base::field("uptime_ms", r.uptime_ms));
                }
                // Checked apart from the restart reason: a unit can have either, both or neither,
                // and each gets its own warning.
                if (r.abandoned != 0)
                    base::warn(target,
                               "The unit has abandoned control transfers a host left unfinished "
                               "since it was powered on",
                               base::field("device_id", device),
                               base::field("abandoned", r.abandoned));
                return std::nullopt;
            },
            [&](app_action::UnitDisconnected& a) -> std::optional<Task> {
                (void)push_toast(state.toasts,
                                 fmt::format("{} disconnected", dsp_protocol::to_string(a.model)),
                                 context.new_toast_id, ToastKind::Unit);
                // The disconnect toast comes first; a text about interrupted work follows as its
                // own toast, without the Unit kind.
                if (a.interrupted)
                    (void)push_toast(state.toasts, std::move(*a.interrupted), context.new_toast_id);
                return selection_fallback(state);
            },
            [&](app_action::UnitRestartingForUpgrade& a) -> std::optional<Task> {
                base::info(
                    target,
                    "The device is restarting into its firmware upgrade; asking the user to "
                    "keep it powered until it is back",
                    base::field("model", dsp_protocol::to_string(a.model)),
                    base::field("serial_number", dsp_protocol::format_serial_number(a.serial)));
                // Replaces any open dialog, unlike the problem texts, which give way to one. The
                // serial stored here is what on_unit_ready, UnitLoadFailed and
                // UpgradeNoticeResolved compare to find this notice again.
                state.modal = modal::DeviceNotReconnected{context.now(), a.serial, false};
                return selection_fallback(state);
            },
            [&](app_action::UnitLoadFailed& a) -> std::optional<Task> {
                base::warn(target, "Initial device load failed",
                           base::field("model", dsp_protocol::to_string(a.model)),
                           base::field("error", a.error.to_string()));
                std::string text = fmt::format(
                    "A {} has been detected, but its data could not be loaded. Try reconnecting "
                    "the device, or booting it in Recovery Mode.",
                    dsp_protocol::to_string(a.model));
                if (state.modal) {
                    // If the open dialog is waiting for this very unit, the wait is over and the
                    // failure takes its place. A dialog about anything else, including another
                    // serial, stays open and the text becomes a toast.
                    const auto* waiting = std::get_if<modal::DeviceNotReconnected>(&*state.modal);
                    if (waiting && waiting->serial == a.serial)
                        state.modal = modal::ConnectionProblem{std::move(text)};
                    else
                        (void)push_toast(state.toasts, std::move(text), context.new_toast_id);
                } else {
                    state.modal = modal::ConnectionProblem{std::move(text)};
                }
                return std::nullopt;
            },
            [&](app_action::ProfileReadsRefused& a) -> std::optional<Task> {
                base::warn(target, "A device's profile reads were refused for its USB link speed",
                           base::field("message", a.text));
                // The text is moved from here, so the log call above has to come first.
                problem_dialog_or_toast(state, context, std::move(a.text));
                return std::nullopt;
            },
            [&](app_action::UpdateInProgressAtAttach& a) -> std::optional<Task> {
                base::warn(
                    target,
                    "A device attached with an update still in progress; asking the user "
                    "to keep it powered while it settles",
                    base::field("serial_number", dsp_protocol::format_serial_number(a.serial)));
                // Takes the modal slot even when another dialog is open, because the user must see
                // at once that the unit has to stay powered.
                state.modal = modal::UpdateInProgress{a.serial};
                return std::nullopt;
            },
            [&](app_action::UpgradeNoticeResolved& a) -> std::optional<Task> {
                // The slot is tested before it is read, and only a notice with this serial is
                // closed: a result for unit B leaves the notice for unit A standing.
                if (state.modal && notice_serial(*state.modal) == a.serial)
                    state.modal.reset();
                return std::nullopt;
            },
        },
        action);
}

} // namespace merovane::app
