// The start of the application: the main window's settings, the first
// AppState and task, and the program handed to the runtime.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/config/config.h"
#include "gui/file_ops/file_dialogs.h"
#include "gui/file_ops/file_store.h"
#include "gui/vocabulary/message.h"
#include "ui/executor.h"
#include "ui/runtime.h"
#include "ui/task.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace merovane::app {

inline constexpr double main_window_min_side = 600.0;

// The configured position (negative or NaN coordinates raised to 0) and
// size (sides raised to 600), minimum 600 x 600.
[[nodiscard]] ui::WindowSettings main_window_settings(const config::Config& config);

// What brings a window at `position` of `window` size inside a monitor of
// `monitor` size: a smaller size (never below `min_size`) when it is larger
// than the monitor, and a position nearer the origin when it runs past the
// right or bottom edge (the origin when even the minimum is larger). Both
// none when it fits, or when the monitor's size is empty or not finite.
struct WindowFit {
    std::optional<ui::ScreenSize> size;
    std::optional<ui::ScreenPoint> position;
    friend bool operator==(const WindowFit&, const WindowFit&) = default;
};
[[nodiscard]] WindowFit
fit_on_monitor(ui::ScreenPoint position, ui::ScreenSize window, ui::ScreenSize monitor,
               ui::ScreenSize min_size = {main_window_min_side, main_window_min_side});

// The first state and the task that opens the main window (its id comes
// back as MainWindowOpened, followed by the display query) and asks for the
// system report, and prepares the response calculations in the background
// (ResponsesPrepared). The safety caution is open from the start when the
// settings ask for it.
// `settings_path` is where settings are saved; `startup_notice` is shown as
// a toast once the main window is open.
[[nodiscard]] std::pair<AppState, ui::Task<Message>>
boot(config::Config config, std::optional<std::filesystem::path> settings_path,
     std::optional<std::filesystem::path> log_directory,
     std::optional<std::string> startup_notice = std::nullopt);

// What the user is told of a settings file that start-up refused (the
// defaults in its place), naming the copy kept of it; none when the file
// was read.
[[nodiscard]] std::optional<std::string>
refused_settings_notice(bool rejected, const std::optional<std::filesystem::path>& kept_as);

// update, view, title, subscription and the zoom of every window, with the
// services of `context`.
[[nodiscard]] ui::Program<AppState, Message> program(std::shared_ptr<const AppContext> context);

// What the profile export and import tasks use: the dialogs (none: every
// export and import fails at once, telling the user), the file system and
// the key that seals the files.
struct ProfileFileServices {
    std::shared_ptr<file_ops::FileDialogs> dialogs;
    std::shared_ptr<file_ops::FileStore> files;
    file_ops::IntegrityKey key = file_ops::IntegrityKey::built_in();
};

// The performers of the application's own effect kinds (settings saves,
// delays, the profile file tasks, the response calculations).
void register_app_effects(ui::EffectRegistry& registry, ProfileFileServices files = {});

} // namespace merovane::app
