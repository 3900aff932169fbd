/*
 * Builds what the application starts from: the main window settings, the first state with its
 * tasks, the program object and the effect handlers. boot reads the configuration, moves it into
 * the state and returns the tasks to run first. Those tasks only name effects; the work is done by
 * handlers such as the ones register_app_effects puts in the registry, so PrepareResponses issued
 * in boot is answered by the handler registered at the end. The functions program installs share
 * one context.
 */
#include "gui/app/boot.h"

#include "gui/app/delay.h"
#include "gui/app/save_settings.h"
#include "gui/app/self_update_effects.h"
#include "gui/app/self_update_messages.h"
#include "gui/app/subscription.h"
#include "gui/app/unit_commands.h"
#include "gui/app/update.h"
#include "gui/app/view.h"
#include "gui/devices/profile_files.h"
#include "gui/file_ops/atomic_file.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/normal_mode/import_profile_file.h"
#include "stored_geometry.h"
#include "ui/effects.h"

#include <algorithm>
#include <cmath>

namespace merovane::app {
namespace {

// Only the text is filled in; the first field keeps its empty value, so the message has to tell
// the user everything.
std::shared_ptr<const file_ops::IoError> io_error(std::string text) {
    return std::make_shared<const file_ops::IoError>(file_ops::IoError{{}, std::move(text)});
}

// The save or open dialog and the file's write or read, on the pool: the
// dialog itself opens on the GUI thread through the services' dialogs.
void register_profile_file_tasks(ui::EffectRegistry& registry, ProfileFileServices services) {
    // Both handlers run after this function has returned, so they share ownership of one constant
    // copy of the services instead of referring to the parameter.
    auto shared = std::make_shared<const ProfileFileServices>(std::move(services));
    registry.on<devices::ExportProfileFile>(
        ui::Affinity::Background,
        [shared](const devices::ExportProfileFile& e) -> file_ops::ExportOutcome {
            // Without dialogs or an image the export ends at once as a
            // failure, so the file-dialog flag is cleared and the user told.
            if (!shared->dialogs || !shared->files)
                return file_ops::ExportFailed{e.stem + ".dat",
                                              io_error("no file dialog is available")};
            // The image is dereferenced in the export call below, so a null one has to leave here.
            if (!e.image)
                return file_ops::ExportFailed{e.stem + ".dat", io_error("nothing to export")};
            // Every way out is an outcome: the file-dialog flag waits for it.
            try {
                return file_ops::export_profile(*shared->dialogs, *shared->files, e.model, *e.image,
                                                e.stem, shared->key);
            } catch (const std::exception& error) {
                return file_ops::ExportFailed{e.stem + ".dat", io_error(error.what())};
            }
        });
    // The import follows the same pattern as the export: each early exit and each caught exception
    // still yields an outcome. Its failures leave the first field empty, where the export can name
    // the stem plus ".dat".
    registry.on<screen::normal_mode::ImportProfileFile>(
        ui::Affinity::Background,
        [shared](const screen::normal_mode::ImportProfileFile& e) -> file_ops::ImportOutcome {
            if (!shared->dialogs || !shared->files)
                return file_ops::ImportReadFailed{{}, io_error("no file dialog is available")};
            try {
                return file_ops::import_profile(*shared->dialogs, *shared->files, e.model,
                                                shared->key);
            } catch (const std::exception& error) {
                return file_ops::ImportReadFailed{{}, io_error(error.what())};
            }
        });
}

} // namespace

// The lower bound for the opening size is the same value that is set as the minimum size, so the
// window cannot ask to open smaller than it may later be resized.
ui::WindowSettings main_window_settings(const config::Config& config) {
    const auto& w = config.window;
    ui::WindowSettings s;
    s.position = ui::ScreenPoint{at_least(w.position.first, 0.0), at_least(w.position.second, 0.0)};
    s.size = ui::ScreenSize{at_least(w.size.first, main_window_min_side),
                            at_least(w.size.second, main_window_min_side)};
    s.min_size = ui::ScreenSize{main_window_min_side, main_window_min_side};
    s.resizable = true;
    s.decorated = true;
    s.visible = true;
    return s;
}

// Returns only what has to change: a field left unset means the window keeps that value. With a
// 1200 by 800 window at (1000, 100) on a 1920 by 1080 monitor and a smaller minimum, the size
// stays unset, x is limited to 1920 - 1200 = 720 and y stays 100, so only the position (720, 100)
// is returned.
WindowFit fit_on_monitor(ui::ScreenPoint position, ui::ScreenSize window, ui::ScreenSize monitor,
                         ui::ScreenSize min_size) {
    WindowFit fit;
    // A monitor the window system reports as empty or absurd tells nothing.
    if (!(monitor.width > 0 && monitor.height > 0) || !std::isfinite(monitor.width) ||
        !std::isfinite(monitor.height))
        return fit;
    ui::ScreenSize size = window;
    // The minimum is applied last and so wins over the monitor: with a minimum of 600 on a monitor
    // 500 wide, the width becomes 600.
    size.width = std::max(min_size.width, std::min(window.width, monitor.width));
    size.height = std::max(min_size.height, std::min(window.height, monitor.height));
    if (size != window)
        fit.size = size;
    ui::ScreenPoint at = position;
    // Uses the fitted size, not the requested one, so a window that was shrunk is placed by its
    // new edges. If the window is still wider than the monitor the difference is negative, as in
    // 500 - 600 = -100, and the outer maximum brings x back to 0, which keeps the top left corner
    // on the monitor.
    at.x = std::max(0.0, std::min(position.x, monitor.width - size.width));
    at.y = std::max(0.0, std::min(position.y, monitor.height - size.height));
    if (at != position)
        fit.position = at;
    return fit;
}

// Gives no notice unless the file was rejected, whatever kept_as holds. The second sentence is
// added only when there is a path to name.
std::optional<std::string>
refused_settings_notice(bool rejected, const std::optional<std::filesystem::path>& kept_as) {
    if (!rejected)
        return std::nullopt;
    std::string text = "Your settings file could not be read, so the default settings are in use.";
    if (kept_as)
        text += " It is kept as \"" + kept_as->string() + "\".";
    return text;
}

std::pair<AppState, ui::Task<Message>> boot(config::Config config,
                                            std::optional<std::filesystem::path> settings_path,
                                            std::optional<std::filesystem::path> log_directory,
                                            std::optional<std::string> startup_notice) {
    AppState state;
    state.startup_notice = std::move(startup_notice);
    // Built while config is still whole: the window settings are read from it here, and it is
    // moved into the state a few lines below.
    ui::Task<Message> open =
        ui::Task<Message>::perform(ui::effect::OpenWindow{main_window_settings(config)},
                                   [](ui::WindowId id) { return Message(MainWindowOpened{id}); });
    if (config.app.show_safety_message_on_startup)
        state.modal = modal::SafetyCaution{};
    // From here on config has been moved from, so the rest of the function must read state.config.
    state.config = std::move(config);
    // The chart opens as it was left; the next change writes these back.
    state.devices->chart_settings = state.config.app.chart_options;
    state.settings_path = std::move(settings_path);
    state.log_directory = std::move(log_directory);
    // The effect is handled in the background, and its result comes back to the update function as
    // a ResponsesPrepared message.
    ui::Task<Message> prepare =
        ui::Task<Message>::perform(PrepareResponses{}, [](ResponseCalculations r) {
            return Message(ResponsesPrepared{std::move(r)});
        });
    std::vector<ui::Task<Message>> tasks;
    tasks.push_back(std::move(open));
    tasks.push_back(query_system_information());
    tasks.push_back(std::move(prepare));
    // Its answer without the dialog open raises the new-version notice.
    if (state.config.app.check_for_updates_on_startup) {
        // Only start_check is set; every other field keeps its default, so the update check is the
        // one thing requested here.
        self_update::HandOffEffects check;
        check.start_check = true;
        tasks.push_back(self_update_tasks<Message>(check));
    }
    return {std::move(state), ui::Task<Message>::batch(std::move(tasks))};
}

// Each function that needs the context captures its own shared pointer, so the context lives as
// long as any of them does. The scale factor ignores the window id, so one configured value
// applies to all windows.
ui::Program<AppState, Message> program(std::shared_ptr<const AppContext> context) {
    ui::Program<AppState, Message> p;
    p.update = [context](AppState& s, Message m) { return update(s, *context, std::move(m)); };
    p.view = view;
    p.title = title;
    p.subscription = [context](const AppState& s) { return subscription(s, *context); };
    p.scale_factor = [](const AppState& s, ui::WindowId) {
        return static_cast<double>(s.config.window.scale_factor);
    };
    return p;
}

// Takes the services by value and hands them on, so the caller's copy is not needed afterwards.
void register_app_effects(ui::EffectRegistry& registry, ProfileFileServices files) {
    register_settings_saves(registry);
    register_delays(registry);
    register_profile_file_tasks(registry, std::move(files));
    register_self_update_effects(registry);
    register_unit_commands(registry);
    filter_editor::register_filter_editor_effects(registry);
    registry.on<PrepareResponses>(ui::Affinity::Background, [](const PrepareResponses&) {
        return prepare_response_calculations();
    });
}

} // namespace merovane::app
