// The telemetry window on an emulated Kestavo-8: frames update the pages,
// fault counters count from the window's opening across a wrap, and the
// window empties when its unit goes or a demo unit is selected.
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/telemetry/profile_cost_page.h"
#include "gui/screen/telemetry/signal_generator_page.h"
#include "gui/screen/telemetry/telemetry_window.h"
#include "gui/testing/emulated_app.h"

#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;
namespace tm = screen::telemetry;

// Written without dashes here, while the telemetry window shows it in groups of four. The helpers
// and tests dereference the parsed serial without a check, so it must stay one that
// parse_serial_number accepts.
const std::string watched_unit_serial = "00000000000000A1";

// Used as the run_until condition, so it is asked repeatedly while the app starts. The lookup
// finds nothing until the unit is known, and the null check comes first for that reason. It holds
// once the profiles are read and a telemetry record exists, which the tests need before they open
// the window.
bool watched_unit_ready(const app::AppState& s) {
    const auto id = devices::DeviceIdentity::physical(
        *dsp_protocol::parse_serial_number(watched_unit_serial), Model::Kestavo8);
    const auto* unit = nm::device_map_get(s.devices->units, id);
    return unit && nm::profiles_read(*unit) && unit->telemetry_record;
}

// The returned id belongs to this opening alone: a test that closes the window and opens it again
// must use the new one. Callers run the app for a while afterwards so that a frame can arrive
// before they look at the pages.
ui::WindowId open_telemetry(EmulatedApp& app) {
    return app.open_secondary(app::SecondaryWindowOpened::Which::Telemetry);
}

// The search is limited to `window`, so the same words in the main window do not count.
bool shows(EmulatedApp& app, ui::WindowId window, std::string_view text) {
    return app.gui().find_text(text, window).has_value();
}

TEST(EmulatedTelemetryWindow, FramesFillTheWirePage) {
    EmulatedApp app;
    const auto unit = emulated_kestavo8(watched_unit_serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until(watched_unit_ready));
    const auto window = open_telemetry(app);
    app.run_for(300ms);
    EXPECT_EQ(app.state().telemetry.page, tm::TelemetryPage::Wire);
    EXPECT_TRUE(shows(app, window, "Kestavo-8 \u00B7 0000-0000-0000-00A1"));
    EXPECT_TRUE(
        shows(app, window, "104 bytes, with the UART Rx counters and S/PDIF lock-loss counter"));
    EXPECT_TRUE(shows(app, window, "telemetry frame OK"));
    EXPECT_TRUE(shows(app, window, "Magic (18..20)"));

    // A shorter frame from the unit is described on the next poll.
    unit.telemetry->frame_length = 93;
    app.run_for(300ms);
    EXPECT_TRUE(shows(app, window, "93 bytes, without the UART Rx counters"));
    // The same window stays open throughout: the page follows the length of the latest frame, and
    // says this where the shorter frame carries no value.
    EXPECT_TRUE(shows(app, window, "not reported by this firmware"));
}

// The counters are eight bits wide, so growth is the difference modulo 256: from 250 to 3 is 3 -
// 250 + 256 = 9.
TEST(EmulatedTelemetryWindow, FaultCountersCountFromTheOpeningAcrossAWrap) {
    EmulatedApp app;
    const auto unit = emulated_kestavo8(watched_unit_serial);
    // Set before the unit is plugged in, so the frame the baseline is taken from already carries
    // 250.
    unit.telemetry->fault_counters[0] = 250; // overruns
    app.plug(unit);
    ASSERT_TRUE(app.run_until(watched_unit_ready));
    const auto window = open_telemetry(app);
    app.run_for(300ms);
    // An assertion that stops the test, since the counts below mean nothing without a baseline.
    // The default 104-byte frame includes the lock-loss counter, hence this state.
    ASSERT_EQ(app.state().telemetry.baseline.state, tm::BaselineState::WithLockLoss);
    EXPECT_EQ(app.state().telemetry.baseline.counters[0], 250);

    app.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(tm::TelemetryPage::DspHealth)});
    EXPECT_TRUE(shows(app, window, "250   (unchanged since opened)"));
    unit.telemetry->fault_counters[0] = 3;
    app.run_for(300ms);
    // The value shown is the raw counter, and only the part in brackets is relative to the
    // baseline of 250.
    EXPECT_TRUE(shows(app, window, "3   (+9 since opened)"));

    // Reopening starts on the Wire page with a new baseline.
    app.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(tm::TelemetryPage::Board)});
    // The window is closed from the Board page, so finding Wire after reopening proves that the
    // page was reset and not merely left alone.
    app.dispatch(app::Shortcut{app::ShortcutAction::Escape, window});
    app.run_for(100ms);
    EXPECT_FALSE(app.state().telemetry_window);
    // Closing drops the baseline at once. The next opening takes its own from the counter as it
    // then stands, which is 3 and no longer 250.
    EXPECT_EQ(app.state().telemetry.baseline.state, tm::BaselineState::None);
    const auto again = open_telemetry(app);
    app.run_for(300ms);
    EXPECT_EQ(app.state().telemetry.page, tm::TelemetryPage::Wire);
    EXPECT_EQ(app.state().telemetry.baseline.counters[0], 3);
    EXPECT_TRUE(shows(app, again, "Wire diagnostics"));
}

TEST(EmulatedTelemetryWindow, EmptiesWhenTheUnitLeavesOrADemoIsSelected) {
    EmulatedApp app;
    const auto unit = emulated_kestavo8(watched_unit_serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until(watched_unit_ready));
    const auto window = open_telemetry(app);
    app.run_for(300ms);
    ASSERT_TRUE(shows(app, window, "Wire diagnostics"));

    // The real unit is still plugged in here: selecting the demo is enough to empty the window.
    app.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
    app.run_for(100ms);
    EXPECT_TRUE(shows(app, window, tm::no_telemetry_unit_text));

    // The unit goes while the demo is selected. The window must keep its notice and not return to
    // the unit's last frame.
    app.unplug(unit);
    app.run_for(500ms);
    EXPECT_TRUE(shows(app, window, tm::no_telemetry_unit_text));
    EXPECT_FALSE(shows(app, window, "Wire diagnostics"));
}

// Dereferences the lookup unchecked, so call it only after watched_unit_ready has held and while
// the unit is plugged in. The reference points into the app's state, so read it before anything
// else is dispatched.
const nm::DeviceState& the_unit(const app::AppState& s) {
    const auto id = devices::DeviceIdentity::physical(
        *dsp_protocol::parse_serial_number(watched_unit_serial), Model::Kestavo8);
    return *nm::device_map_get(s.devices->units, id);
}

// The expected text is built from the estimates in the state with the page's own table function,
// so the test holds whatever the cycle figures are. It checks that page and state agree, not that
// the costs are right.
TEST(EmulatedTelemetryWindow, ProfileCostShowsTheScreensEstimatesBesideTheMeasurement) {
    EmulatedApp app;
    const auto unit = emulated_kestavo8(watched_unit_serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until(watched_unit_ready));
    const auto window = open_telemetry(app);
    app.run_for(300ms);
    app.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(tm::TelemetryPage::ProfileCost)});

    // Both columns are priced once the slot has been read.
    const auto& estimates = the_unit(app.state()).load_estimates;
    // Both alternatives are asserted first because std::get throws on a variant that holds
    // something else.
    ASSERT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(estimates.edited));
    ASSERT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(estimates.on_device));
    const auto expected =
        tm::load_verdict_table(std::get<sharc_cycles::LoadReport>(estimates.edited));
    // Calling front() on an empty vector is undefined, so the rows and the first row's value are
    // checked before use.
    ASSERT_FALSE(expected.rows.empty());
    ASSERT_FALSE(expected.rows.front().value.empty());
    EXPECT_TRUE(shows(app, window, "Draft, as edited"));
    EXPECT_TRUE(shows(app, window, expected.rows.front().value.front().text));
    EXPECT_FALSE(shows(app, window, tm::to_string(tm::CostUnavailable::StillBeingRead)));
    EXPECT_FALSE(shows(app, window, tm::nothing_measured_text));
}

TEST(EmulatedTelemetryWindow, SignalGeneratorPageShowsWhatTheDialogRead) {
    EmulatedApp app;
    const auto unit = emulated_kestavo8(watched_unit_serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until(watched_unit_ready));
    const auto window = open_telemetry(app);
    app.dispatch(app::TelemetryTab{static_cast<std::uint8_t>(tm::TelemetryPage::SignalGenerator)});
    // Frames are polled during this wait, yet the page still has no generator state: that is read
    // only when the dialog opens.
    app.run_for(300ms);
    EXPECT_TRUE(shows(app, window, tm::no_generator_state_text));

    // The unit plays a 48 kHz tone at -6 dBFS.
    auto& st = unit.firmware->siggen_state;
    // Stores a 32-bit value lowest byte first: 48'000 is 0xBB80, so the bytes from `at` on become
    // 80 BB 00 00.
    const auto put = [&st](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            st[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    st[0] = 1;
    st[1] = 1;
    // This byte is what the page shows as "3 (48 kHz)", apart from the rate in hertz written at
    // offset 8.
    st[2] = 3;
    put(8, 48'000);
    put(12, 997);
    put(16, 1U << 29);
    const auto id = devices::DeviceIdentity::physical(
        *dsp_protocol::parse_serial_number(watched_unit_serial), Model::Kestavo8);
    // Opening the dialog makes the app read the generator's state, so the bytes above must be in
    // place before this is dispatched.
    app.dispatch(
        devices::to_unit(id, nm::NormalModeMessage(nm::message::Controls{nm::ControlsMessage{
                                 nm::ControlsKind::OpenSignalGenerator, 0, {}}})));
    app.run_for(300ms);
    EXPECT_FALSE(shows(app, window, tm::no_generator_state_text));
    EXPECT_TRUE(shows(app, window, "3 (48 kHz)"));
    // The level is linear: 1 << 29 is 536870912, and -6.0 dBFS means half of full scale, which is
    // therefore 1 << 30.
    EXPECT_TRUE(shows(app, window, "536870912 (-6.0 dBFS)"));
    EXPECT_TRUE(shows(app, window, "48000 Hz"));
    // The frequency is held in thousandths of a hertz, so the 997 stored at offset 12 reads as
    // 0.997 Hz.
    EXPECT_TRUE(shows(app, window, "0.997 Hz"));
}

} // namespace
} // namespace merovane::testing
