/*
 * Applies messages to the shared AppState and answers with the tasks to run next, whose results
 * come back as further messages. update notes what it needs from the message, lets update_state
 * pick the handler, and then adds the follow-ups that depend on the changed state. Window geometry
 * takes two steps: reports are written into the config and stamped with a time, and geometry_tick
 * or the closing of a window saves them later. Changes to the settings are written through
 * save_config_task, which numbers its requests. Handlers act on the state at once and leave slow
 * or outside work to the returned task.
 */
#include "gui/app/update.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/app/app_action.h"
#include "gui/app/boot.h"
#include "gui/app/closing.h"
#include "gui/app/delay.h"
#include "gui/app/demo_units.h"
#include "gui/app/file_dialog_owner.h"
#include "gui/app/filter_chart.h"
#include "gui/app/modal_actions.h"
#include "gui/app/save_settings.h"
#include "gui/app/self_update_messages.h"
#include "gui/app/session_events.h"
#include "gui/app/telemetry_window_view.h"
#include "gui/app/unit_controls.h"
#include "gui/app/unit_messages.h"
#include "gui/devices/devices.h"
#include "gui/devices/routing.h"
#include "gui/logger/panic_handler.h"
#include "gui/self_update/hand_off.h"
#include "gui/self_update/update_dialog_content.h"
#include "gui/self_update/url.h"
#include "log_target.h"
#include "ui/effects.h"

#include <cmath>
#include <fmt/format.h>
#include <type_traits>

namespace merovane::app {
namespace {

using base::Overloaded;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
long rounded(double v) {
    // Saturating: NaN and values beyond the range of long give no UB.
    if (std::isnan(v))
        return 0;
    // The limit lies a little below the largest 64-bit long, about 9.22e18, so whatever passes
    // both checks fits into one when lround converts it. Infinities are caught here and below too.
    if (v >= 9.0e18)
        return 9'000'000'000'000'000'000L;
    if (v <= -9.0e18)
        return -9'000'000'000'000'000'000L;
    return std::lround(v);
}

std::string two_decimals(double v) {
    return fmt::format("{:.2f}", v);
}

// A window's geometry is saved as the window reports it, in screen pixels,
// and it opens at that again: the zoom has no part in it.
Task window_moved_or_resized(AppState& state, ui::TimePoint now, ui::WindowId window,
                             config::Pair reported, bool moved) {
    // stored points at the saved pair this report belongs to and stays null for a window that is
    // none of the three. dirty stays null for the telemetry window as well, so both are tested
    // before use.
    auto& w = state.config.window;
    config::Pair* stored = nullptr;
    bool* dirty = nullptr;
    if (is_main_window(state, window)) {
        stored = moved ? &w.position : &w.size;
        dirty = &state.main_geometry_dirty;
    } else if (window == state.filter_editor_window) {
        stored = moved ? &w.filter_editor_position : &w.filter_editor_size;
        dirty = &state.filter_editor_geometry_dirty;
    } else if (window == state.telemetry_window) {
        // Saved with the rest of the record, without a dirty flag of its own.
        stored = moved ? &w.telemetry_position : &w.telemetry_size;
    }
    // A report of the geometry a window already has (the one it was opened
    // with) is no change: nothing would be saved that is not saved already.
    if (stored && *stored == reported)
        return {};
    if (stored)
        *stored = reported;
    // The flags decide which lines geometry_tick logs, not what is saved: a save takes the whole
    // config, so the telemetry window's geometry goes with it without a flag.
    if (dirty)
        *dirty = true;
    // Any move restarts the quiet period, even of a window we do not know.
    state.geometry_changed_at = now;
    return {};
}

// Drops the pending change so that geometry_tick does not save the same geometry again. Nothing is
// written here: the caller has to return save_config_task itself, as each branch of window_closed
// does.
void geometry_persisted_on_close(AppState& state) {
    if (state.geometry_changed_at) {
        state.geometry_changed_at.reset();
        base::info(target, "Window geometry persisted on close");
    }
}

// Runs when a window is already gone, so nothing can be refused any more. Closing the main window
// ends the program; closing a secondary one forgets its id and saves.
Task window_closed(AppState& state, ui::WindowId window) {
    if (is_main_window(state, window)) {
        base::info(target, "Merovane closing");
        geometry_persisted_on_close(state);
        // Chained rather than batched: the exit has to wait for the save, or the process could end
        // before the settings are written.
        return Task::chain({save_config_task(state), Task::fire(ui::effect::Exit{0})});
    }
    if (window == state.filter_editor_window) {
        state.filter_editor_window.reset();
        // A confirmed FilterEditorCloseChoice leaves this flag set on purpose; it ends here,
        // together with the window.
        state.filter_editor_close_pending = false;
        geometry_persisted_on_close(state);
        return save_config_task(state);
    }
    if (window == state.telemetry_window) {
        // Once the id is forgotten, a late report from this window matches nothing and can no
        // longer overwrite the saved geometry.
        state.telemetry_window.reset();
        screen::telemetry::close_telemetry_window(state.telemetry);
        geometry_persisted_on_close(state);
        return save_config_task(state);
    }
    return {};
}

// The rounding is for the log alone; the pairs in the config keep their fractions.
void log_settled(std::string_view message, const config::Pair& position, const config::Pair& size) {
    base::info(target, message,
               base::field("position_x", rounded(static_cast<double>(position.first))),
               base::field("position_y", rounded(static_cast<double>(position.second))),
               base::field("width", rounded(static_cast<double>(size.first))),
               base::field("height", rounded(static_cast<double>(size.second))));
}

// Saves the geometry once no change has come in for geometry_quiet_period. A change restarts the
// wait, so dragging a window gives one save at the end instead of one for each event: with changes
// at second 10 and second 11, the period is counted from 11.
Task geometry_tick(AppState& state, ui::TimePoint now) {
    if (!state.geometry_changed_at)
        return {};
    // A tick stamped earlier than the last change counts as too early. The pending time stays set,
    // so a later tick tries again.
    if (now < *state.geometry_changed_at ||
        now - *state.geometry_changed_at < geometry_quiet_period)
        return {};
    // Cleared before saving, so the ticks that follow return at the first check until a window
    // changes again.
    state.geometry_changed_at.reset();
    const auto& w = state.config.window;
    if (state.main_geometry_dirty)
        log_settled("Main window geometry settled; persisting", w.position, w.size);
    if (state.filter_editor_geometry_dirty)
        log_settled("Filter editor window geometry settled; persisting", w.filter_editor_position,
                    w.filter_editor_size);
    state.main_geometry_dirty = false;
    state.filter_editor_geometry_dirty = false;
    return save_config_task(state);
}

Task system_information(AppState& state, ui::SystemInfo info) {
    // The backend is logged with the first reply alone, however often the information is
    // refreshed. This has to come before the move below, which may empty info.
    if (!state.graphics_backend_logged) {
        state.graphics_backend_logged = true;
        base::info(target, "Graphics backend selected",
                   base::field("graphics_backend", info.graphics_backend),
                   base::field("graphics_adapter", info.graphics_adapter));
    }
    // The reply may arrive after the dialog was closed or replaced by another; it is then dropped.
    if (state.modal)
        if (auto* about = std::get_if<modal::About>(&*state.modal))
            about->system = std::move(info);
    return {};
}

// Opens the dialog with the information already in it, replacing any modal that is open at that
// moment.
Task show_about(AppState& state, ui::SystemInfo info) {
    state.modal = modal::About{.system = std::move(info), .log_directory = state.log_directory};
    return {};
}

// A window larger than its monitor, or placed so that it runs past the
// monitor's edge, is brought inside it: without a window manager nothing
// else would, and the controls past the edge could not be reached.
Task fit_main_window(const AppState& state, ui::WindowId window,
                     const ui::effect::WindowMetrics& m) {
    if (!is_main_window(state, window) || !m.monitor_size)
        return {};
    // The position is taken from the settings built from the config, as only the sizes are read
    // from the metrics. Without a position a default ScreenPoint stands in for it.
    const ui::WindowSettings opened = main_window_settings(state.config);
    const WindowFit fit =
        fit_on_monitor(opened.position.value_or(ui::ScreenPoint{}), m.window_size, *m.monitor_size);
    // Size and position are corrected independently. When the window already fits, the list stays
    // empty, nothing is logged and the batch has nothing to do.
    std::vector<Task> tasks;
    if (fit.size)
        tasks.push_back(Task::fire(ui::effect::ResizeWindow{window, *fit.size}));
    if (fit.position)
        tasks.push_back(Task::fire(ui::effect::MoveWindow{window, *fit.position}));
    if (!tasks.empty())
        base::info(target, "Main window fitted to its monitor",
                   base::field("monitor_width", rounded(m.monitor_size->width)),
                   base::field("monitor_height", rounded(m.monitor_size->height)));
    return Task::batch(std::move(tasks));
}

// A secondary window opens where it was last: on a monitor that has since
// gone or shrunk that may be off-screen or larger than the screen, so it is
// brought inside the monitor it opened on, never below its minimum size.
Task fit_secondary_window(const AppState& state, ui::WindowId window,
                          const ui::effect::WindowMetrics& m) {
    // Without a monitor size the window is left as it is. Unlike for the main window, the question
    // is not asked again.
    if (!m.monitor_size)
        return {};
    // display_metrics lets just the two secondary windows in here, so a window that is not the
    // editor is the telemetry window.
    const bool editor = window == state.filter_editor_window;
    const ui::WindowSettings opened = editor ? filter_editor_window_settings(state.config)
                                             : telemetry_window_settings(state.config);
    const WindowFit fit = fit_on_monitor(opened.position.value_or(ui::ScreenPoint{}), m.window_size,
                                         *m.monitor_size, opened.min_size);
    std::vector<Task> tasks;
    if (fit.size)
        tasks.push_back(Task::fire(ui::effect::ResizeWindow{window, *fit.size}));
    if (fit.position)
        tasks.push_back(Task::fire(ui::effect::MoveWindow{window, *fit.position}));
    return Task::batch(std::move(tasks));
}

Task display_metrics(const AppState& state, const DisplayMetrics& d) {
    // The window has gone: there is nothing left to measure.
    if (!d.metrics)
        return {};
    const ui::effect::WindowMetrics& m = *d.metrics;
    // Secondary windows branch off before the logging and the retry below. Their ids are optional,
    // and an empty one equals no window, so a closed window is not matched by accident.
    if (d.window == state.filter_editor_window || d.window == state.telemetry_window)
        return fit_secondary_window(state, d.window, m);
    const double app_zoom = static_cast<double>(state.config.window.scale_factor);
    // Taking the side as a pointer to member lets width and height share the fallback: a monitor
    // that is not known is logged as "unknown" rather than as a size of 0.
    auto monitor_side = [&](std::string_view name, double ui::ScreenSize::*side) {
        if (!m.monitor_size)
            return base::field(name, "unknown");
        return base::field(name, static_cast<std::int64_t>(rounded((*m.monitor_size).*side)));
    };
    base::info(target, "Display metrics", monitor_side("monitor_width", &ui::ScreenSize::width),
               monitor_side("monitor_height", &ui::ScreenSize::height),
               base::field("monitor_scale_factor", two_decimals(m.scale_factor)),
               base::field("window_width", rounded(m.window_size.width)),
               base::field("window_height", rounded(m.window_size.height)),
               base::field("app_scale_factor", two_decimals(app_zoom)));
    // Waits and then asks again; the answer comes back as a new DisplayMetrics message and passes
    // through here once more. The round ends when a monitor size is known or the window has gone.
    if (!m.monitor_size)
        return Task::chain(
            {Task::fire(Delay{display_metrics_retry}), query_display_metrics(d.window)});
    return fit_main_window(state, d.window, m);
}

// Watches the dialog that waits for a restarting device. It does not close the dialog, it marks it
// as timed out once reconnect_timeout has passed since the dialog's own start time.
Task reconnect_tick(AppState& state, ui::TimePoint now) {
    if (!state.modal)
        return {};
    auto* dialog = std::get_if<modal::DeviceNotReconnected>(&*state.modal);
    if (!dialog || dialog->timed_out)
        return {};
    // A tick stamped before the wait began is ignored, like one that comes before the timeout is
    // over.
    if (now < dialog->since || now - dialog->since < reconnect_timeout)
        return {};
    base::warn(target, "A device restarting into its firmware upgrade has not reconnected",
               base::field("serial_number", dsp_protocol::format_serial_number(dialog->serial)),
               base::field("waited_s", static_cast<std::int64_t>(reconnect_timeout.count())));
    // The check above stops at this flag, so the warning is logged once for a dialog although the
    // ticks go on.
    dialog->timed_out = true;
    return {};
}

Task background_panic() {
    // Nothing is saved and no window closes first: the state may be the
    // panicking thread's victim.
    base::warn(target, "A background thread panicked; shutting down");
    return Task::fire(ui::effect::Exit{logger::panic_exit_status});
}

Task termination_requested(AppState& state, const AppContext& context) {
    base::info(target, "Asked to end by the system; closing");
    // The id is still 0 until MainWindowOpened stores the real one, so no window could carry the
    // closing to its end. The save and the exit are therefore chained here directly.
    if (state.main_window.value == 0) {
        // Before the main window exists there is no geometry to keep.
        return Task::chain({save_config_task(state), Task::fire(ui::effect::Exit{0})});
    }
    // The main window's close without the question (nobody may be there to
    // answer it), but a write in flight is still never cut off: a second
    // signal ends the process as usual.
    commit_all_spin_boxes(*state.devices);
    // On a refusal nothing is closed and the request is not kept: the program goes on running, and
    // another request is needed to end it.
    if (refuse_close_while_writing(state, context))
        return {};
    // Counted while the profiles are still there, and just for the log. With no one asked, the
    // edits are lost.
    if (const std::size_t edits = edited_profile_count(state); edits > 0)
        base::warn(target, "Unsaved profile edits were discarded",
                   base::field("profiles", static_cast<std::uint64_t>(edits)));
    // There is no save or exit at this point: both follow in window_closed when the main window
    // reports that it has closed.
    return close_all_windows(state);
}

Task device_selector_input(AppState& state, const AppContext& context, const DeviceSelector& m) {
    // Selecting a unit and adding a demo are finished at once and leave no task. Closing a demo
    // may depend on an answer, which arrives as ConfirmCloseDemo.
    return std::visit(Overloaded{
                          [&](const selector::Select& s) -> Task {
                              select_device(state, s.identity);
                              return {};
                          },
                          [&](const selector::NewDemo& s) -> Task {
                              create_demo_device(state, context, s.model);
                              return {};
                          },
                          [&](const selector::CloseDemo& s) -> Task {
                              return request_close_demo(state, context, s.model);
                          },
                      },
                      m);
}

// Built anew from the state for every step that needs it, so a step works with the current
// download folder.
self_update::HandOffEnvironment hand_off_environment(const AppState& state) {
    self_update::HandOffEnvironment env;
    env.download_folder = state.update_download_folder;
    // The probe is copied into the function, which therefore does not depend on the state living
    // on or staying the same. Without a probe the member keeps its default.
    if (state.install_probe)
        env.detect_install_method = [probe = *state.install_probe] {
            return self_update::detect_install_method(probe);
        };
    return env;
}

// The open update dialog's state, or nullptr.
self_update::UpdateDialogState* open_update_dialog_state(AppState& state) {
    if (!state.modal)
        return nullptr;
    auto* dialog = std::get_if<modal::ApplicationUpdate>(&*state.modal);
    // Points into state.modal itself, so it holds only until the modal is replaced or closed.
    // Callers pass it straight on and do not keep it.
    return dialog ? &*dialog->dialog : nullptr;
}

// A hand-off step's toasts are pushed now; its tasks are returned.
Task carry_out_hand_off(AppState& state, const AppContext& context,
                        const self_update::HandOffEffects& effects) {
    for (const std::string& text : effects.toasts)
        (void)push_toast(state.toasts, text, context.new_toast_id);
    return self_update_tasks<Message>(effects);
}

// Starts the self-update dialog and puts it in the modal's place. The environment is used for this
// one call.
Task open_update_dialog(AppState& state, const AppContext& context) {
    auto [dialog, effects] =
        self_update::open_update_dialog(*state.self_update, hand_off_environment(state));
    // Stored before the tasks are handed back, so that their replies find the dialog through
    // open_update_dialog_state. Whatever modal was open is replaced.
    state.modal =
        modal::ApplicationUpdate{Boxed<self_update::UpdateDialogState>(std::move(dialog))};
    return carry_out_hand_off(state, context, effects);
}

constexpr std::string_view browser_failed =
    "Failed to open browser to show Merovane downloads page";

Task update_dialog_input(AppState& state, const AppContext& context,
                         const UpdateDialogInput& input) {
    return std::visit(
        Overloaded{
            [](const self_update_dialog_message::CopyUpgradeCommand& m) -> Task {
                // The outcome returns as ClipboardWritten, whose label starts the toast: "Upgrade
                // command copied to clipboard".
                return Task::perform(
                    ui::effect::WriteClipboard{m.command},
                    [](const base::Result<void, std::string>& r) {
                        return Message(ClipboardWritten{"Upgrade command", r.has_value()});
                    });
            },
            [&](const self_update_dialog_message::OpenDownloadsPage& m) -> Task {
                auto url = self_update::parse_absolute_url(m.url);
                // Stays empty in two cases, an address that does not parse and one that
                // downloads_page_to_open refuses. Both end in the same toast below; a parse error
                // is logged here, with its reason.
                std::optional<std::string> page;
                if (!url)
                    base::warn(target, browser_failed, base::field("error", url.error()));
                else
                    // Refused (and logged) unless it is an http(s) page.
                    page = self_update::downloads_page_to_open(*url);
                if (!page) {
                    (void)push_toast(state.toasts, std::string(downloads_page_failed_text),
                                     context.new_toast_id);
                    return {};
                }
                // Whether the browser started is known only later; DownloadsPageOpened brings the
                // answer to downloads_page_opened.
                return Task::perform(ui::effect::OpenUrl{std::move(*page)},
                                     [](bool ok) { return Message(DownloadsPageOpened{ok}); });
            },
        },
        input.message);
}

// The user sees the same toast as for a refused address, while the log tells the two apart. A
// success needs no word, as the browser itself shows it.
Task downloads_page_opened(AppState& state, const AppContext& context, DownloadsPageOpened m) {
    if (m.ok)
        return {};
    base::warn(target, browser_failed, base::field("error", "the browser could not be started"));
    (void)push_toast(state.toasts, std::string(downloads_page_failed_text), context.new_toast_id);
    return {};
}

} // namespace

// Carries out a menu entry. Entries that ask the system for something answer with a task whose
// reply is a message; the others change the state at once.
Task handle_menu_action(AppState& state, const AppContext& context, MenuAction action) {
    return std::visit(
        Overloaded{
            [&](const menu::NewDemo& a) -> Task {
                create_demo_device(state, context, a.model);
                return {};
            },
            [&](const menu::CheckForUpdates&) -> Task {
                return open_update_dialog(state, context);
            },
            [&](const menu::ZoomIn&) -> Task { return change_zoom(state, ZoomDirection::In); },
            [&](const menu::ZoomOut&) -> Task { return change_zoom(state, ZoomDirection::Out); },
            [&](const menu::ResetZoom&) -> Task {
                // Set directly instead of by steps, so it also recovers from a factor that lies
                // off the steps. Like the other zoom changes it is saved at once.
                state.config.window.scale_factor = 1.0F;
                base::info(target, "Zoom level reset", base::field("scale_factor", 1.0));
                return save_config_task(state);
            },
            [&](const menu::Preferences&) -> Task {
                state.modal = modal::Preferences{};
                return {};
            },
            [&](const menu::Quit&) -> Task {
                // Goes the way of the main window's close button, so the same conditions for
                // closing apply to both.
                return request_close(state, context, state.main_window);
            },
            [&](const menu::Website&) -> Task {
                return Task::perform(ui::effect::OpenUrl{std::string(homepage_url)}, [](bool ok) {
                    return Message(BrowserOpened{BrowserOpened::What::Homepage, ok, {}});
                });
            },
            [&](const menu::SafetyInformation&) -> Task {
                state.modal = modal::SafetyCaution{};
                return {};
            },
            [&](const menu::About&) -> Task {
                // The dialog is not opened yet: the reply arrives as ShowAbout, which opens it
                // filled in. query_system_information asks the same question but answers with
                // SystemInformation, which merely fills a dialog that is already open.
                return Task::perform(ui::effect::QuerySystemInfo{}, [](ui::SystemInfo info) {
                    return Message(ShowAbout{std::move(info)});
                });
            },
        },
        action);
}

Task save_config_task(AppState& state) {
    // A locator, when there is one, is asked anew at each save and overrules the remembered path.
    std::optional<std::filesystem::path> path =
        state.locate_settings ? state.locate_settings() : state.settings_path;
    // With no path nothing is saved and no request is counted. A path remembered from an earlier
    // save is kept.
    if (!path)
        return {};
    state.settings_path = path;
    // The counter is raised first and its new value sent, so a later request carries a higher
    // number than an earlier one: a counter at 4 sends 5 and stays at 5.
    return Task::fire(SaveSettings{state.config, *path, ++state.settings_saves_requested});
}

Task query_display_metrics(ui::WindowId window) {
    // The window's id is captured because the metrics do not name their window. An empty answer is
    // passed on as it is, and display_metrics takes it to mean that the window has gone.
    return Task::perform(ui::effect::QueryWindowMetrics{window},
                         [window](std::optional<ui::effect::WindowMetrics> m) {
                             return Message(DisplayMetrics{window, std::move(m)});
                         });
}

Task query_system_information() {
    return Task::perform(ui::effect::QuerySystemInfo{}, [](ui::SystemInfo info) {
        return Message(SystemInformation{std::move(info)});
    });
}

Task change_zoom(AppState& state, ZoomDirection direction) {
    // Counted in whole steps from the nearest one, so that stepping there and
    // back lands on the same factor instead of gathering each addition's
    // rounding (1.0 must come back as 1.0, not 0.99999994).
    const double per_unit = std::round(1.0 / static_cast<double>(zoom_step));
    const auto now = static_cast<double>(state.config.window.scale_factor);
    // With a step of 0.1, for example, per_unit is 10. A factor of 1.0 becomes 10 steps, zooming
    // in makes 11 and so 1.1, and zooming out again gives 10 and exactly 1.0. A factor between
    // steps is first drawn to the nearest: 1.04 counts as 10, so the next ones are 1.1 and 0.9.
    const double steps = std::round(now * per_unit) + (direction == ZoomDirection::In ? 1.0 : -1.0);
    auto zoom = static_cast<float>(steps / per_unit);
    // A NaN read from a damaged file would stay NaN; start again from 1.
    if (std::isnan(zoom))
        zoom = 1.0F;
    // The NaN test has to come before these two, since a comparison with NaN is false and would
    // let it through. An infinite factor is caught here. At a limit the factor stays put, but it
    // is still logged and saved.
    if (zoom < zoom_min)
        zoom = zoom_min;
    if (zoom > zoom_max)
        zoom = zoom_max;
    state.config.window.scale_factor = zoom;
    base::info(target, "Zoom level changed",
               base::field("scale_factor", static_cast<double>(zoom)));
    return save_config_task(state);
}

namespace {
// Declared ahead so that update can stand before the long list of handlers it calls.
Task update_state(AppState& state, const AppContext& context, Message message);
} // namespace

// The entry point for every message. The order matters: what is read from the message comes first,
// because the message is moved into update_state, and what depends on the new state comes after.
Task update(AppState& state, const AppContext& context, Message message) {
    // Kept from before the handling, so that follow_file_dialog_owner can tell whether this very
    // message opened or closed the file dialog.
    const bool dialog_was_open = state.file_dialog_open;
    const auto addressed = addressed_unit(message);
    // Raised for a message that may change units, whether or not it then does. An equal revision
    // therefore means that no such message came in between, while a higher one does not prove a
    // change.
    if (may_change_units(message))
        ++state.units_revision;
    Task task = update_state(state, context, std::move(message));
    // Batched with the message's own task, so neither replaces the other.
    if (Task close = follow_file_dialog_owner(state, dialog_was_open, addressed); !close.is_none())
        task = Task::batch({std::move(task), std::move(close)});
    // The chart follows every change of the open editor; an unchanged
    // editor builds no request and evaluates nothing.
    refresh_filter_chart(state);
    return task;
}

namespace {
Task update_state(AppState& state, const AppContext& context, Message message) {
    // The message is owned here and visited as an lvalue, so handlers that take a non-const
    // reference can move its contents out. There is no catch-all handler: a new message type does
    // not compile until it is given one.
    return std::visit(
        Overloaded{
            [&](const MainWindowOpened& m) -> Task {
                // From now on reports from this window are recognised as the main window's, and a
                // request to terminate goes through closing the windows.
                state.main_window = m.window;
                // The notice waits until there is a window to show it in. Moving the text out
                // leaves the optional engaged, so the reset is what prevents a second toast.
                if (state.startup_notice) {
                    (void)push_toast(state.toasts, std::move(*state.startup_notice),
                                     context.new_toast_id);
                    state.startup_notice.reset();
                }
                return query_display_metrics(m.window);
            },
            [&](ResponsesPrepared& m) -> Task {
                state.responses = std::move(m.responses);
                return {};
            },
            [&](const WindowChanged& m) -> Task {
                return std::visit(
                    Overloaded{
                        [&](const ui::window_event::Moved& e) {
                            // The last argument chooses the saved pair: true stores the values as
                            // a position, false as a size.
                            return window_moved_or_resized(state, context.now(), m.window,
                                                           {static_cast<float>(e.position.x),
                                                            static_cast<float>(e.position.y)},
                                                           true);
                        },
                        [&](const ui::window_event::Resized& e) {
                            return window_moved_or_resized(state, context.now(), m.window,
                                                           {static_cast<float>(e.size.width),
                                                            static_cast<float>(e.size.height)},
                                                           false);
                        },
                        [&](const ui::window_event::CloseRequested&) {
                            // A request is only a wish, and request_close decides what becomes of
                            // it. The Closed event below reports a fact, and the clean-up is tied
                            // to that one.
                            return request_close(state, context, m.window);
                        },
                        [&](const ui::window_event::Closed&) {
                            return window_closed(state, m.window);
                        },
                    },
                    m.change);
            },
            [&](ShowAbout& m) -> Task { return show_about(state, std::move(m.system)); },
            [&](const RefreshSystemInformation&) -> Task { return query_system_information(); },
            [&](SystemInformation& m) -> Task {
                return system_information(state, std::move(m.system));
            },
            [&](const DisplayMetrics& m) -> Task { return display_metrics(state, m); },
            [&](const FilterEditorCloseChoice& m) -> Task {
                // Choice 0 closes the editor. Any other answer keeps it open and ends the pending
                // state, so that closing can be asked for again.
                if (m.choice != 0) {
                    state.filter_editor_close_pending = false;
                    return {};
                }
                // The pending flag is cleared once the window has closed.
                if (state.filter_editor_window)
                    return close_window_task(*state.filter_editor_window);
                return {};
            },
            [&](const TelemetryTab& m) -> Task {
                screen::telemetry::select_telemetry_page(state.telemetry, m.index);
                return {};
            },
            [&](const DismissToast& m) -> Task {
                (void)dismiss_toast(state.toasts, m.id);
                return {};
            },
            [&](const Shortcut& m) -> Task {
                // The zoom applies to the whole program, so the window that had the keys does not
                // matter for it. Escape is the one action that looks at the window, and in the
                // main window it does nothing here.
                switch (m.action) {
                case ShortcutAction::ZoomIn:
                    return change_zoom(state, ZoomDirection::In);
                case ShortcutAction::ZoomOut:
                    return change_zoom(state, ZoomDirection::Out);
                case ShortcutAction::Escape:
                    // Only the secondary windows close on Escape, through the
                    // same request as their close button.
                    if (m.window == state.filter_editor_window ||
                        m.window == state.telemetry_window)
                        return request_close(state, context, m.window);
                    return {};
                }
                return {};
            },
            [&](const AnimationTick& m) -> Task {
                // Handed to every animating unit in this one pass.
                std::vector<Task> tasks;
                // Ticks go through hand_to_unit like any other device message, so actions and the
                // ready check are handled for them as well. Their tasks are collected and started
                // together.
                for (const ForDevice& tick : devices::animation_ticks(*state.devices, m.now))
                    tasks.push_back(hand_to_unit(state, context, tick));
                return Task::batch(std::move(tasks));
            },
            [&](const GeometryTick& m) -> Task { return geometry_tick(state, m.now); },
            [&](const ReconnectTick& m) -> Task { return reconnect_tick(state, m.now); },
            [&](Session& m) -> Task {
                // The telemetry window is brought in line after the event has changed the state,
                // as hand_to_unit does after a unit's message.
                Task task = session_event(state, context, m);
                follow_telemetry_unit(state);
                return task;
            },
            [&](ForDevice& m) -> Task { return hand_to_unit(state, context, m); },
            [&](DeviceSelector& m) -> Task { return device_selector_input(state, context, m); },
            [&](AppMenu& m) -> Task {
                return handle_menu_action(state, context, std::move(m.action));
            },
            [&](const ConfirmCloseDemo& m) -> Task {
                // Acted on only while its own dialog is open.
                if (!state.modal || !std::holds_alternative<modal::DeviceModified>(*state.modal))
                    return {};
                // Either answer ends the dialog. It is cleared before the demo is closed, so
                // close_demo_device starts without this modal.
                state.modal.reset();
                if (!m.close)
                    return {};
                return close_demo_device(state, context, m.model);
            },
            [&](const SecondaryWindowOpened& m) -> Task {
                if (m.which == SecondaryWindowOpened::Which::FilterEditor) {
                    // The id must be stored before the metrics arrive: display_metrics uses it to
                    // tell the editor from the main window.
                    state.filter_editor_window = m.window;
                    return query_display_metrics(m.window);
                }
                // Begun when its id was reserved, unless it was opened
                // without one.
                if (state.telemetry_window != m.window) {
                    state.telemetry_window = m.window;
                    begin_telemetry_window(state);
                }
                return query_display_metrics(m.window);
            },
            [&](const ClipboardWritten& m) -> Task {
                // On success the label begins the toast. On failure the toast is a general one,
                // and the label goes to the log to show which text was meant.
                if (m.ok)
                    (void)push_toast(state.toasts, m.label + " copied to clipboard",
                                     context.new_toast_id);
                else {
                    base::warn(target, "Failed to copy text to clipboard",
                               base::field("error", "the clipboard refused the text"),
                               base::field("label", m.label));
                    (void)push_toast(state.toasts, "Failed to copy text to clipboard",
                                     context.new_toast_id);
                }
                return {};
            },
            [&](BoxedMessage<UpdateCheckFinished>& m) -> Task {
                // The check runs in the background, so the dialog may have been closed in the
                // meantime. A nullptr is passed then, and the result still reaches the self-update
                // state.
                self_update::SelfUpdateState& self = *state.self_update;
                return carry_out_hand_off(
                    state, context,
                    self_update::on_check_finished(self, open_update_dialog_state(state), m->result,
                                                   hand_off_environment(state)));
            },
            [&](BoxedMessage<UpdateDownload>& m) -> Task {
                // Handled like the finished check, with the dialog or nullptr. The event is moved
                // out, as the message is not used again.
                self_update::SelfUpdateState& self = *state.self_update;
                return carry_out_hand_off(
                    state, context,
                    self_update::on_download_event(self, open_update_dialog_state(state),
                                                   std::move(m->event)));
            },
            [&](BoxedMessage<UpdateStaged>& m) -> Task {
                self_update::SelfUpdateState& self = *state.self_update;
                return carry_out_hand_off(state, context,
                                          self_update::on_update_staged(
                                              self, open_update_dialog_state(state), m->result));
            },
            [&](BoxedMessage<UpdateDialogInput>& m) -> Task {
                return update_dialog_input(state, context, *m);
            },
            [&](const DownloadsPageOpened& m) -> Task {
                return downloads_page_opened(state, context, m);
            },
            [&](const BackgroundPanic&) -> Task { return background_panic(); },
            [&](const TerminationRequested&) -> Task {
                return termination_requested(state, context);
            },
            [&](BoxedMessage<Modal>& m) -> Task { return handle_modal(state, context, *m); },
            [&](const BrowserOpened& m) -> Task { return browser_opened(state, context, m); },
            [&](const UnitControl& m) -> Task { return handle_unit_control(state, context, m); },
        },
        message);
}
} // namespace

} // namespace merovane::app
