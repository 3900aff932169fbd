// The whole application over the program's own libusb host, with the unit
// behind the kernel's emulated USB interface (the USB test bed): from the
// start card, a unit plugged in by a uevent appears, a profile saved by
// clicks reaches the unit's flash, and its unplug is told.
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

const PluggedKestavo8 plugged{"00000000000000D4"};

// The channels the stored profile inverts (the image's bit 1 of a channel's
// flags).
std::size_t inverted_channels(const base::Bytes& image) {
    const auto profile = dsp_protocol::parse_profile(image, Model::Kestavo8);
    if (!profile)
        return 0;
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
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800},
                                       .usb_testbed = std::move(*created)});
    EXPECT_TRUE(app.user().shown(text("New..."))) << "the start card";

    auto unit = emulated_kestavo8(plugged.serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return plugged.ready(s); }))
        << "the unit plugged in is found and its profiles read";
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 connected"));
    EXPECT_TRUE(app.user().shown(text("Profile 4 (Slot 4)")));
    ASSERT_EQ(inverted_channels(unit.firmware->slots[0]), 0U);

    ASSERT_TRUE(app.user().click(text("Invert")));
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Save Changes")));
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) {
        return plugged.idle_and_saved(s) && inverted_channels(unit.firmware->slots[0]) > 0;
    })) << "the save reaches the unit's flash";

    app.unplug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !plugged.state(s); }))
        << "the unit leaves the application";
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 disconnected"));
    EXPECT_FALSE(unit.unit->claimed()) << "the interface was released";
}

} // namespace
} // namespace merovane::testing
