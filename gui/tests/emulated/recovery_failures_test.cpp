// Failures of a unit in recovery mode are told in words, driven through the
// recovery screen as a user does: a reflash cut off when the unit leaves
// the bus part way through, and a restart the unit accepts but never
// carries out, which holds the other actions back only until its time has
// passed.
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing::recovery_failures {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace rm = screen::recovery_mode;

const std::string serial_text = "00000000000000D5";
const dsp_protocol::SerialNumber serial = *dsp_protocol::parse_serial_number(serial_text);

const rm::RecoveryModeState* recovery_unit(const app::AppState& s) {
    auto it = s.devices->recovery_units.find(serial);
    return it == s.devices->recovery_units.end() ? nullptr : &it->second;
}

void open_recovery(EmulatedApp& app, const EmulatedUnit& unit) {
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return recovery_unit(s) != nullptr; }));
    // The connect notice has gone.
    app.run_for(6s);
}

TEST(RecoveryFailures, AReflashCutOffByAnUnplugIsToldInWords) {
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    auto unit = emulated_recovery_kestavo8(serial_text);
    open_recovery(app, unit);
    ASSERT_TRUE(app.user().click(key("recovery-reflash")));
    // The unit leaves the bus a few transfers into the upgrade.
    unit.unit->add_fault(dsp_device::emulator::at_transfer(
        unit.unit->traffic().transfer_count() + 8, dsp_device::emulator::fault::Disconnect{}));
    ASSERT_TRUE(app.user().click(key("reflash-start")));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !recovery_unit(s); }, 20s));
    app.run_for(100ms);
    bool told = false;
    for (const auto& t : app.state().toasts)
        told = told || t.text.starts_with("Error: firmware upgrade failed: ");
    EXPECT_TRUE(told) << "the failure is told, not only the disconnection";
}

TEST(RecoveryFailures, ARestartTheUnitDoesNotCarryOutHoldsTheActionsOnlyForItsWait) {
    EmulatedApp app;
    // The emulated unit takes the restart request and stays on the bus.
    auto unit = emulated_recovery_kestavo8(serial_text);
    open_recovery(app, unit);
    // The page's lower sections are brought into view by the wheel.
    ASSERT_TRUE(app.user().scroll(key("recovery-heading"), -20));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(key("recovery-restart")));
    ASSERT_TRUE(app.user().click(text("Restart")));
    app.run_for(500ms);
    ASSERT_EQ(unit.firmware->restarts, 1U);
    ASSERT_TRUE(recovery_unit(app.state())) << "the unit stayed";

    // While the restart is awaited, the screen says why the actions wait,
    // and the factory reset's dialog offers no "Reset" that would do nothing.
    const auto status = app.gui().find_key("recovery-restart-status");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->node->text.starts_with("Your device is restarting."));
    ASSERT_TRUE(app.user().click(key("recovery-factory-reset")));
    EXPECT_TRUE(app.user().shown(key("dialog-restart-wait")));
    ASSERT_TRUE(app.user().click(text("Reset")));
    ASSERT_TRUE(recovery_unit(app.state())->operation);
    EXPECT_TRUE(
        std::holds_alternative<rm::operation::Restart>(*recovery_unit(app.state())->operation))
        << "no reset started";
    ASSERT_TRUE(app.user().click(text("Cancel")));

    // Once the wait has passed, the screen says the restart did not come
    // and the actions work again.
    app.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(rm::restart_wait) + 1s);
    ASSERT_TRUE(recovery_unit(app.state()));
    EXPECT_FALSE(recovery_unit(app.state())->operation);
    const auto missed = app.gui().find_key("recovery-restart-status");
    ASSERT_TRUE(missed);
    EXPECT_TRUE(
        missed->node->text.starts_with("Your device accepted the restart but did not restart."));
    ASSERT_TRUE(app.user().click(key("recovery-factory-reset")));
    ASSERT_TRUE(app.user().click(text("Reset")));
    ASSERT_TRUE(recovery_unit(app.state())->operation);
    EXPECT_TRUE(std::holds_alternative<rm::operation::FactoryReset>(
        *recovery_unit(app.state())->operation));
}

} // namespace
} // namespace merovane::testing::recovery_failures
