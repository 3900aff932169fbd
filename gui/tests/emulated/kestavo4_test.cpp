// A Kestavo-4 end to end. This build opens only Kestavo-8 units: a Kestavo-4
// on the bus is refused before anything is sent to it and the user is told
// why, while a Kestavo-8 beside it works.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

const std::string k4_serial = "00000000000000E4";
const std::string k8_serial = "00000000000000E8";

const std::string refusal =
    "A Kestavo-4 has been detected, which this version of Merovane does not support.\n\n"
    "Please contact Velmora if you believe this is in error.";

const app::modal::ConnectionProblem* connection_problem(const app::AppState& s) {
    return s.modal ? std::get_if<app::modal::ConnectionProblem>(&*s.modal) : nullptr;
}

TEST(EmulatedKestavo4, APluggedUnitIsRefusedUntouchedAndAKestavo8BesideItWorks) {
    EmulatedApp app;
    const auto k4 = emulated_kestavo4(k4_serial);
    app.plug(k4);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return connection_problem(s); }));
    EXPECT_EQ(connection_problem(app.state())->text, refusal);
    EXPECT_TRUE(app.user().shown(text("Connection Problem")));
    // Refused from its enumeration record: nothing was opened or sent.
    EXPECT_TRUE(k4.unit->traffic().entries().empty());
    EXPECT_TRUE(app.state().devices->units.empty());
    EXPECT_TRUE(app.state().devices->recovery_units.empty());

    ASSERT_TRUE(app.user().click(key("ok")));
    EXPECT_FALSE(app.state().modal.has_value());

    app.plug(emulated_kestavo8(k8_serial));
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return profiles_read(s, kestavo8_identity(k8_serial)); }));
    EXPECT_EQ(app.state().selected_device, kestavo8_identity(k8_serial));
    EXPECT_EQ(app.state().devices->units.size(), 1U);
    EXPECT_TRUE(k4.unit->traffic().entries().empty());
    // Unplugging the refused unit changes nothing for the other.
    app.unplug(k4);
    app.run_for(200ms);
    EXPECT_EQ(app.state().selected_device, kestavo8_identity(k8_serial));
    EXPECT_FALSE(app.state().modal.has_value());
}

} // namespace
} // namespace merovane::testing
