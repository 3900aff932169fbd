// The processing-load estimates of the shown slot through edits and a save:
// the draft follows every edit, the unit's own column changes only when
// what the unit holds does, and both always equal estimates made afresh.
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/load_estimates.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace merovane::testing::load_estimates {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;
namespace nm = screen::normal_mode;

const PluggedKestavo8 priced_unit{"00000000000000E3"};

// What an estimate says, in enough detail to tell two apart.
std::string said(const nm::LoadEstimate& estimate) {
    const auto* report = std::get_if<sharc_cycles::LoadReport>(&estimate);
    if (!report)
        return fmt::format("none ({})", static_cast<int>(std::get<nm::NoEstimate>(estimate)));
    return fmt::format("{} core {:.6f} fir {:.6f} iir {:.6f} limits {}", report->profile_name,
                       report->core_margin, report->fira_margin, report->iira_margin,
                       report->limits.size());
}

struct Said {
    std::string edited;
    std::string on_device;
};

Said held(const app::AppState& s) {
    const auto& e = priced_unit.state(s)->load_estimates;
    return {said(e.edited), said(e.on_device)};
}

Said afresh(const app::AppState& s) {
    const auto* unit = priced_unit.state(s);
    const auto e = nm::estimate_dsp_load(unit->profiles, unit->unit.capabilities.model);
    return {said(e.edited), said(e.on_device)};
}

TEST(LoadEstimates, TheUnitsColumnChangesWithWhatTheUnitHoldsAndBothEqualAFreshEstimate) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(priced_unit.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return priced_unit.ready(s); }));
    app.run_for(100ms);
    const Said read = held(app.state());
    ASSERT_EQ(read.edited.rfind("Slot 1 ", 0), 0U) << read.edited;
    ASSERT_EQ(read.on_device, read.edited);

    // Renaming prices the draft under the new name; the unit still holds
    // the old one.
    ASSERT_TRUE(app.user().type_into(text("Slot 1"), "Renamed"));
    app.run_for(50ms);
    const Said edited = held(app.state());
    EXPECT_EQ(edited.edited.rfind("Renamed ", 0), 0U) << edited.edited;
    EXPECT_EQ(edited.on_device, read.on_device);
    EXPECT_EQ(edited.edited, afresh(app.state()).edited);
    EXPECT_EQ(edited.on_device, afresh(app.state()).on_device);

    // Once saved, the unit holds the new name, and its column says so.
    ASSERT_TRUE(app.user().click(text("Save Changes")));
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return priced_unit.idle_and_saved(s); }, 10s));
    app.run_for(50ms);
    const Said saved = held(app.state());
    EXPECT_EQ(saved.on_device, edited.edited);
    EXPECT_EQ(saved.edited, edited.edited);
    EXPECT_EQ(saved.on_device, afresh(app.state()).on_device);
}

} // namespace
} // namespace merovane::testing::load_estimates
