// AppState: everything the application knows between two messages. The
// runtime owns the one instance; only the GUI thread reads or changes it.
// Services (clock, toast ids, panic notice, device layer) live in the
// AppContext, so the state is plain data and can be copied in tests.
#pragma once

#include "gui/config/config.h"
#include "gui/screen/telemetry/telemetry_window.h"
#include "gui/self_update/install_method.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/boxed.h"
#include "gui/vocabulary/modal.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/vocabulary/toast.h"
#include "ui/services.h"
#include "ui/window.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace dsp_device::session {
struct SessionHandle;
}
namespace merovane::devices {
struct Devices;
}
namespace merovane::self_update {
struct SelfUpdateState;
}
namespace merovane::chart {
struct ChartModel;
}

namespace merovane::app {

struct KeptChartRequest;

struct AppState {
    // Defined where the map of units is complete.
    AppState();

    ui::WindowId main_window;
    // Present exactly while the window is open, from the moment it is asked
    // for: its id is reserved, so its first frame has its title and view.
    std::optional<ui::WindowId> filter_editor_window;
    std::optional<ui::WindowId> telemetry_window;
    ui::WindowIds window_ids;
    // The telemetry window's page and fault-counter baseline.
    screen::telemetry::TelemetryWindowState telemetry;
    // The notifications of the windows, oldest first.
    std::vector<Toast> toasts;
    // What start-up must tell the user once the main window is open (a
    // refused settings file); shown once as a toast, then cleared.
    std::optional<std::string> startup_notice;
    // The open application dialog, one at most.
    std::optional<AppModal> modal;
    // A dialog the unsaved-changes question put aside; its "Cancel" brings
    // it back.
    std::optional<AppModal> stashed_modal;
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
    // The filter-editor window's chart and what its refresh keeps. A copy of
    // the state shares it: it is a cache of what the state shows.
    std::shared_ptr<chart::ChartModel> filter_chart;
    // The request that chart was last given, built again only when what it
    // is built from changes (filter_chart.h).
    Boxed<KeptChartRequest> filter_chart_request;
    // Bumped by every message that may change a unit's profiles (a unit's
    // live readings do not; filter_chart.h), never reset: a unit that goes
    // and comes back gets a number no earlier state had.
    std::uint64_t units_revision = 0;
    // The application's end of the device session, from its SessionReady.
    std::shared_ptr<const dsp_device::session::SessionHandle> session;
    // The number the next command sent to a unit goes out with; the
    // application numbers its commands where it decides to send them.
    std::uint64_t next_command_request = 0;
    // Every unit the application knows, physical and demo.
    Boxed<devices::Devices> devices;
    // The unit the main window shows and the other windows follow.
    std::optional<devices::DeviceIdentity> selected_device;
    // A profile file dialog is open; further exports and imports wait.
    bool file_dialog_open = false;
    // The unit the open file dialog was opened for, if any.
    std::optional<devices::DeviceIdentity> file_dialog_unit;
    // The downloaded update and the staging flag of the self-update.
    Boxed<self_update::SelfUpdateState> self_update;
    // The only folder a stale downloaded update may be deleted from.
    std::filesystem::path update_download_folder;
    // Where the update dialog reads how this copy was installed: the
    // running process and "/" when none (a scratch folder in tests).
    std::optional<self_update::InstallProbe> install_probe;
};

} // namespace merovane::app
