// What the filter-editor window's chart is built from is built again only
// when a change may touch it: a gain step builds it once, and the unit's
// telemetry, arriving many times a second while the window stays open,
// never does. Built again, it designs only the bands that changed: a step
// of one card of many designs one, while what the chart holds stays what a
// build from nothing gives.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/app/filter_chart.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "peak_unit.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string_view>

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
    QWidget* window = open_output_eq_editor(app);
    ASSERT_NE(window, nullptr);
    const ui::WindowId editor = *app.state().filter_editor_window;
    const auto gain = gain_field(*window);
    ASSERT_TRUE(gain);
    app.user().click_at(editor, *gain);
    app.run_for(50ms);

    // The window stays open while the unit reports itself.
    // Held, so that a new reading cannot take the old one's address.
    const auto frame = charted_unit.state(app.state())->telemetry;
    const std::uint64_t before_telemetry = builds(app);
    app.run_for(1s);
    ASSERT_NE(charted_unit.state(app.state())->telemetry, frame) << "telemetry came meanwhile";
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

// Output 1 of slot 1 holds `count` peaks, each at a frequency and gain of
// its own.
EmulatedUnit unit_with_peaks(const std::string& serial, int count) {
    EmulatedUnit unit = emulated_kestavo8(serial);
    auto profile = *dsp_protocol::parse_profile(unit.firmware->slots[0], Model::Kestavo8);
    profile.outputs[0].eq_filters.clear();
    for (int i = 0; i < count; ++i)
        profile.outputs[0].eq_filters.push_back(
            dsp::eq::Peak{true, static_cast<std::uint32_t>(500 + 300 * i),
                          static_cast<std::int16_t>(i % 7 * 10 - 30), 1410});
    unit.firmware->slots[0] =
        *dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, Model::Kestavo8);
    return unit;
}

// Where `text` is painted inside `area` of the window.
std::optional<QPoint> painted_in(QWidget& window, std::string_view text, QRect area) {
    for (const auto& painted : ui::testing::painted_texts(window))
        if (painted.text == text && area.contains(painted.rect.center()))
            return painted.rect.center();
    return std::nullopt;
}

std::size_t designed(const EmulatedApp& app) {
    return app.state().filter_chart_request->stages.designed();
}

// The chart was given what the editor gives now, built from nothing.
void expect_chart_follows_the_editor(const EmulatedApp& app) {
    const auto& kept = app.state().filter_chart_request->request;
    const auto fresh = app::filter_chart_request(app.state());
    ASSERT_TRUE(kept && fresh);
    EXPECT_TRUE(kept->input == fresh->input && kept->chain == fresh->chain);
}

TEST(ChartRequestBuilds, AStepOfOneCardOfManyDesignsThatCardAlone) {
    constexpr int peaks = 40;
    EmulatedUnit unit = unit_with_peaks(charted_unit.serial, peaks);
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return charted_unit.ready(s); }));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    QWidget* window = open_output_eq_editor(app);
    ASSERT_NE(window, nullptr);
    const ui::WindowId editor = *app.state().filter_editor_window;
    const auto gain = gain_field(*window);
    ASSERT_TRUE(gain);
    app.user().click_at(editor, *gain);
    app.run_for(50ms);
    expect_chart_follows_the_editor(app);

    // Steps up and down: the second brings back the band of the first build.
    for (const int notch : {1, -1}) {
        const std::size_t before = designed(app);
        app.user().scroll_at(editor, *gain, notch);
        app.run_for(200ms);
        EXPECT_EQ(designed(app), before + 1) << "one band stepped, one designed";
        expect_chart_follows_the_editor(app);
        // The window's cards are the kept ones, one per row.
        const auto& cards = app.state().filter_chart_request->eq_cards;
        ASSERT_TRUE(cards && cards->cards);
        EXPECT_EQ(cards->cards->size(), static_cast<std::size_t>(peaks));
    }

    // The first card removed: every band after it moves up a place.
    const auto card = app.user().find(ui::testing::key(filter_editor::eq_card_key(0), editor));
    ASSERT_TRUE(card);
    const auto cross = painted_in(*window, "\u2715", card->rect);
    ASSERT_TRUE(cross);
    app.user().click_at(editor, *cross);
    app.run_for(200ms);
    const auto* profiles = &charted_unit.state(app.state())->profiles;
    const auto* shown =
        std::get_if<screen::normal_mode::slot::Loaded>(&profiles->at(profiles->shown_slot));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->editor.outputs[0].eq_filters.rows.size(), static_cast<std::size_t>(peaks - 1));
    expect_chart_follows_the_editor(app);
}

} // namespace
} // namespace merovane::testing::chart_request_builds
