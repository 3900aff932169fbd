// The start of the application: the main window's settings, the first
// AppState and task, and the program handed to the runtime.
#pragma once

#include "gui/app/message.h"
#include "gui/app/state.h"
#include "gui/config/config.h"
#include "ui/runtime.h"
#include "ui/task.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace merovane::app {

inline constexpr double main_window_min_side = 600.0;

// The configured position (negative or NaN coordinates raised to 0) and
// size (sides raised to 600), minimum 600 x 600.
[[nodiscard]] ui::WindowSettings main_window_settings(const config::Config& config);

// The first state and the task that opens the main window; the window's id
// comes back as MainWindowOpened. `settings_path` is where settings are saved.
[[nodiscard]] std::pair<AppState, ui::Task<Message>>
boot(config::Config config, std::optional<std::filesystem::path> settings_path,
     std::optional<std::filesystem::path> log_directory);

// update, view, title, subscription and the zoom of every window.
[[nodiscard]] ui::Program<AppState, Message> program();

} // namespace merovane::app
