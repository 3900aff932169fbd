#include "gui/app/boot.h"

#include "gui/app/delay.h"
#include "gui/app/save_settings.h"
#include "gui/app/subscription.h"
#include "gui/app/update.h"
#include "gui/app/update_effects.h"
#include "gui/app/update_messages.h"
#include "gui/app/view.h"
#include "gui/devices/profile_files.h"
#include "gui/file_ops/atomic_file.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/normal_mode/import_profile_file.h"
#include "ui/effects.h"

#include <algorithm>
#include <cmath>

namespace merovane::app {
namespace {

double at_least(float v, double floor) {
    const double d = static_cast<double>(v);
    return std::isnan(d) || d < floor ? floor : d;
}

} // namespace

ui::WindowSettings main_window_settings(const config::Config& config) {
    const auto& w = config.window;
    ui::WindowSettings s;
    s.position = ui::Point{at_least(w.position.first, 0.0), at_least(w.position.second, 0.0)};
    s.size = ui::Size{at_least(w.size.first, main_window_min_side),
                      at_least(w.size.second, main_window_min_side)};
    s.min_size = ui::Size{main_window_min_side, main_window_min_side};
    s.resizable = true;
    s.decorated = true;
    s.visible = true;
    return s;
}

WindowFit fit_on_monitor(ui::Point position, ui::Size window, ui::Size monitor) {
    WindowFit fit;
    // A monitor the window system reports as empty or absurd tells nothing.
    if (!(monitor.width > 0 && monitor.height > 0) || !std::isfinite(monitor.width) ||
        !std::isfinite(monitor.height))
        return fit;
    ui::Size size = window;
    size.width = std::max(main_window_min_side, std::min(window.width, monitor.width));
    size.height = std::max(main_window_min_side, std::min(window.height, monitor.height));
    if (size != window)
        fit.size = size;
    ui::Point at = position;
    at.x = std::max(0.0, std::min(position.x, monitor.width - size.width));
    at.y = std::max(0.0, std::min(position.y, monitor.height - size.height));
    if (at != position)
        fit.position = at;
    return fit;
}

std::pair<AppState, ui::Task<Message>> boot(config::Config config,
                                            std::optional<std::filesystem::path> settings_path,
                                            std::optional<std::filesystem::path> log_directory) {
    AppState state;
    ui::Task<Message> open =
        ui::Task<Message>::perform(ui::effect::OpenWindow{main_window_settings(config)},
                                   [](ui::WindowId id) { return Message(MainWindowOpened{id}); });
    if (config.app.show_safety_message_on_startup)
        state.modal = modal::SafetyCaution{};
    state.config = std::move(config);
    state.settings_path = std::move(settings_path);
    state.log_directory = std::move(log_directory);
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
        update::HandOffEffects check;
        check.start_check = true;
        tasks.push_back(update_tasks<Message>(check));
    }
    return {std::move(state), ui::Task<Message>::batch(std::move(tasks))};
}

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

void register_app_effects(ui::EffectRegistry& registry) {
    register_settings_saves(registry);
    register_delays(registry);
    // The file dialogs' bridge comes with the profile dialogs. Until then an
    // export ends at once as a failure, so its file-dialog flag is cleared
    // and the user is told, instead of waiting for a dialog that never opens.
    registry.on<devices::ExportProfileFile>(
        ui::Affinity::Background, [](const devices::ExportProfileFile& e) {
            return file_ops::ExportOutcome(file_ops::ExportFailed{
                e.stem + ".dat", std::make_shared<const file_ops::IoError>(
                                     file_ops::IoError{{}, "no file dialog is available"})});
        });
    registry.on<screen::normal_mode::ImportProfileFile>(
        ui::Affinity::Background, [](const screen::normal_mode::ImportProfileFile&) {
            return file_ops::ImportOutcome(file_ops::ImportReadFailed{
                {},
                std::make_shared<const file_ops::IoError>(
                    file_ops::IoError{{}, "no file dialog is available"})});
        });
    register_update_effects(registry);
    filter_editor::register_filter_editor_effects(registry);
    registry.on<PrepareResponses>(ui::Affinity::Background, [](const PrepareResponses&) {
        return prepare_response_calculations();
    });
}

} // namespace merovane::app
