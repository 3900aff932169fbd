// The telemetry window's scenes: each page on an emulated Kestavo-8, the
// Wire page with frames of each length, and the window for a demo unit.
#include "gui/app/app_action.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/telemetry/telemetry_window.h"
#include "scene.h"

#include <fmt/format.h>

namespace scenes {
namespace {

using merovane::testing::emulated_kestavo8;
using merovane::testing::EmulatedApp;
namespace app = merovane::app;
namespace tm = merovane::screen::telemetry;
using dsp_protocol::Model;
using Which = app::SecondaryWindowOpened::Which;

// Copied into each scene as it is registered, so it must be defined above the Register objects in
// this file.
const std::pair<ui::ScreenSize, ui::ScreenSize> telemetry_sizes{ui::ScreenSize{900, 700},
                                                                app::telemetry_min_size};

// Makes the picture show the telemetry window instead of the main one. The value is empty while no
// such window is open.
std::optional<ui::WindowId> telemetry_window(const app::AppState& s) {
    return s.telemetry_window;
}

// Frame length and counters are set before plugging, so the first frames already carry them. The
// window is opened after the first toast, which serves as the sign that the application has
// noticed the unit.
void open_on_unit(EmulatedApp& a, tm::TelemetryPage page, std::size_t frame_length) {
    auto unit = emulated_kestavo8("00000000000000A1");
    unit.telemetry->frame_length = frame_length;
    unit.telemetry->fault_counters = {3, 0, 0x12, 0, 1, 0, 0, 0};
    unit.telemetry->uart_accepted = 18'345;
    a.plug(unit);
    (void)a.run_until([](const app::AppState& s) { return s.toasts.size() >= 1; });
    (void)a.open_secondary(Which::Telemetry);
    // The window needs this time to take in the first counter value, 3. Raising it to 5 earlier
    // would leave no difference of two to show.
    a.run_for(std::chrono::milliseconds(300));
    unit.telemetry->fault_counters[0] = 5; // two overruns since the window opened
    a.run_for(std::chrono::milliseconds(200));
    // The page is chosen last, after the counter has changed, and is sent as its number, so it
    // must fit in one byte.
    a.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(page)});
}

// The frame length goes into the description and the unit but not into the name, so a caller that
// varies it must pass a different name. The lambda holds copies of both values, as it runs long
// after this call returns.
Scene page_scene(tm::TelemetryPage page, std::size_t frame_length, std::string name) {
    return {std::move(name),
            fmt::format("the telemetry window's {} page, {}-byte frames", tm::to_string(page),
                        frame_length),
            [page, frame_length](EmulatedApp& a) { open_on_unit(a, page, frame_length); },
            telemetry_window, telemetry_sizes};
}

// The same page is registered again with shorter frames, 103 and 93 bytes, to show how it looks
// when a unit sends less.
const Register wire{page_scene(tm::TelemetryPage::Wire, 104, "telemetry-wire")};
const Register wire_103{page_scene(tm::TelemetryPage::Wire, 103, "telemetry-wire-103")};
const Register wire_93{page_scene(tm::TelemetryPage::Wire, 93, "telemetry-wire-93")};
const Register health{page_scene(tm::TelemetryPage::DspHealth, 104, "telemetry-dsp-health")};
const Register health_103{
    page_scene(tm::TelemetryPage::DspHealth, 103, "telemetry-dsp-health-103")};
const Register health_93{page_scene(tm::TelemetryPage::DspHealth, 93, "telemetry-dsp-health-93")};
const Register audio{page_scene(tm::TelemetryPage::AudioIo, 104, "telemetry-audio-io")};
const Register audio_93{page_scene(tm::TelemetryPage::AudioIo, 93, "telemetry-audio-io-93")};
const Register cost{page_scene(tm::TelemetryPage::ProfileCost, 104, "telemetry-profile-cost")};
const Register cost_93{page_scene(tm::TelemetryPage::ProfileCost, 93, "telemetry-profile-cost-93")};
const Register generator_page{
    page_scene(tm::TelemetryPage::SignalGenerator, 104, "telemetry-signal-generator")};
const Register board{page_scene(tm::TelemetryPage::Board, 104, "telemetry-board")};

// The page once the signal generator dialog has read the unit's state: a
// 997 Hz tone at -6 dBFS playing at 48 kHz.
void generator_read(EmulatedApp& a) {
    namespace nm = merovane::screen::normal_mode;
    auto unit = emulated_kestavo8("00000000000000A1");
    a.plug(unit);
    (void)a.run_until([](const app::AppState& s) { return s.toasts.size() >= 1; });
    // A reference into the plugged unit's firmware: the bytes written below are what the dialog
    // reads later, so they must be in place before it is opened.
    auto& st = unit.firmware->siggen_state;
    // Writes four bytes at `at`, lowest first: 48'000 is 0xBB80 and is stored as 80 BB 00 00.
    const auto put = [&st](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            st[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    st[0] = 1;
    st[1] = 1;
    st[2] = 3;
    st[3] = 2;
    st[4] = 1;
    put(8, 48'000);
    // The frequency is held in thousandths of a hertz, so 997 Hz is written as 997'000.
    put(12, 997'000);
    put(16, 1U << 29);
    (void)a.open_secondary(Which::Telemetry);
    const auto id = merovane::devices::DeviceIdentity::physical(
        *dsp_protocol::parse_serial_number("00000000000000A1"), Model::Kestavo8);
    const nm::ControlsMessage open{nm::ControlsKind::OpenSignalGenerator, 0, {}};
    // Opening the dialog makes the application read the generator state. The run after it lets the
    // answer arrive before the telemetry window is turned to the generator page.
    a.dispatch(merovane::devices::to_unit(id, nm::NormalModeMessage(nm::message::Controls{open})));
    a.run_for(std::chrono::milliseconds(300));
    a.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(tm::TelemetryPage::SignalGenerator)});
}

const Register generator_state{
    {"telemetry-signal-generator-read",
     "the telemetry window's Signal generator page after the dialog read the state", generator_read,
     telemetry_window, telemetry_sizes}};

const Register demo_unit{{"telemetry-demo", "the telemetry window with a demo unit selected",
                          [](EmulatedApp& a) {
                              // The demo is created before the window opens, so the window finds
                              // it selected; no unit is plugged in this scene.
                              a.dispatch(
                                  app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
                              (void)a.open_secondary(Which::Telemetry);
                          },
                          telemetry_window, telemetry_sizes}};

} // namespace
} // namespace scenes
