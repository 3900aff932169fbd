// AppState: everything the application knows between two messages. The
// runtime owns the one instance; only the GUI thread reads or changes it.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/app/device_layer.h"
#include "gui/app/modal.h"
#include "gui/app/response_calculations.h"
#include "gui/app/toast.h"
#include "gui/config/config.h"
#include "gui/logger/panic_handler.h"
#include "ui/services.h"
#include "ui/window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace merovane::app {

struct AppState {
    ui::WindowId main_window;
    // Present exactly while the window is open.
    std::optional<ui::WindowId> filter_editor_window;
    std::optional<ui::WindowId> telemetry_window;
    // The page the telemetry window shows, 0 to 5.
    std::uint8_t telemetry_tab = 0;
    // The notifications of the windows, oldest first.
    std::vector<Toast> toasts;
    // The open application dialog, one at most.
    std::optional<AppModal> modal;
    // The settings in memory; save tasks write copies of it to the file.
    config::Config config;
    // Where the settings file lives; none when no folder could be found,
    // in which case nothing is saved.
    std::optional<std::filesystem::path> settings_path;
    // Works the settings path out again for each save (creating the folder
    // when it has gone meanwhile); none when it cannot. When empty, saves
    // use `settings_path`.
    std::function<std::optional<std::filesystem::path>()> locate_settings;
    // The number of the last settings save asked for.
    std::uint64_t settings_saves_requested = 0;
    // When a window last moved or was resized while that change is unsaved.
    std::optional<ui::TimePoint> geometry_changed_at;
    bool main_geometry_dirty = false;
    bool filter_editor_geometry_dirty = false;
    // The filter-editor window asks whether to close despite unapplied edits.
    bool filter_editor_close_pending = false;
    // The graphics back end is logged once per run.
    bool graphics_backend_logged = false;
    // The folder of the log files, or none when file logging failed.
    std::optional<std::filesystem::path> log_directory;
    // The FFT plans and frequency grid the response charts share.
    ResponseCalculations responses;
    // Where the device session runs; none in tests and when the USB host
    // access could not start, in which case no session runs. Declared before
    // `session`, which holds parts of the session and must go first.
    std::shared_ptr<DeviceLayer> device_layer;
    // The application's end of the device session, from its SessionReady.
    std::optional<dsp_device::session::SessionHandle> session;
    // The monotonic clock the geometry debounce reads.
    std::function<ui::TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
    // The ids of new toasts.
    std::function<ToastId()> new_toast_id = random_toast_id;
    // Wakes the application when a background thread has panicked; tests
    // give their own.
    logger::PanicNotifier* panic_notice = &logger::background_panic_notice();
};

} // namespace merovane::app
