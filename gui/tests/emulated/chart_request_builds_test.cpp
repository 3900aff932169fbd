// What the filter-editor window's chart is built from is built again only
// when a change may touch it: a gain step builds it once, and the unit's
// telemetry, arriving many times a second while the window stays open,
// never does.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/app/filter_chart.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "peak_unit.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::chart_request_builds {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;

const PluggedKestavo8 charted_unit{"00000000000000E9"};

std::uint64_t builds(const EmulatedApp& app) {
    return app.state().filter_chart_request->builds;
}

TEST(ChartRequestBuilds, TelemetryBuildsNothingAndAGainStepBuildsOnce) {
    EmulatedUnit unit = unit_with_a_peak(charted_unit.serial);
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return charted_unit.ready(s); }));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    const auto at = output_filter_button_at(app, 0, "EQ Filters");
    ASSERT_TRUE(at);
    app.user().click_at(app.state().main_window, *at);
    app.run_for(50ms);
    ASSERT_TRUE(app.state().filter_editor_window);
    const ui::WindowId editor = *app.state().filter_editor_window;
    QWidget* window = app.gui().runtime().core().window(editor);
    ASSERT_NE(window, nullptr);
    const auto gain = gain_field(*window);
    ASSERT_TRUE(gain);
    app.user().click_at(editor, *gain);
    app.run_for(50ms);

    // The window stays open while the unit reports itself.
    // Held, so that a new reading cannot take the old one's address.
    const auto frame = charted_unit.state(app.state())->telemetry;
    const std::uint64_t before_telemetry = builds(app);
    app.run_for(1s);
    ASSERT_NE(charted_unit.state(app.state())->telemetry, frame)
        << "telemetry came meanwhile";
    EXPECT_EQ(builds(app), before_telemetry) << "telemetry changes no filter";

    const std::uint64_t before_step = builds(app);
    const auto unstepped = app.state().filter_chart_request->request;
    app.user().scroll_at(editor, *gain, 1);
    app.run_for(200ms);
    EXPECT_EQ(builds(app), before_step + 1) << "one gain step, one build";
    // What the chart was given is what the stepped editor gives now.
    const auto& kept = app.state().filter_chart_request->request;
    const auto fresh = app::filter_chart_request(app.state());
    ASSERT_TRUE(unstepped && kept && fresh);
    EXPECT_FALSE(kept->input == unstepped->input) << "the step reached the chart";
    EXPECT_TRUE(kept->input == fresh->input && kept->chain == fresh->chain &&
                kept->selection == fresh->selection);
}

} // namespace
} // namespace merovane::testing::chart_request_builds
