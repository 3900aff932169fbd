// A user's clicks that open the filter-editor window and act in it, on a
// demo Kestavo-8 of the whole application: each timed click is a real press
// at the element's place on the shown window, the steps that set it up
// (opening a list, removing what the click added) kept out of the timing
// and the counts.
#include "click_fixture.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/eq_filter_row_view.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_editor/window/channel_selector.h"
#include "gui_widget/pick_list.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <string>

namespace merovane::clicks {
namespace {

using namespace std::chrono_literals;
using devices::EditorType;
using ui::testing::text;

// Closes a window as the window manager's close button does: a close event
// at the window, which asks the application.
void close_by_window_manager(EmulatedApp& app, ui::WindowId window) {
    QWidget* shown = app.gui().core().window(window);
    if (!shown || !shown->windowHandle())
        return;
    QCloseEvent close;
    QCoreApplication::sendEvent(shown->windowHandle(), &close);
    app.gui().settle();
    app.run_for(50ms);
}

// The centre of the type list under "Design a new filter:", the one list
// of the window offering every filter type and showing none.
std::optional<QPoint> design_list_at(EmulatedApp& app, ui::WindowId window) {
    const auto list = app.gui().find(
        [](const ui::ElementRef& e) {
            const auto* r = std::any_cast<gui_widget::PickListRecord>(&e.node->record);
            return r && !r->selected_text &&
                   std::find(r->options.begin(), r->options.end(), "Peak") != r->options.end();
        },
        window);
    QWidget* shown = app.gui().core().window(window);
    if (!list || !list->widget || !shown || !list->widget->isVisible())
        return std::nullopt;
    return list->widget->mapTo(shown, list->widget->rect().center());
}

// The "New Filter" card's header button showing `glyph` ("✕" cancels the
// design, "+" adds it), right of the card's title.
std::optional<QPoint> new_filter_button_at(EmulatedApp& app, ui::WindowId window,
                                           std::string_view glyph) {
    const auto title = app.user().find(text("New Filter", window));
    if (!title)
        return std::nullopt;
    const QRect header(title->rect.right(), title->rect.top() - 20,
                       static_cast<int>(filter_editor::filter_card_width),
                       title->rect.height() + 40);
    return painted_text_in(app, window, glyph, header);
}

// Opens the design list and chooses "Peak"; false when that did not start
// a new Peak filter.
bool design_a_peak(EmulatedApp& app, ui::WindowId window) {
    const auto list = design_list_at(app, window);
    if (!list)
        return false;
    app.user().click_at(window, *list);
    if (!app.user().click(text("Peak", window)))
        return false;
    const auto* eq = shown_eq_filters(app);
    return eq && eq->new_filter_type == filter_editor::EqFilterType::Peak;
}

// "EQ Filters" on output 1, which opens the filter-editor window, then the
// window closed again as the window manager's close button closes it,
// outside the timing.
void open_filter_editor_window(benchmark::State& bench) {
    auto app = app_with_demo_unit(bench);
    if (!app)
        return;
    const auto eq_filters = eq_filters_button_at(*app);
    if (!eq_filters) {
        bench.SkipWithError("output 1 shows no \"EQ Filters\"");
        return;
    }
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        const bool opened = open_filter_editor(*app, *eq_filters);
        ++clicks;
        const Untimed close(bench, counter);
        if (!opened) {
            bench.SkipWithError("a click on \"EQ Filters\" opened no filter-editor window");
            break;
        }
        close_by_window_manager(*app, *app->state().filter_editor_window);
        if (app->state().filter_editor_window) {
            bench.SkipWithError("the filter-editor window did not close");
            break;
        }
    }
    report(bench, counter, clicks);
}
BENCHMARK(open_filter_editor_window)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor type in the window's breadcrumb, EQ to FIR to crossover and
// back: the list opened outside the timing, the click on the next type
// timed.
void editor_type_switch(benchmark::State& bench) {
    auto app = app_with_eq_editor(bench);
    if (!app)
        return;
    const auto window = *app->state().filter_editor_window;
    constexpr std::array<EditorType, 3> order{EditorType::EqFilters, EditorType::Fir,
                                              EditorType::Crossover};
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        const EditorType now = order[static_cast<std::size_t>(clicks) % order.size()];
        const EditorType next = order[static_cast<std::size_t>(clicks + 1) % order.size()];
        std::optional<ui::testing::Place> choice;
        {
            const Untimed open(bench, counter);
            if (app->user().click(text(std::string(filter_editor::editor_type_label(now)), window)))
                choice = app->user().find(
                    text(std::string(filter_editor::editor_type_label(next)), window));
            if (!choice) {
                bench.SkipWithError("the editor-type list did not open");
                break;
            }
        }
        app->user().click_at(window, choice->centre());
        ++clicks;
        if (app->state().devices->editor_type != next) {
            bench.SkipWithError("a click on an editor type did not switch the editor");
            break;
        }
    }
    report(bench, counter, clicks);
}
BENCHMARK(editor_type_switch)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Peak" in the open "Design a new filter:" list, the design then cancelled
// by the card's "✕" outside the timing.
void choose_filter_type(benchmark::State& bench) {
    auto app = app_with_eq_editor(bench);
    if (!app)
        return;
    const auto window = *app->state().filter_editor_window;
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        std::optional<ui::testing::Place> peak;
        {
            const Untimed open(bench, counter);
            if (const auto list = design_list_at(*app, window)) {
                app->user().click_at(window, *list);
                peak = app->user().find(text("Peak", window));
            }
            if (!peak) {
                bench.SkipWithError("the \"Design a new filter:\" list did not open");
                break;
            }
        }
        app->user().click_at(window, peak->centre());
        ++clicks;
        const Untimed cancel(bench, counter);
        const auto* eq = shown_eq_filters(*app);
        const auto cross = new_filter_button_at(*app, window, "\u2715");
        if (!eq || eq->new_filter_type != filter_editor::EqFilterType::Peak || !cross) {
            bench.SkipWithError("a click on \"Peak\" started no Peak filter");
            break;
        }
        app->user().click_at(window, *cross);
        if (shown_eq_filters(*app)->new_filter_type) {
            bench.SkipWithError("the new filter's \"\u2715\" did not cancel it");
            break;
        }
    }
    report(bench, counter, clicks);
}
BENCHMARK(choose_filter_type)->Unit(benchmark::kMillisecond)->UseRealTime();

// The "New Filter" card's "+" on a designed Peak filter, which adds it to
// the list; the design and the removal of the added filter by its own "✕"
// outside the timing, so the list stays empty between clicks.
void add_eq_filter(benchmark::State& bench) {
    auto app = app_with_eq_editor(bench);
    if (!app)
        return;
    const auto window = *app->state().filter_editor_window;
    if (const auto* eq = shown_eq_filters(*app); !eq || !eq->rows.empty()) {
        bench.SkipWithError("output 1 does not start without EQ filters");
        return;
    }
    WidgetCounter counter;
    long clicks = 0;
    for (auto _ : bench) {
        std::optional<QPoint> add;
        {
            const Untimed design(bench, counter);
            add = design_a_peak(*app, window) ? new_filter_button_at(*app, window, "+")
                                              : std::nullopt;
            if (!add) {
                bench.SkipWithError("no Peak filter ready to add");
                break;
            }
        }
        app->user().click_at(window, *add);
        ++clicks;
        const Untimed remove(bench, counter);
        if (shown_eq_filters(*app)->rows.size() != 1) {
            bench.SkipWithError("a click on \"+\" added no filter");
            break;
        }
        if (!click_card_cross(*app, window, 0)) {
            bench.SkipWithError("the added filter shows no \"\u2715\"");
            break;
        }
        if (!shown_eq_filters(*app)->rows.empty()) {
            bench.SkipWithError("the filter's \"\u2715\" did not remove it");
            break;
        }
    }
    report(bench, counter, clicks);
}
BENCHMARK(add_eq_filter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace merovane::clicks
