#include "gui/app/boot.h"

#include "gui/app/subscription.h"
#include "gui/app/update.h"
#include "gui/app/view.h"
#include "ui/effects.h"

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

std::pair<AppState, ui::Task<Message>> boot(config::Config config,
                                            std::optional<std::filesystem::path> settings_path,
                                            std::optional<std::filesystem::path> log_directory) {
    AppState state;
    ui::Task<Message> open =
        ui::Task<Message>::perform(ui::effect::OpenWindow{main_window_settings(config)},
                                   [](ui::WindowId id) { return Message(MainWindowOpened{id}); });
    state.config = std::move(config);
    state.settings_path = std::move(settings_path);
    state.log_directory = std::move(log_directory);
    return {std::move(state), std::move(open)};
}

ui::Program<AppState, Message> program() {
    ui::Program<AppState, Message> p;
    p.update = update;
    p.view = view;
    p.title = title;
    p.subscription = subscription;
    p.scale_factor = [](const AppState& s, ui::WindowId) {
        return static_cast<double>(s.config.window.scale_factor);
    };
    return p;
}

} // namespace merovane::app
