// A scene: a named state of the real application, reached by sending it its
// real messages (and by plugging emulated units), then drawn to a picture.
#pragma once

#include "gui/testing/emulated_app.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scenes {

struct Scene {
    std::string name;
    std::string description;
    std::function<void(merovane::testing::EmulatedApp&)> reach;
    // The window drawn, when it is not the main window (a secondary window
    // the scene opened, at the render size, with `open_secondary`).
    std::function<std::optional<ui::WindowId>(const merovane::app::AppState&)> window = {};
    // Sizes drawn instead of the main window's normal and minimum sizes.
    std::optional<std::pair<ui::ScreenSize, ui::ScreenSize>> sizes = {};
    // The application carries the generated test firmware.
    bool carries_firmware = false;
    // A dialog drawn over the main window of the reached state, built by
    // its real view from that state with the parts no message of a demo or
    // emulated unit can reach (a progress underway, a unit's prompt kind).
    std::function<ui::Element<merovane::app::Message>(const merovane::app::AppState&)> dialog = {};
};

// Lets the toasts raised on the way finish their one-second slide-in, so the
// picture shows them at rest, as a user reads them.
inline void let_toasts_settle(merovane::testing::EmulatedApp& app) {
    app.run_for(std::chrono::milliseconds(1100));
}

// Every registered scene, in registration order.
std::vector<Scene>& registry();

// Adds a scene at static initialisation; use once per scene.
struct Register {
    explicit Register(Scene scene) { registry().push_back(std::move(scene)); }
};

} // namespace scenes
