// A user's clicks on the whole application on the emulated bus: the real
// events at the shown window, the update, the view, the reconcile, Qt's
// layout and paint. Beside the time, each reports the widgets the click
// created and the layout requests it raised per iteration: a click that
// rebuilds a whole screen shows as hundreds of widgets.
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/testing/emulated_app.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using merovane::testing::EmulatedApp;
using merovane::testing::EmulatedAppOptions;

QApplication& qt_app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_clicks_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Counts, application-wide, widgets shown for the first time and layout
// requests.
class WidgetCounter : public QObject {
public:
    WidgetCounter() { qt_app().installEventFilter(this); }
    ~WidgetCounter() override { qt_app().removeEventFilter(this); }
    WidgetCounter(const WidgetCounter&) = delete;
    WidgetCounter& operator=(const WidgetCounter&) = delete;

    long created = 0;
    long layouts = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A widget is polished once in its life, when first shown: a new
        // widget on the screen.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            ++created;
        } else if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            ++layouts;
        }
        return false;
    }
};

// The application at the usual window size with a demo Kestavo-8 open, as a
// user opens one from the start card.
std::unique_ptr<EmulatedApp> app_with_demo_unit(benchmark::State& bench) {
    qt_app();
    EmulatedAppOptions options;
    options.window_size = ui::Size{1280, 800};
    options.real_text_measurer = true;
    auto app = std::make_unique<EmulatedApp>(options);
    if (!app->user().click(ui::testing::text("New...")) ||
        !app->user().click(ui::testing::text("Kestavo-8"))) {
        bench.SkipWithError("the start card offers no demo Kestavo-8");
        return nullptr;
    }
    app->run_for(200ms);
    return app;
}

// The profile tab the selected unit shows, or none.
std::optional<std::uint8_t> shown_slot(const EmulatedApp& app) {
    const auto& s = app.state();
    if (!s.selected_device)
        return std::nullopt;
    const auto* unit =
        merovane::screen::normal_mode::device_map_get(s.devices->units, *s.selected_device);
    if (!unit)
        return std::nullopt;
    return unit->profiles.shown_slot.value();
}

void report(benchmark::State& bench, const WidgetCounter& counter, long clicks) {
    if (clicks == 0)
        return;
    bench.counters["widgets_created"] =
        static_cast<double>(counter.created) / static_cast<double>(clicks);
    bench.counters["layout_requests"] =
        static_cast<double>(counter.layouts) / static_cast<double>(clicks);
}

// Alternates between the first two profile tabs, one click each iteration.
void profile_tab_switch(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const std::string tabs[2] = {"profile-tab-1", "profile-tab-2"};
    for (const auto& tab : tabs)
        if (!app->user().shown(ui::testing::key(tab))) {
            bench.SkipWithError(("no " + tab + " is shown").c_str());
            return;
        }
    // The first click must show the other profile.
    const auto first = shown_slot(*app);
    if (!app->user().click(ui::testing::key(tabs[1])) || shown_slot(*app) == first) {
        bench.SkipWithError("a click on a profile tab did not show its profile");
        return;
    }
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        if (!app->user().click(ui::testing::key(tabs[clicks % 2]))) {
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

} // namespace
