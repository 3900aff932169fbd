// AppState: everything the application knows between two messages. The
// runtime owns the one instance; only the GUI thread reads or changes it.
#pragma once

#include "gui/config/config.h"
#include "ui/services.h"
#include "ui/window.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace merovane::app {

struct AppState {
    ui::WindowId main_window;
    // The settings in memory; save tasks write copies of it to the file.
    config::Config config;
    // Where the settings file lives; none when no folder could be found,
    // in which case nothing is saved.
    std::optional<std::filesystem::path> settings_path;
    // When a window last moved or was resized while that change is unsaved.
    std::optional<ui::TimePoint> geometry_changed_at;
    bool main_geometry_dirty = false;
    // The folder of the log files, or none when file logging failed.
    std::optional<std::filesystem::path> log_directory;
    // The monotonic clock the geometry debounce reads.
    std::function<ui::TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
};

} // namespace merovane::app
