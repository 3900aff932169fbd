/*
 * Brings the emulated application to a known screen by real clicks and measures what later clicks
 * cost in widget events. The set-up runs in stages, from start card to demo unit to open EQ
 * editor, each built on the one before; the last two skip the benchmark and return null on
 * failure, so a caller need only test the pointer. A WidgetCounter watches the one QApplication,
 * Untimed suspends it together with the benchmark's clock, and report turns its totals into
 * averages per click. The remaining functions read the application's state or find painted text to
 * click.
 */
#include "click_fixture.h"

#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/device_state.h"
#include "ui/testing/offscreen_screen.h"
#include "ui/testing/user.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <string>
#include <variant>

namespace merovane::clicks {

using namespace std::chrono_literals;
using testing::EmulatedAppOptions;

namespace {

QApplication* make_qt_app() {
    // The screen the application is timed on under X: 1280 x 800, no frame,
    // so the windows have the sizes and the layouts a user sees there (the
    // offscreen platform's own screen is 800 x 600).
    const ui::testing::OffscreenScreenConfig screen(
        ui::testing::OffscreenScreen{.width = 1280, .height = 800, .frame_margins = false});
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static: locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "gui_clicks_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

} // namespace

QApplication& qt_app() {
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = make_qt_app();
    return *instance;
}

WidgetCounter::WidgetCounter() {
    // A filter on the application object sees events bound for objects throughout it, so widgets
    // made after this point are counted without being registered.
    qt_app().installEventFilter(this);
}

WidgetCounter::~WidgetCounter() {
    qt_app().removeEventFilter(this);
}

// Returns false on both paths, so each event still reaches its receiver and counting leaves the
// behaviour being timed unchanged.
bool WidgetCounter::eventFilter(QObject* watched, QEvent* event) {
    if (!counting || !watched->isWidgetType())
        return false;
    // A widget is polished once in its life, when first shown: a new widget
    // on the screen.
    if (event->type() == QEvent::Polish)
        ++created;
    else if (event->type() == QEvent::LayoutRequest)
        ++layouts;
    else if (event->type() == QEvent::Paint)
        ++paints;
    return false;
}

// Scopes must not nest: the destructor turns counting on and resumes the clock without restoring
// an earlier state, so an inner scope's end would cut the outer one short.
Untimed::Untimed(benchmark::State& bench, WidgetCounter& counter)
    : bench_(bench), counter_(counter) {
    bench_.PauseTiming();
    counter_.counting = false;
}

Untimed::~Untimed() {
    counter_.counting = true;
    bench_.ResumeTiming();
}

// With no clicks there is nothing to divide by, and no counters are set. Otherwise the division is
// done in double to keep fractions: 7 layout requests over 2 clicks report 3.5.
void report(benchmark::State& bench, const WidgetCounter& counter, long clicks) {
    if (clicks == 0)
        return;
    bench.counters["widgets_created"] =
        static_cast<double>(counter.created) / static_cast<double>(clicks);
    bench.counters["layout_requests"] =
        static_cast<double>(counter.layouts) / static_cast<double>(clicks);
    bench.counters["widgets_painted"] =
        static_cast<double>(counter.paints) / static_cast<double>(clicks);
}

std::unique_ptr<EmulatedApp> app_on_start_card() {
    // Qt needs its QApplication before any widget exists, so it is made ahead of the emulated
    // application.
    qt_app();
    EmulatedAppOptions options;
    options.window_size = ui::ScreenSize{1280, 800};
    options.real_text_measurer = true;
    auto app = std::make_unique<EmulatedApp>(options);
    // The clicks are timed as the program handles them, without the tests'
    // look at every window after each event.
    app->user().check_screen(false);
    return app;
}

std::unique_ptr<EmulatedApp> app_with_demo_unit(benchmark::State& bench) {
    auto app = app_on_start_card();
    if (!app->user().click(ui::testing::text("New...")) ||
        !app->user().click(ui::testing::text("Kestavo-8"))) {
        bench.SkipWithError("the start card offers no demo Kestavo-8");
        return nullptr;
    }
    // The notices the opening shows at the window's foot go after 5 s; a
    // user's later clicks find them gone, as the timing under X does.
    app->run_for(7s);
    return app;
}

// Gives null when no device is selected, the selected one is not in the map, or its shown slot
// holds something other than a loaded profile. The caller does not own the result and should fetch
// it again after a click.
const screen::editor::ProfileEditor* shown_profile(const EmulatedApp& app) {
    const auto& s = app.state();
    if (!s.selected_device)
        return nullptr;
    const auto* unit = screen::normal_mode::device_map_get(s.devices->units, *s.selected_device);
    if (!unit)
        return nullptr;
    const auto* loaded = std::get_if<screen::normal_mode::slot::Loaded>(
        &unit->profiles.at(unit->profiles.shown_slot));
    return loaded ? &loaded->editor : nullptr;
}

std::unique_ptr<EmulatedApp> app_with_eq_editor(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return nullptr;
    const auto eq_filters = eq_filters_button_at(*app);
    if (!eq_filters || !open_filter_editor(*app, *eq_filters)) {
        bench.SkipWithError("a click on \"EQ Filters\" opened no filter-editor window");
        return nullptr;
    }
    app->run_for(50ms);
    // open_filter_editor checks the window, the side and the channel but not the kind of editor,
    // so that is checked here.
    if (app->state().devices->editor_type != devices::EditorType::EqFilters) {
        bench.SkipWithError("\"EQ Filters\" opened another editor");
        return nullptr;
    }
    return app;
}

const filter_editor::EqFiltersEditor* shown_eq_filters(const EmulatedApp& app) {
    const auto* profile = shown_profile(app);
    if (!profile)
        return nullptr;
    const auto& d = *app.state().devices;
    // The channel is a zero-based index into outputs or inputs, as editor_output says. An index
    // past the end gives null: with 4 outputs, channel 4 has no filters to show.
    if (d.editor_output)
        return d.editor_channel < profile->outputs.size()
                   ? &profile->outputs[d.editor_channel].eq_filters
                   : nullptr;
    return d.editor_channel < profile->inputs.size() ? &profile->inputs[d.editor_channel].eq_filters
                                                     : nullptr;
}

std::optional<QPoint> eq_filters_button_at(EmulatedApp& app) {
    // Output 1's filter buttons lie between its header and its controls.
    const auto main = app.state().main_window;
    const auto header = app.user().find(ui::testing::key("output-channel-header-0", main));
    const auto controls = app.user().find(ui::testing::key("output-channel-controls-0", main));
    if (!header || !controls)
        return std::nullopt;
    // Limits the search to output 1's own strip, since the caption alone does not say which
    // channel it belongs to. A header with top 100 and height 30 has its bottom at 129; with
    // controls starting at 180, a caption centred at y 150 is accepted.
    const QRect between(QPoint(header->rect.left(), header->rect.bottom()),
                        QPoint(header->rect.right(), controls->rect.top()));
    return painted_text_in(app, main, "EQ Filters", between);
}

bool open_filter_editor(EmulatedApp& app, QPoint eq_filters) {
    app.user().click_at(app.state().main_window, eq_filters);
    const auto& d = *app.state().devices;
    // Also true if the window was already open on output 1 before the click, so a repeated
    // measurement has to close it in between.
    return app.state().filter_editor_window && d.editor_output && d.editor_channel == 0;
}

std::optional<QPoint> painted_text_in(EmulatedApp& app, ui::WindowId window, std::string_view text,
                                      QRect area) {
    QWidget* shown = app.gui().core().window(window);
    if (!shown)
        return std::nullopt;
    // The text must match exactly, but only its centre has to lie in the area: a text from x 90 to
    // 150 counts for an area starting at x 100.
    for (const auto& painted : ui::testing::painted_texts(*shown))
        if (painted.text == text && area.contains(painted.rect.center()))
            return painted.rect.center();
    return std::nullopt;
}

// True means only that the click was sent; callers check the filter rows to learn whether the
// filter went. The search stays inside the card's rectangle so that another card's cross is not
// hit.
bool click_card_cross(EmulatedApp& app, ui::WindowId window, std::size_t index) {
    const auto card = app.user().find(ui::testing::key(filter_editor::eq_card_key(index), window));
    const auto cross =
        card ? painted_text_in(app, window, "\u2715", card->rect) : std::optional<QPoint>();
    if (!cross)
        return false;
    app.user().click_at(window, *cross);
    return true;
}

} // namespace merovane::clicks
