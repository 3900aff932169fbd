// A user's clicks on the main window of the whole application on the
// emulated bus: the real events at the shown window, the update, the view,
// the reconcile, Qt's layout and paint. Beside the time, each reports the
// widgets the click created, the layout requests it raised and the widgets
// it repainted per click: a click that rebuilds a whole screen shows as
// hundreds of widgets. The
// filter-editor window's clicks are in gui_clicks/filter_editor_clicks.cpp.
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui_clicks/click_fixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace merovane::clicks {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

// The profile tab the selected unit shows, or none.
std::optional<std::uint8_t> shown_slot(const EmulatedApp& app) {
    const auto& s = app.state();
    if (!s.selected_device)
        return std::nullopt;
    const auto* unit = screen::normal_mode::device_map_get(s.devices->units, *s.selected_device);
    if (!unit)
        return std::nullopt;
    return unit->profiles.shown_slot.value();
}

// Alternates between the first two profile tabs, one click each iteration.
void profile_tab_switch(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const std::string tabs[2] = {"profile-tab-1", "profile-tab-2"};
    for (const auto& tab : tabs)
        if (!app->user().shown(key(tab))) {
            bench.SkipWithError(("no " + tab + " is shown").c_str());
            return;
        }
    // The first click must show the other profile.
    const auto first = shown_slot(*app);
    if (!app->user().click(key(tabs[1])) || shown_slot(*app) == first) {
        bench.SkipWithError("a click on a profile tab did not show its profile");
        return;
    }
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        if (!app->user().click(key(tabs[clicks % 2]))) {
            bench.SkipWithError("a profile tab went missing");
            return;
        }
        ++clicks;
    }
    report(bench, counter, clicks);
}
BENCHMARK(profile_tab_switch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+= then Ctrl+-, one step each iteration, so the zoom stays in range.
void zoom_step(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const float before = app->state().config.window.scale_factor;
    app->user().key(Qt::Key_Equal, Qt::ControlModifier);
    if (app->state().config.window.scale_factor == before) {
        bench.SkipWithError("Ctrl+= did not zoom in");
        return;
    }
    app->user().key(Qt::Key_Minus, Qt::ControlModifier);
    WidgetCounter counter;
    long steps = 0;
    for (auto _ : bench) {
        if (steps % 2 == 0)
            app->user().key(Qt::Key_Equal, Qt::ControlModifier);
        else
            app->user().key(Qt::Key_Minus, Qt::ControlModifier);
        ++steps;
    }
    report(bench, counter, steps);
}
BENCHMARK(zoom_step)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Kestavo-8" in the start card's demo menu, in a fresh application each
// time (made, the menu opened and torn down again outside the timing), as
// a user opens the first unit after starting the program.
void open_demo_unit(benchmark::State& bench) {
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        std::unique_ptr<EmulatedApp> app;
        std::optional<ui::testing::Place> kestavo8;
        {
            const Untimed setup(bench, counter);
            app = app_on_start_card();
            if (!app->user().click(text("New..."))) {
                bench.SkipWithError("the start card has no \"New...\"");
                break;
            }
            kestavo8 = app->user().find(text("Kestavo-8"));
            if (!kestavo8) {
                bench.SkipWithError("the demo menu offers no Kestavo-8");
                break;
            }
        }
        app->user().click_at(kestavo8->window, kestavo8->centre());
        ++clicks;
        const Untimed teardown(bench, counter);
        if (!shown_profile(*app) || !app->user().shown(key("profile-tab-1"))) {
            bench.SkipWithError("a click on \"Kestavo-8\" showed no demo unit");
            break;
        }
        app.reset();
    }
    report(bench, counter, clicks);
}
BENCHMARK(open_demo_unit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Output 1's "Mute", on and off again, one click each iteration.
void mute_channel(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const auto main = app->state().main_window;
    const auto controls = app->user().find(key("output-channel-controls-0"));
    const auto mute =
        controls ? painted_text_in(*app, main, "Mute", controls->rect) : std::optional<QPoint>();
    const auto muted = [&app] {
        const auto* profile = shown_profile(*app);
        return profile && !profile->outputs.empty() && profile->outputs[0].muted;
    };
    if (!mute) {
        bench.SkipWithError("output 1 shows no \"Mute\"");
        return;
    }
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        const bool before = muted();
        app->user().click_at(main, *mute);
        ++clicks;
        if (muted() == before) {
            bench.SkipWithError("a click on \"Mute\" did not toggle output 1's mute");
            break;
        }
    }
    report(bench, counter, clicks);
}
BENCHMARK(mute_channel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The DAC filter shape's list, opened by a click on its field and closed by
// the next, one click each iteration.
void pick_list_open_close(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const auto main = app->state().main_window;
    const auto field = app->user().find(text("Minimum Phase", main));
    if (!field) {
        bench.SkipWithError("no DAC filter shape field shows \"Minimum Phase\"");
        return;
    }
    // An option only the open list shows.
    const auto open = [&app, main] {
        return app->user().shown(text("Linear Phase Slow Roll Off", main));
    };
    WidgetCounter counter;
    long clicks = 0;
    bool was_open = false;
    for (auto _ : bench) {
        app->user().click_at(main, field->centre());
        ++clicks;
        // Reading the window's texts takes a while: kept out of the timing.
        const Untimed check(bench, counter);
        if (open() == was_open) {
            bench.SkipWithError(was_open ? "a click on the field left its list open"
                                         : "a click on the field did not open its list");
            break;
        }
        was_open = !was_open;
    }
    report(bench, counter, clicks);
}
BENCHMARK(pick_list_open_close)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace merovane::clicks
