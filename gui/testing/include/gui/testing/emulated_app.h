// The whole application on the emulated bus, for end-to-end tests and the
// scene renderer: the real state, update, views and subscriptions on the
// offscreen platform, with the real device session and device tasks on a
// virtual-time runtime over the emulated bus instead of the USB host. Tests
// plug, unplug and fault emulated units, and act on the real windows as a
// user does through `user()` (ui/testing/user.h): a click on the element
// showing "Save", a key, a wheel, each followed by one step of both clocks.
// Everything runs on the calling (GUI) thread; a QApplication must exist.
//
// Given a USB test bed, the units plug into it instead, and the device layer
// reaches them through the program's own libusb host, as on a desktop: the
// virtual clock then holds while a transfer or a hotplug notice is on its
// way through the kernel's emulated interface.
#pragma once

#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/emulator/unit.h"
#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/self_update/update_service.h"
#include "gui/vocabulary/message.h"
#include "ui/executor.h"
#include "ui/testing/harness.h"
#include "ui/testing/user.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace merovane::app {
class DeviceLayer;
}
namespace dsp_device::usb_testbed {
class Testbed;
}

namespace merovane::testing {

// An emulated unit with its firmware and telemetry state.
struct EmulatedUnit {
    std::shared_ptr<dsp_device::emulator::Unit> unit;
    std::shared_ptr<dsp_device::emulator::FirmwareState> firmware;
    std::shared_ptr<dsp_device::emulator::TelemetryState> telemetry;
};

// A Kestavo-8 on `firmware` with this serial number text (16 hex digits)
// and a decodable default profile in every slot, each named "Slot N".
[[nodiscard]] EmulatedUnit emulated_kestavo8(const std::string& serial,
                                             dsp_protocol::FwVersion firmware = {1, 9});
// The same on a unit that answers the identification requests as
// `personality` gives (a release that reports more than its row, say).
[[nodiscard]] EmulatedUnit emulated_kestavo8(const std::string& serial,
                                             const dsp_device::emulator::Personality& personality);

// A Kestavo-4 with this serial number text on `firmware`, its slots holding
// the model's decodable default profile named "Slot N".
[[nodiscard]] EmulatedUnit emulated_kestavo4(const std::string& serial,
                                             dsp_protocol::FwVersion firmware = {1, 0});

struct EmulatedAppOptions {
    // Window effects run for real (offscreen) unless captured.
    bool capture_window_effects = false;
    // Applied to the main window before the first view (screen pixels).
    std::optional<ui::ScreenSize> window_size{};
    // The zoom the application starts at, as if read from its settings.
    std::optional<float> zoom{};
    // The XDG_CONFIG_HOME the application finds its settings file under:
    // read at start as at home, and saved to when a test performs the
    // application's SaveSettings. None: the defaults, with no file.
    std::optional<std::filesystem::path> config_home{};
    // The firmware a recovery-mode unit may be reflashed with; the build's
    // own (none) unless given.
    std::optional<screen::recovery_mode::CarriedFirmware> carried_firmware{};
    // Whether the window system places the windows and reports their moves
    // (ui::WindowPositions): the offscreen platform's own (it does) unless
    // given, NotGiven to run as under Wayland.
    std::optional<ui::WindowPositions> window_positions{};
    // Custom widgets measure their texts with the real fonts, as in the
    // application, instead of the harness's fixed-width fake.
    bool real_text_measurer = false;
    // Sees every message the application handles, before its update (what
    // a user's action sent, say).
    std::function<void(const app::Message&)> on_message = {};
    // The folder file logging found, as About shows it; the tests log to
    // none unless given.
    std::optional<std::filesystem::path> log_directory{};
    // The service the update check asks: the build's own (not configured)
    // unless given, e.g. a loopback server's.
    std::optional<self_update::UpdateService> update_service{};
    // Where the update dialog reads how this copy was installed: the test
    // process's own unless given (a scratch root holding a repository file).
    std::optional<self_update::InstallProbe> install_probe{};
    // The USB test bed the units plug into, reached through libusb (the
    // process runs under umockdev's preload); the emulated bus when none.
    std::shared_ptr<dsp_device::usb_testbed::Testbed> usb_testbed{};
};

// The generated test images as the application carries firmware.
[[nodiscard]] screen::recovery_mode::CarriedFirmware generated_firmware();

// A Kestavo-8 like emulated_kestavo8 that starts in recovery mode (mode
// byte `mode`), its flash holding the four profiles in their slots.
[[nodiscard]] EmulatedUnit emulated_recovery_kestavo8(const std::string& serial,
                                                      std::uint8_t mode = 1);

class EmulatedApp {
public:
    using Harness = ui::testing::Harness<app::AppState, app::Message>;

    explicit EmulatedApp(EmulatedAppOptions options = {});
    ~EmulatedApp();
    EmulatedApp(const EmulatedApp&) = delete;
    EmulatedApp& operator=(const EmulatedApp&) = delete;

    [[nodiscard]] const app::AppState& state() const { return harness_->state(); }
    [[nodiscard]] Harness& gui() { return *harness_; }
    // The emulated bus (unused when the units plug into a USB test bed).
    [[nodiscard]] dsp_device::emulator::Bus& bus() { return *bus_; }
    // A user at the application's shown windows; after every event it sends,
    // the device layer and the GUI advance one step together.
    [[nodiscard]] ui::testing::User& user() { return *user_; }

    void plug(const EmulatedUnit& unit);
    void unplug(const EmulatedUnit& unit);
    // Sends the application a message and lets everything it starts settle.
    void dispatch(app::Message message);

    // Advances the device layer's virtual time by `span`, in small steps,
    // letting the application handle what arrives after each step.
    void run_for(std::chrono::milliseconds span);
    // Runs until `done` holds, at most `limit` of virtual time; true when it
    // held.
    bool run_until(const std::function<bool(const app::AppState&)>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Every transfer on the emulated bus from now on completes `per_transfer` later
    // on the device layer's virtual clock, as a real unit answers after a
    // while: progress published between two transfers then reaches the
    // application one phase at a time. A unit that leaves (a restart) goes
    // a moment after its last answer, as a real one does.
    void set_transfer_latency(std::chrono::microseconds per_transfer);

    // Performs the oldest pending effect of kind E as the application's
    // own performer does (a file read, say), on this thread, and hands its
    // result back; false when none is pending or the kind has no performer.
    template <ui::EffectKind E>
    bool perform_effect() {
        const auto effect = harness_->template find_effect<E>();
        const ui::EffectRegistry::Entry* entry = effects_.find(typeid(E));
        if (!effect || !entry)
            return false;
        std::any output;
        entry->perform(ui::AnyEffect(*effect),
                       [&output](std::any out) { output = std::move(out); });
        if (!output.has_value())
            return false;
        return harness_->template complete<E>(std::any_cast<typename E::Output>(std::move(output)));
    }

    // Opens a secondary window as the application's open effect does: the
    // window first, then the message that names it. Its size is the
    // options' window size when one was given.
    ui::WindowId open_secondary(app::SecondaryWindowOpened::Which which);

    // The main window's picture, or another window's.
    [[nodiscard]] QImage grab();
    [[nodiscard]] QImage grab(ui::WindowId window);

private:
    void step();

    std::shared_ptr<dsp_device::emulator::Bus> bus_;
    // Outlives the device layer, whose host has the test bed's nodes open.
    std::shared_ptr<dsp_device::usb_testbed::Testbed> testbed_;
    std::shared_ptr<app::DeviceLayer> layer_;
    std::unique_ptr<Harness> harness_;
    std::unique_ptr<ui::testing::User> user_;
    std::optional<ui::ScreenSize> window_size_;
    // The application's performers; effects are captured until a test
    // performs or completes them.
    ui::EffectRegistry effects_;
};

} // namespace merovane::testing
