#include "gui/app/update.h"

#include "base/log.h"
#include "gui/app/save_settings.h"
#include "ui/effects.h"

#include <cmath>
#include <type_traits>

namespace merovane::app {
namespace {

constexpr std::string_view target = "merovane::merovane";

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

long rounded(float v) {
    if (!std::isfinite(v))
        return 0;
    return std::lround(static_cast<double>(v));
}

Task window_moved_or_resized(AppState& state, ui::WindowId window, float a, float b, bool moved) {
    const float zoom = state.config.window.scale_factor;
    if (window == state.main_window && state.main_window.value != 0) {
        config::Pair& stored = moved ? state.config.window.position : state.config.window.size;
        stored = {a * zoom, b * zoom};
        state.main_geometry_dirty = true;
    }
    // Any move restarts the quiet period, even of a window we do not know.
    state.geometry_changed_at = state.now();
    return {};
}

Task window_closed(AppState& state, ui::WindowId window) {
    if (window != state.main_window || state.main_window.value == 0)
        return {};
    base::info(target, "Merovane closing");
    if (state.geometry_changed_at) {
        state.geometry_changed_at.reset();
        base::info(target, "Window geometry persisted on close");
    }
    return Task::chain({save_config_task(state), Task::fire(ui::effect::Exit{0})});
}

Task geometry_tick(AppState& state) {
    if (!state.geometry_changed_at)
        return {};
    const ui::TimePoint now = state.now();
    if (now < *state.geometry_changed_at ||
        now - *state.geometry_changed_at < geometry_quiet_period)
        return {};
    state.geometry_changed_at.reset();
    if (state.main_geometry_dirty) {
        const auto& w = state.config.window;
        base::info(target, "Main window geometry settled; persisting",
                   base::field("position_x", rounded(w.position.first)),
                   base::field("position_y", rounded(w.position.second)),
                   base::field("width", rounded(w.size.first)),
                   base::field("height", rounded(w.size.second)));
    }
    state.main_geometry_dirty = false;
    return save_config_task(state);
}

} // namespace

Task save_config_task(const AppState& state) {
    if (!state.settings_path)
        return {};
    return Task::fire(SaveSettings{state.config, *state.settings_path});
}

Task change_zoom(AppState& state, ZoomDirection direction) {
    float zoom = state.config.window.scale_factor;
    zoom = direction == ZoomDirection::In ? zoom + zoom_step : zoom - zoom_step;
    // A NaN read from a damaged file would stay NaN; start again from 1.
    if (std::isnan(zoom))
        zoom = 1.0F;
    if (zoom < zoom_min)
        zoom = zoom_min;
    if (zoom > zoom_max)
        zoom = zoom_max;
    state.config.window.scale_factor = zoom;
    base::info(target, "Zoom level changed",
               base::field("scale_factor", static_cast<double>(zoom)));
    return save_config_task(state);
}

Task request_close(const AppState& state, ui::WindowId window) {
    if (window != state.main_window || state.main_window.value == 0)
        return {};
    // No unit can be busy or hold edits yet, so closing all windows is the
    // whole answer; only the main window exists.
    return Task::fire(ui::effect::CloseWindow{window});
}

Task update(AppState& state, Message message) {
    return std::visit(
        Overloaded{
            [&](const MainWindowOpened& m) -> Task {
                state.main_window = m.window;
                return {};
            },
            [&](const WindowChanged& m) -> Task {
                return std::visit(
                    Overloaded{
                        [&](const ui::window_event::Moved& e) {
                            return window_moved_or_resized(state, m.window, static_cast<float>(e.x),
                                                           static_cast<float>(e.y), true);
                        },
                        [&](const ui::window_event::Resized& e) {
                            return window_moved_or_resized(state, m.window,
                                                           static_cast<float>(e.width),
                                                           static_cast<float>(e.height), false);
                        },
                        [&](const ui::window_event::CloseRequested&) {
                            return request_close(state, m.window);
                        },
                        [&](const ui::window_event::Closed&) {
                            return window_closed(state, m.window);
                        },
                    },
                    m.change);
            },
            [&](const Shortcut& m) -> Task {
                switch (m.action) {
                case ShortcutAction::ZoomIn:
                    return change_zoom(state, ZoomDirection::In);
                case ShortcutAction::ZoomOut:
                    return change_zoom(state, ZoomDirection::Out);
                case ShortcutAction::Escape:
                    // Only secondary windows close on Escape; there are none yet.
                    return {};
                }
                return {};
            },
            [&](const GeometryTick&) -> Task { return geometry_tick(state); },
        },
        message);
}

} // namespace merovane::app
