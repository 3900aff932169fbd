// The whole application over the program's own libusb host, with the unit
// behind the kernel's emulated USB interface (the USB test bed): from the
// start card, a unit plugged in by a uevent appears, a profile saved by
// clicks reaches the unit's flash, and its unplug is told; an upgrade cut off
// by an unplug (its URBs failing with ENODEV) is told as a failed upgrade.
#include "base/log_capture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/emulator/personality.h"
#include "dsp_device/usb_testbed/testbed.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
using ui::testing::text;

// Both tests give this serial to their emulated unit and then look the unit up in the
// application's state by it. At namespace scope, the wait conditions can use it without a capture.
const PluggedKestavo8 plugged{"00000000000000D4"};

// The channels the stored profile inverts (the image's bit 1 of a channel's
// flags).
std::size_t inverted_channels(const base::Bytes& image) {
    // An image that does not parse counts as no inverted channels, so a wait for more than zero
    // goes on until the flash holds a readable profile with an inverted one.
    const auto profile = dsp_protocol::parse_profile(image, Model::Kestavo8);
    if (!profile)
        return 0;
    // Inputs and outputs count alike, so the test need not know which channel the clicked "Invert"
    // belongs to.
    std::size_t n = 0;
    for (const auto& c : profile->inputs)
        n += c.flag_bit1 ? 1 : 0;
    for (const auto& c : profile->outputs)
        n += c.flag_bit1 ? 1 : 0;
    return n;
}

TEST(ApplicationOverLibusb, AUnitPluggedInIsShownSavedToByClicksAndItsUnplugIsTold) {
    auto created = dsp_device::usb_testbed::Testbed::create();
    if (!created)
        GTEST_SKIP() << "no USB test bed here: " << created.error();
    // The start card has to be checked before the plug below, while no unit is present.
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800},
                                       .usb_testbed = std::move(*created)});
    EXPECT_TRUE(app.user().shown(text("New..."))) << "the start card";

    auto unit = emulated_kestavo8(plugged.serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return plugged.ready(s); }))
        << "the unit plugged in is found and its profiles read";
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 connected"));
    EXPECT_TRUE(app.user().shown(text("Profile 4 (Slot 4)")));
    // The baseline for the wait after the save: had a channel been inverted already, that wait
    // could not tell the new image from the old.
    ASSERT_EQ(inverted_channels(unit.firmware->slots[0]), 0U);

    ASSERT_TRUE(app.user().click(text("Invert")));
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Save Changes")));
    // Both sides must agree: the application reports the save as finished, and the emulated unit's
    // own slot, read afresh on each pass through the reference, holds the inverted channel.
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) {
        return plugged.idle_and_saved(s) && inverted_channels(unit.firmware->slots[0]) > 0;
    })) << "the save reaches the unit's flash";

    app.unplug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !plugged.state(s); }))
        << "the unit leaves the application";
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 disconnected"));
    EXPECT_FALSE(unit.unit->claimed()) << "the interface was released";
}

// Each case sets one of the two fields. With neither set the unit would never leave, and the wait
// for it to go would time out.
struct CutCase {
    const char* name;
    // The unit is unplugged this long after "Upgrade" is pressed...
    std::optional<std::chrono::milliseconds> unplug_after;
    // ... or leaves the bus on this transfer of the upgrade.
    std::optional<std::size_t> leaves_at_transfer;
};
// Found by GoogleTest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeCutOffOverLibusb : public ::testing::TestWithParam<CutCase> {};

TEST_P(UpgradeCutOffOverLibusb, IsToldAsAFailedUpgrade) {
    const CutCase& c = GetParam();
    auto created = dsp_device::usb_testbed::Testbed::create();
    if (!created)
        GTEST_SKIP() << "no USB test bed here: " << created.error();
    // Kept here as well as in the options, because the last check asks the test bed itself whether
    // the interface was released.
    std::shared_ptr<dsp_device::usb_testbed::Testbed> testbed = std::move(*created);
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    options.usb_testbed = testbed;
    EmulatedApp app(options);
    // The unit starts at 1.8, below the 1.9 named by the button clicked later.
    auto personality = dsp_device::emulator::kestavo8_personality(dsp_protocol::FwVersion{1, 8});
    personality.answers_upgrade_status = true;
    personality.summary_length = 113;
    auto unit = emulated_kestavo8(plugged.serial, personality);
    unit.unit->state().summary.feature_bits = 0b0011;
    unit.firmware->upgrade.installs = dsp_protocol::FwVersion{1, 9};
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return plugged.ready(s); }));
    // The connect notice has gone.
    app.run_for(6s);

    // Each click opens what holds the next label, so the application runs for 50 ms in between.
    // The final "Upgrade" is left out of the loop because the fault and the log capture must be in
    // place before it.
    for (const char* label : {"Device", "Firmware\u2026", "Upgrade to v1.9"}) {
        ASSERT_TRUE(app.user().click(text(label))) << label;
        app.run_for(50ms);
    }
    // The fault takes a transfer number counted over the unit's whole traffic, so the transfers
    // already made are added: after 40 of them, a case of 8 is set for number 48.
    if (c.leaves_at_transfer)
        unit.unit->add_fault(dsp_device::emulator::at_transfer(
            unit.unit->traffic().transfer_count() + *c.leaves_at_transfer,
            dsp_device::emulator::fault::Disconnect{}));
    // Opened only now, so the messages counted at the end come from the upgrade and not from
    // connecting.
    base::ScopedLogCapture log;
    ASSERT_TRUE(app.user().click(text("Upgrade")));
    ASSERT_TRUE(plugged.state(app.state())->busy) << "the upgrade is under way";
    // Only the timed case unplugs from outside; in the other the fault takes the unit off the bus.
    // The two checks before the unplug make sure it lands in mid-upgrade: should the emulated
    // write finish within 300 ms, the test stops here instead of testing something else.
    if (c.unplug_after) {
        app.run_for(*c.unplug_after);
        ASSERT_TRUE(plugged.state(app.state())) << "still there before the unplug";
        ASSERT_FALSE(plugged.state(app.state())->upgrade_written)
            << "cut off before the new firmware was written";
        app.unplug(unit);
    }
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !plugged.state(s); }, 20s));
    // Time for a late or repeated notice to appear, so that the exact counts below would catch it.
    app.run_for(500ms);

    std::vector<std::string> shown;
    for (const auto& t : app.state().toasts)
        shown.push_back(t.text);
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 disconnected"))
        << ::testing::PrintToString(shown);
    // The toast must go on after the prefix: one that ends at "failed: " gives no reason and is
    // not counted. Exactly one is expected, so a failure neither goes untold nor is told twice.
    constexpr std::string_view failed_prefix = "Error: firmware upgrade failed: ";
    std::size_t failures = 0;
    for (const auto& t : shown)
        if (t.starts_with(failed_prefix) && t.size() > failed_prefix.size())
            ++failures;
    EXPECT_EQ(failures, 1U) << ::testing::PrintToString(shown);
    // The cut may be logged under either message, depending on where it strikes, but only once in
    // total.
    EXPECT_EQ(log.with_message("Firmware upgrade failed").size() +
                  log.with_message("Firmware upgrade rejected").size(),
              1U);
    EXPECT_FALSE(app.state().modal) << "nothing waits for the unit to come back";
    // The release may come later than the unit's removal from the state, hence a wait of up to 10
    // s in place of a single look at claimed().
    EXPECT_TRUE(testbed->wait_until_released(unit.unit, 10s)) << "the interface was given back";
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(FromTheFirmwareDialog, UpgradeCutOffOverLibusb,
                         ::testing::Values(CutCase{"UnpluggedAfter300ms", 300ms, {}},
                                           CutCase{"LeavesTheBusOnItsEighthTransfer", {}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing
