/*
 * Runs the whole GUI program against emulated DSP units, with time moved by hand. The helpers
 * build a unit with firmware, telemetry and a readable profile in each slot; EmulatedApp joins a
 * USB host, the device layer on a virtual clock and the program in a harness. The host is an
 * in-memory bus, or libusb when a USB testbed is given, and units must be plugged in on the same
 * side. Time passes in steps of 10 ms, first for the device layer and then for the GUI, so a test
 * acts, lets steps run and looks at the state.
 */
#include "gui/testing/emulated_app.h"

#include "base/panic.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/session/device_task.h"
#include "dsp_device/usb/libusb_host.h"
#include "dsp_device/usb_testbed/clock_holding_host.h"
#include "dsp_device/usb_testbed/testbed.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/app/boot.h"
#include "gui/app/device_layer.h"
#include "gui/app/fonts.h"
#include "gui/app/self_update_effects.h"
#include "gui/app/unit_commands.h"
#include "gui/config/loader.h"
#include "gui/config/location.h"
#include "gui/devices/devices.h"
#include "ui/effects.h"
#include "ui/qt_services.h"

#include <fmt/format.h>

namespace dsp_device::capability::firmware::testing {
// Embedded by the test-only firmware library.
CarriedImages generated_carried_images();
} // namespace dsp_device::capability::firmware::testing

namespace merovane::testing {
namespace {

namespace session = dsp_device::session;
namespace emulator = dsp_device::emulator;
using namespace std::chrono_literals;

// Starts the session's own run_device_task for an opened unit, so only what lies below the USB
// host is emulated. The unit and both channel ends are moved on into the task.
session::DeviceTaskStarter real_device_task() {
    return [](dsp_device::device::Device unit, base::mpsc::Sender<session::SessionEvent> events,
              base::mpsc::Receiver<session::CommandEnvelope> commands) {
        return session::run_device_task(std::move(unit), std::move(events), std::move(commands));
    };
}

// The device layer is driven by hand: small steps keep the order of events
// and application reactions close to a real run.
constexpr auto step_size = 10ms;

// The unit with this serial number, its firmware and telemetry, and a
// decodable default profile named "Slot N" in every slot.
EmulatedUnit dressed_unit(std::shared_ptr<emulator::Unit> unit, const std::string& serial,
                          dsp_protocol::Model model) {
    EmulatedUnit e;
    e.unit = std::move(unit);
    // The identity is read, changed in one field and written back, so what the unit was built
    // with, such as its device release, stays as it was.
    auto identity = e.unit->identity();
    identity.serial_number = serial;
    e.unit->set_identity(identity);
    // The firmware comes first because the telemetry is installed on top of it.
    e.firmware = emulator::install_firmware(*e.unit);
    e.telemetry = emulator::install_telemetry(*e.unit, e.firmware);
    std::array<emulator::SlotImage, 4> names{};
    // The names array has room for four, so the firmware must not have more slots than that.
    for (std::size_t i = 0; i < e.firmware->slots.size(); ++i) {
        auto profile = dsp_protocol::default_channels(model);
        const std::string name = fmt::format("Slot {}", i + 1);
        // Both results are dereferenced directly, which relies on the short name and the model's
        // default channels being encodable.
        profile.meta.name = *dsp_protocol::ProfileName::from_text(name);
        e.firmware->slots[i] =
            *dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, model);
        names[i] = emulator::SlotImage{0, 1, name};
    }
    // The summary carries the same names as the slot images, so a name read from either place
    // agrees.
    e.unit->state().summary.slots = names;
    return e;
}

} // namespace

// The embedded images go through check_carried_images first, and only the Kestavo-8 sets and the
// recovery part of the checked result are handed on.
screen::recovery_mode::CarriedFirmware generated_firmware() {
    const auto checked = dsp_device::capability::firmware::check_carried_images(
        dsp_device::capability::firmware::testing::generated_carried_images());
    return {checked.kestavo8_sets, checked.recovery};
}

EmulatedUnit emulated_recovery_kestavo8(const std::string& serial, std::uint8_t mode) {
    // Starting from the ordinary unit gives the flash the very profiles that dressed_unit wrote to
    // the slots.
    EmulatedUnit e = emulated_kestavo8(serial);
    e.unit->state().mode_byte = mode;
    // The flash as the unit keeps it: each slot's image committed in its block.
    base::Bytes flash(dsp_protocol::FlashDump::size, std::uint8_t{0xFF});
    for (std::size_t i = 0; i < e.firmware->slots.size(); ++i) {
        const auto& image = e.firmware->slots[i];
        // Block 0 keeps its 0xFF fill: slot 0 starts one block_size into the flash and slot 3 four
        // of them.
        const std::size_t base = (i + 1) * dsp_protocol::FlashDump::block_size;
        std::copy(image.begin(), image.end(), flash.begin() + static_cast<std::ptrdiff_t>(base));
        // Cleared after the copy, so the marker ends as 0 whatever the image or the 0xFF fill left
        // at that offset.
        flash[base + dsp_protocol::flash::commit_marker_offset] = 0;
    }
    e.firmware->flash = std::move(flash);
    return e;
}

EmulatedUnit emulated_kestavo8(const std::string& serial, dsp_protocol::FwVersion firmware) {
    return dressed_unit(emulator::Unit::kestavo8(firmware), serial, dsp_protocol::Model::Kestavo8);
}

EmulatedUnit emulated_kestavo4(const std::string& serial, dsp_protocol::FwVersion firmware) {
    return dressed_unit(emulator::Unit::kestavo4(firmware), serial, dsp_protocol::Model::Kestavo4);
}

EmulatedUnit emulated_kestavo8(const std::string& serial,
                               const emulator::Personality& personality) {
    emulator::UnitIdentity identity;
    // The release is copied from the personality so that the unit's identity and its behaviour
    // tell the same one. The serial number follows in dressed_unit.
    identity.device_release = personality.device_release;
    return dressed_unit(std::make_shared<emulator::Unit>(identity, personality), serial,
                        dsp_protocol::Model::Kestavo8);
}

EmulatedApp::EmulatedApp(EmulatedAppOptions options)
    : bus_(std::make_shared<emulator::Bus>()), testbed_(std::move(options.usb_testbed)) {
    // The bus is the host unless a testbed replaces it below. plug and unplug make the same
    // choice, so a unit appears where the device layer looks for it.
    std::shared_ptr<dsp_device::usb::UsbHost> host = bus_;
    std::shared_ptr<dsp_device::usb_testbed::ClockHoldingHost> holding;
    if (testbed_) {
        auto libusb = dsp_device::usb::make_libusb_host();
        if (!libusb)
            base::panic("libusb could not start: " + libusb.error().to_string());
        holding = std::make_shared<dsp_device::usb_testbed::ClockHoldingHost>(*libusb);
        // The testbed keeps this listener, so it holds the host weakly: the listener neither
        // prolongs the host's life nor calls one that has gone.
        testbed_->set_uevent_listener([weak = std::weak_ptr(holding)] {
            if (auto h = weak.lock())
                h->expect_notice();
        });
        host = holding;
    }
    layer_ = std::make_shared<app::DeviceLayer>(
        session::SessionDeps{host, real_device_task()},
        base::RuntimeOptions{.clock = base::ClockKind::Virtual}, 0);
    // Possible only now, as the executor whose clock is held belongs to the layer, which itself
    // needed the host to be built.
    if (holding)
        holding->hold_clock_of(layer_->runtime().executor());
    app::AppContext context;
    context.device_layer = layer_;
    // Untimed messages read the same virtual clock as the GUI's timers.
    auto clock = std::make_shared<std::function<ui::TimePoint()>>([] { return ui::TimePoint{}; });
    // The context is built before the harness whose clock it must read, so it calls through a
    // shared function. That gives a zero time point until the harness exists and its fake clock is
    // put in.
    context.now = [clock] { return (*clock)(); };
    auto next = std::make_shared<std::uint8_t>(0);
    context.new_toast_id = [next] {
        app::ToastId id{};
        // Ids are predictable: the first toast gets 1 in byte 0 and zeros after it. The eight-bit
        // counter comes round again after 256 toasts.
        id[0] = ++*next;
        return id;
    };
    window_size_ = options.window_size;
    config::Config config;
    // Holds only without a config home, since loading one below replaces the whole config, this
    // flag included.
    config.app.show_safety_message_on_startup = false;
    std::optional<std::filesystem::path> settings_path;
    if (options.config_home) {
        // A fixed environment keeps the settings of whoever runs the test out of it.
        const auto env =
            config::Environment::fixed({{"XDG_CONFIG_HOME", options.config_home->string()}});
        config = config::load_config(env);
        if (auto path = config::config_dir(env))
            settings_path = std::move(path).value();
    }
    // Size and zoom are applied after loading, so a test's explicit options win over the settings
    // file.
    if (options.window_size)
        config.window.size = {static_cast<float>(options.window_size->width),
                              static_cast<float>(options.window_size->height)};
    if (options.zoom)
        config.window.scale_factor = *options.zoom;
    auto [state, open] = app::boot(config, settings_path, options.log_directory);
    // State can be adjusted only between boot and the harness, which takes it over by move.
    state.install_probe = options.install_probe;
    if (options.carried_firmware)
        state.devices->carried_firmware = *options.carried_firmware;
    // The program's own faces, its icon glyphs among them, as its start-up
    // registers them; Qt keeps them for the process.
    static const int registered_fonts = app::register_fonts();
    (void)registered_fonts;
    ui::testing::HarnessOptions harness_options;
    harness_options.capture_window_effects = options.capture_window_effects;
    // Drawn as the application draws: its family and text size.
    harness_options.settings.font_family = std::string(app::interface_font_family);
    harness_options.settings.text_size = 15.0;
    harness_options.settings.window_positions = options.window_positions;
    if (options.real_text_measurer)
        harness_options.text = std::make_shared<ui::QtTextMeasurer>();
    // The units' commands go to the running device layer as the runtime
    // sends them.
    auto sent = std::make_shared<ui::EffectRegistry>();
    app::register_unit_commands(*sent);
    harness_options.performed = std::move(sent);
    auto program = app::program(std::make_shared<const app::AppContext>(std::move(context)));
    // The old update function is moved into the wrapper before the wrapper takes its place. The
    // observer sees each message first, while it is still whole and the state unchanged.
    if (options.on_message)
        program.update = [update = std::move(program.update),
                          seen = options.on_message](app::AppState& s, app::Message m) {
            seen(m);
            return update(s, std::move(m));
        };
    harness_ = std::make_unique<Harness>(std::move(program), std::move(state), harness_options);
    *clock = [h = harness_.get()] { return h->fakes().clock->now(); };
    // The simulated user is given step, so the device layer moves on along with the GUI while it
    // acts.
    user_ = std::make_unique<ui::testing::User>(harness_->core(), [this] { step(); });
    app::register_app_effects(effects_);
    if (options.update_service)
        app::register_self_update_effects(effects_, *options.update_service);
    harness_->run(open);
    // The start-up's own background work answers at once.
    while (harness_->complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{})) {
    }
    run_for(50ms);
}

EmulatedApp::~EmulatedApp() {
    // The application holds parts of the session: it goes first, then the
    // runtime winds the session down.
    user_.reset();
    harness_.reset();
    // Virtual time moves only when it is run, so the session's closing work needs this second
    // before the layer is let go.
    layer_->runtime().run_for(1s);
    layer_.reset();
    if (testbed_)
        testbed_->set_uevent_listener({});
}

void EmulatedApp::plug(const EmulatedUnit& unit) {
    if (testbed_)
        testbed_->plug(unit.unit);
    else
        bus_->plug(unit.unit);
    // One step at once, so the change on the bus begins to take effect before the test goes on.
    step();
}

void EmulatedApp::unplug(const EmulatedUnit& unit) {
    if (testbed_)
        testbed_->unplug(unit.unit);
    else
        bus_->unplug(unit.unit);
    step();
}

void EmulatedApp::dispatch(app::Message message) {
    harness_->dispatch(std::move(message));
    step();
}

void EmulatedApp::step() {
    // The device layer and the GUI's timers advance together.
    layer_->runtime().run_for(step_size);
    harness_->advance(step_size);
}

void EmulatedApp::run_for(std::chrono::milliseconds span) {
    // Spans are rounded up to whole steps: 25 ms runs three steps, 30 ms in all, and zero runs
    // none.
    for (auto t = 0ms; t < span; t += step_size)
        step();
}

bool EmulatedApp::run_until(const std::function<bool(const app::AppState&)>& done,
                            std::chrono::milliseconds limit) {
    // The condition is tested before each step and once after the last. With a limit of 20 ms that
    // is at 0, 10 and 20 ms, and a condition that already holds costs no time.
    for (auto t = 0ms; t < limit; t += step_size) {
        if (done(state()))
            return true;
        step();
    }
    return done(state());
}

// Set on the bus alone, so units plugged into a testbed keep their own timing.
void EmulatedApp::set_transfer_latency(std::chrono::microseconds per_transfer) {
    // A leaving unit goes a few steps after its last answer.
    bus_->set_transfer_latency(
        emulator::TransferLatency{layer_->runtime().executor(), per_transfer, 5 * step_size});
}

ui::WindowId EmulatedApp::open_secondary(app::SecondaryWindowOpened::Which which) {
    ui::WindowSettings settings;
    if (window_size_)
        settings.size = *window_size_;
    // The harness opens the window first, because the message has to carry its id.
    const ui::WindowId window = harness_->open_window(settings);
    dispatch(app::SecondaryWindowOpened{which, window});
    return window;
}

QImage EmulatedApp::grab() {
    return harness_->grab(state().main_window);
}

QImage EmulatedApp::grab(ui::WindowId window) {
    return harness_->grab(window);
}

} // namespace merovane::testing
