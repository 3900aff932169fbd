// A firmware upgrade started from the Firmware dialog and cut off before the
// unit has taken the new firmware: by an unplug early, part way or late, on
// a unit that reports its upgrade status and on one that does not, and by a
// unit that leaves the bus mid-transfer. The user is told the upgrade
// failed, not only that the unit went, and the failure is logged once.
#include "base/log_capture.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing::upgrade_cut_off {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::FwVersion;
using ui::testing::text;

const PluggedKestavo8 upgraded_unit{"00000000000000F5"};

constexpr std::string_view failed_prefix = "Error: firmware upgrade failed: ";

struct CutCase {
    const char* name;
    bool answers_upgrade_status;
    // The unit is unplugged this long after "Upgrade" is pressed...
    std::optional<std::chrono::milliseconds> unplug_after;
    // ... or leaves the bus on this transfer of the upgrade.
    std::optional<std::size_t> leaves_at_transfer;
};

std::vector<std::string> toasts(const app::AppState& s) {
    std::vector<std::string> out;
    for (const auto& t : s.toasts)
        out.push_back(t.text);
    return out;
}

class UpgradeCutOff : public ::testing::TestWithParam<CutCase> {};

TEST_P(UpgradeCutOff, IsToldAsAFailedUpgradeAndLoggedOnce) {
    const CutCase& c = GetParam();
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    auto personality = dsp_device::emulator::kestavo8_personality(FwVersion{1, 8});
    personality.answers_upgrade_status = c.answers_upgrade_status;
    personality.summary_length = 113;
    auto unit = emulated_kestavo8(upgraded_unit.serial, personality);
    unit.unit->state().summary.feature_bits = 0b0011;
    unit.firmware->upgrade.installs = FwVersion{1, 9};
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return upgraded_unit.ready(s); }));
    // The connect notice has gone.
    app.run_for(6s);

    for (const char* label : {"Device", "Firmware\u2026", "Upgrade to v1.9"}) {
        ASSERT_TRUE(app.user().click(text(label))) << label;
        app.run_for(50ms);
    }
    // A real unit answers each transfer a moment later, so the upgrade
    // takes a while and the cut lands part way through it.
    app.set_transfer_latency(1ms);
    if (c.leaves_at_transfer)
        unit.unit->add_fault(dsp_device::emulator::at_transfer(
            unit.unit->traffic().transfer_count() + *c.leaves_at_transfer,
            dsp_device::emulator::fault::Disconnect{}));
    base::ScopedLogCapture log;
    ASSERT_TRUE(app.user().click(text("Upgrade")));
    ASSERT_TRUE(upgraded_unit.state(app.state())->busy) << "the upgrade is under way";
    if (c.unplug_after) {
        app.run_for(*c.unplug_after);
        ASSERT_TRUE(upgraded_unit.state(app.state())) << "still there before the unplug";
        ASSERT_FALSE(upgraded_unit.state(app.state())->upgrade_written)
            << "cut off before the new firmware was written";
        app.unplug(unit);
    }
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !upgraded_unit.state(s); }, 20s));
    app.run_for(500ms);

    const auto shown = toasts(app.state());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Kestavo-8 disconnected"), shown.end())
        << ::testing::PrintToString(shown);
    std::vector<std::string> failures;
    for (const auto& t : shown)
        if (t.starts_with(failed_prefix))
            failures.push_back(t);
    ASSERT_EQ(failures.size(), 1U) << ::testing::PrintToString(shown);
    EXPECT_GT(failures[0].size(), failed_prefix.size()) << "the reason follows";
    EXPECT_EQ(log.with_message("Firmware upgrade failed").size() +
                  log.with_message("Firmware upgrade rejected").size(),
              1U);
    EXPECT_FALSE(app.state().modal) << "nothing waits for the unit to come back";
}

INSTANTIATE_TEST_SUITE_P(FromTheFirmwareDialog, UpgradeCutOff,
                         ::testing::Values(CutCase{"UnpluggedAt50msWithStatus", true, 50ms, {}},
                                           CutCase{"UnpluggedAt300msWithStatus", true, 300ms, {}},
                                           CutCase{"UnpluggedAt1sWithStatus", true, 1s, {}},
                                           CutCase{"UnpluggedAt50msWithoutStatus", false, 50ms, {}},
                                           CutCase{
                                               "UnpluggedAt300msWithoutStatus", false, 300ms, {}},
                                           CutCase{"UnpluggedAt1sWithoutStatus", false, 1s, {}},
                                           CutCase{"LeavesTheBusOnItsEighthTransfer", true, {}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing::upgrade_cut_off
