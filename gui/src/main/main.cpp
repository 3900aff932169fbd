// The program's entry: logging, settings, log level, then the GUI run.
// Ends with 0 after a clean run, 1 when the run failed, 101 after a panic.
#include "base/log.h"
#include "base/result.h"
#include "dsp_device/session/default_session.h"
#include "gui/app/boot.h"
#include "gui/app/context.h"
#include "gui/app/device_layer.h"
#include "gui/app/display.h"
#include "gui/app/file_dialog_bridge.h"
#include "gui/app/fonts.h"
#include "gui/app/termination.h"
#include "gui/config/loader.h"
#include "gui/config/location.h"
#include "gui/file_ops/file_store.h"
#include "gui/logger/logging.h"
#include "gui/logger/panic_handler.h"
#include "ui/qt_services.h"
#include "ui/run.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::string_view target = "merovane";

// The device layer, or none when the USB host access cannot start: the
// application then runs without units (demo units still work).
std::shared_ptr<merovane::app::DeviceLayer> start_device_layer() {
    auto deps = dsp_device::session::default_session_deps();
    if (!deps) {
        base::error(target, "USB access is unavailable; no unit can be connected",
                    base::field("error", deps.error().to_string()));
        return nullptr;
    }
    return std::make_shared<merovane::app::DeviceLayer>(std::move(deps).value(), 2);
}

base::Result<int, std::string> run_gui(const merovane::config::Environment& env,
                                       merovane::config::Config config,
                                       std::optional<std::filesystem::path> log_directory,
                                       std::optional<std::string> startup_notice) {
    if (!merovane::app::window_system_configured(env))
        return base::Err(std::string("no window system is available (DISPLAY, WAYLAND_DISPLAY "
                                     "and QT_QPA_PLATFORM are unset)"));
    std::optional<std::filesystem::path> settings_path;
    if (auto dir = merovane::config::config_dir(env))
        settings_path = dir.value();

    int argc = 1;
    char name[] = "merovane";
    char* argv[] = {name, nullptr};
    QApplication::setApplicationName("Merovane");
    QApplication app(argc, argv);
    // Before the first window, so every view finds its families.
    merovane::app::register_fonts();

    ui::RunOptions options;
    options.settings.application_id = "Merovane";
    options.settings.font_family = std::string(merovane::app::interface_font_family);
    options.settings.text_size = 15.0;
    options.settings.antialiasing = true;
    // Test-only: the X server tests ask through this folder what the
    // windows should show (ui/probe/window_probe.h).
    if (auto probe = env.non_empty("MEROVANE_TEST_PROBE"))
        options.probe_folder = std::filesystem::path(*probe);
    // Profile exports and imports wait on the pool for their dialog; the
    // bridge lets them go when the run ends with a dialog still open.
    auto dialogs = std::make_shared<merovane::app::FileDialogBridge>(
        std::make_shared<ui::QtFileDialogs>(), ui::post_to_gui_thread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [dialogs] { dialogs->close(); });
    merovane::app::register_app_effects(
        options.effects, {dialogs, std::make_shared<merovane::file_ops::LocalFileStore>(),
                          config.app.profile_file_key});
    // Outlives the run: the state and its messages hold parts of the
    // session and must be gone before the runtime stops.
    std::shared_ptr<merovane::app::DeviceLayer> devices = start_device_layer();
    auto context = std::make_shared<merovane::app::AppContext>(merovane::app::default_context());
    context->device_layer = devices;
    return ui::run(
        merovane::app::program(context),
        [config = std::move(config), settings_path, log_directory, env,
         startup_notice = std::move(startup_notice)]() mutable {
            auto booted = merovane::app::boot(std::move(config), settings_path, log_directory,
                                              std::move(startup_notice));
            // Each save finds the folder anew: it may have been removed meanwhile.
            booted.first.locate_settings = [env]() -> std::optional<std::filesystem::path> {
                auto dir = merovane::config::config_dir(env);
                if (!dir)
                    return std::nullopt;
                return dir.value();
            };
            return booted;
        },
        std::move(options));
}

} // namespace

int main() {
    const auto env = merovane::config::Environment::process();
    std::optional<std::filesystem::path> log_directory = merovane::logger::init_logging(env);
    merovane::config::LoadedConfig loaded = merovane::config::load_config_telling_rejection(env);
    merovane::config::Config config = std::move(loaded.config);
    merovane::logger::set_log_level(merovane::config::chosen_level_name(config.app.log_level));

    // A desktop session that ends the program gets the same orderly close
    // as the window's close button: settings saved, exit 0.
    merovane::app::install_termination_signals();
    base::Result<int, std::string> outcome =
        run_gui(env, std::move(config), log_directory,
                merovane::app::refused_settings_notice(loaded.rejected, loaded.kept_as));
    if (!outcome)
        base::error(target, "Fatal error running application",
                    base::field("error", outcome.error()));

    // Exits with 101 when a background thread panicked; flushes the log.
    merovane::logger::rethrow_background_panic();
    if (!outcome) {
        std::fprintf(stderr, "Error: %s\n", outcome.error().c_str());
        return 1;
    }
    return outcome.value();
}
