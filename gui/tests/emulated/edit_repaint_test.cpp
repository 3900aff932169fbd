// What one EQ gain step repaints in the filter-editor window of the whole
// application: the field the wheel stepped and the chart's plot, where the
// new curve is drawn; nothing whose look stayed the same (the chart's own
// controls, the cards, the panels behind the chart), and nothing on the main
// window.
#include "gui/app/filter_chart.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_widget.h"
#include "gui_widget/button_group.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "peaks_file.h"
#include "ui/testing/screen_check.h"
#include "unit_lookup.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <typeinfo>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
namespace nm = screen::normal_mode;

const PluggedKestavo8 stepped_unit{"00000000000000E8"};

struct GainStep {
    EmulatedUnit unit = emulated_kestavo8(stepped_unit.serial);
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};
    ui::WindowId editor{};

    GainStep() {
        // What the program prepares at start in the background.
        app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return stepped_unit.ready(s); }));
        // The toasts of the plugged unit have gone.
        app.run_for(6s);
    }

    [[nodiscard]] QWidget* window(ui::WindowId id) { return app.gui().runtime().core().window(id); }

    // Clicks "EQ Filters" among output `index`'s filter buttons on the main
    // window, which opens the filter-editor window on it.
    bool open_eq_editor(std::size_t index) {
        const auto at = output_filter_button_at(app, index, "EQ Filters");
        if (!at)
            return false;
        app.user().click_at(app.state().main_window, *at);
        app.run_for(50ms);
        if (!app.state().filter_editor_window)
            return false;
        editor = *app.state().filter_editor_window;
        return true;
    }

    // The centre of a shown widget, in the editor window.
    QPoint centre(QWidget* w) { return w->mapTo(window(editor), w->rect().center()); }

    // Designs a Peak filter on the new-filter card and adds it, by clicks.
    bool add_peak() {
        const auto list = app.gui().find(
            [](const ui::ElementRef& e) {
                const auto* r = std::any_cast<gui_widget::PickListRecord>(&e.node->record);
                return r && e.widget &&
                       std::find(r->options.begin(), r->options.end(), "Peak") != r->options.end();
            },
            editor);
        if (!list)
            return false;
        app.user().click_at(editor, centre(list->widget));
        if (!app.user().click(ui::testing::text("Peak", editor)))
            return false;
        if (!app.user().click(ui::testing::text("+", editor)))
            return false;
        app.run_for(50ms);
        return true;
    }

    // The shown spin box on the row of the label `label`.
    QWidget* field_beside(const char* label) {
        const auto place = app.user().find(ui::testing::text(label, editor));
        if (!place)
            return nullptr;
        for (QWidget* w : window(editor)->findChildren<QWidget*>())
            if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w) &&
                std::abs(centre(w).y() - place->centre().y()) < w->height() / 2)
                return w;
        return nullptr;
    }

    // Imports a Room EQ file of `rows` peaks as a user does: "Import...",
    // the file chosen, read on the pool; the toasts left to go.
    bool import_peaks(std::size_t rows) {
        const auto file = peaks_file("merovane_peaks", rows);
        if (!app.user().click(ui::testing::text("Import...", editor)) ||
            !app.gui().complete<ui::effect::PickFile>(std::optional<std::filesystem::path>(file)) ||
            !app.perform_effect<filter_editor::ReadEqFilterFile>())
            return false;
        app.run_for(6s);
        return true;
    }

    // The gain field of the first card.
    QWidget* first_gain_field() {
        const auto card = app.user().find(ui::testing::key(filter_editor::eq_card_key(0), editor));
        QWidget* label = nullptr;
        if (const auto* r = app.gui().runtime().core().reconciler(editor); r && card)
            for (const auto& e : r->elements())
                if (e.widget && e.widget->isVisible() && e.node->text == "Gain (dB):" &&
                    card->rect.contains(centre(e.widget)))
                    label = e.widget;
        if (!label)
            return nullptr;
        for (QWidget* w : window(editor)->findChildren<QWidget*>())
            if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w) &&
                card->rect.contains(centre(w)) &&
                std::abs(centre(w).y() - centre(label).y()) < w->height() / 2)
                return w;
        return nullptr;
    }

    chart::ChartWidget* chart() {
        for (QWidget* c : window(editor)->findChildren<QWidget*>())
            if (auto* chart = dynamic_cast<chart::ChartWidget*>(c); chart && chart->isVisible())
                return chart;
        return nullptr;
    }
};

// Every widget painted while it lives, and the window pixels it was asked
// to paint, on the screen: the user's check of the screen against a full
// repaint draws every widget once more, which the program did not ask for.
struct PaintedAreas : QObject {
    PaintedAreas() { QApplication::instance()->installEventFilter(this); }
    ~PaintedAreas() override { QApplication::instance()->removeEventFilter(this); }
    PaintedAreas(const PaintedAreas&) = delete;
    PaintedAreas& operator=(const PaintedAreas&) = delete;

    std::map<const QWidget*, QRegion> areas;

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && e->type() == QEvent::Paint &&
            !w->window()->property(ui::testing::full_render_property).isValid())
            areas[w] += static_cast<QPaintEvent*>(e)->region().translated(
                w->mapTo(w->window(), QPoint(0, 0)));
        return false;
    }
};

// What a widget is, for a message naming what was painted.
std::string painted_widget(const QWidget* w, const QRegion& area) {
    const QRect r = area.boundingRect();
    return std::string(typeid(*w).name()) + " over " + std::to_string(r.x()) + "," +
           std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

QRect in_window(const QWidget* w) {
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

TEST(EditRepaint, AGainStepRepaintsTheFieldAndThePlotAlone) {
    GainStep f;
    ASSERT_TRUE(f.open_eq_editor(2));
    ASSERT_TRUE(f.add_peak());
    QWidget* gain = f.field_beside("Gain (dB):");
    ASSERT_NE(gain, nullptr);
    chart::ChartWidget* chart = f.chart();
    ASSERT_NE(chart, nullptr);
    const QPoint on_gain = f.centre(gain);
    // The user chooses the field and steps it once: the first change of a
    // saved profile also shows it as changed elsewhere.
    f.app.user().click_at(f.editor, on_gain);
    f.app.user().scroll_at(f.editor, on_gain, 1);
    f.app.run_for(50ms);
    const auto traces_before = chart->core().paint_cache().trace_draws;

    PaintedAreas painted;
    f.app.user().scroll_at(f.editor, on_gain, 1);
    f.app.run_for(50ms);

    EXPECT_EQ(chart->core().paint_cache().trace_draws, traces_before + 1)
        << "the new curve is drawn";
    EXPECT_TRUE(painted.areas.contains(gain)) << "the stepped field";
    EXPECT_TRUE(painted.areas.contains(chart)) << "the plot";
    // Allowed besides: what lies behind the field, within its rectangle (its
    // rounded corners show the card), and behind the plot, within it.
    const chart::LayoutRect& a = chart->core().chart_layout_now().plot_area;
    const QRect plot = QRectF(a.x, a.y, a.width, a.height)
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2)
                           .translated(chart->mapTo(chart->window(), QPoint(0, 0)));
    std::string others;
    for (const auto& [w, area] : painted.areas) {
        if (w == gain || w == chart)
            continue;
        QRegion behind;
        if (w->isAncestorOf(gain))
            behind += in_window(gain);
        if (w->isAncestorOf(chart))
            behind += plot;
        if (area.subtracted(behind).isEmpty())
            continue;
        others += "\n  " + painted_widget(w, area);
    }
    EXPECT_TRUE(others.empty()) << "painted too:" << others << "\n  plot " << plot.x() << ","
                                << plot.y() << " " << plot.width() << "x" << plot.height();
}

TEST(EditRepaint, AGainStepVisitsAsMuchOfTheWindowWithManyCardsAsWithFew) {
    // Every card of the list was built and compared again after each step,
    // so one step with the most filters a file brings took over 100 ms.
    std::vector<std::size_t> visited;
    for (const std::size_t rows : {4U, 24U}) {
        SCOPED_TRACE(rows);
        GainStep f;
        ASSERT_TRUE(f.open_eq_editor(2));
        ASSERT_TRUE(f.import_peaks(rows));
        QWidget* gain = f.first_gain_field();
        ASSERT_NE(gain, nullptr);
        const QPoint on_gain = f.centre(gain);
        f.app.user().click_at(f.editor, on_gain);
        f.app.user().scroll_at(f.editor, on_gain, 1);
        f.app.run_for(50ms);
        f.app.user().scroll_at(f.editor, on_gain, 1);
        f.app.run_for(50ms);
        const auto& stats = f.app.gui().runtime().core().reconciler(f.editor)->stats();
        visited.push_back(stats.created + stats.patched + stats.kept);
        EXPECT_GE(stats.unbuilt + stats.unrealised, rows - 1) << "the cards the step left alone";
    }
    EXPECT_EQ(visited[1], visited[0]);
}

TEST(EditRepaint, GainStepsAmongManyCardsChartWhatAFreshChartWould) {
    // With many rows the chart evaluates them on the pool and patches the
    // rows a step leaves alone onto the moved grid: what it then holds must
    // be what a chart made from nothing holds for the same filters.
    GainStep f;
    ASSERT_TRUE(f.open_eq_editor(2));
    ASSERT_TRUE(f.import_peaks(40));
    QWidget* gain = f.first_gain_field();
    ASSERT_NE(gain, nullptr);
    const QPoint on_gain = f.centre(gain);
    f.app.user().click_at(f.editor, on_gain);
    for (const int notch : {1, 1, -1, 1}) {
        f.app.user().scroll_at(f.editor, on_gain, notch);
        f.app.run_for(50ms);
    }
    const auto request = app::filter_chart_request(f.app.state());
    ASSERT_TRUE(request.has_value());
    ASSERT_NE(f.app.state().filter_chart, nullptr);
    const chart::ChartModel& shown = *f.app.state().filter_chart;
    chart::ChartModel fresh;
    fresh.store->state.borrow_mut()->width = shown.store->state.borrow()->width;
    dsp::FftPlans plans;
    chart::refresh_chart_traces(fresh, request, plans);

    ASSERT_EQ(*fresh.grid.frequencies(), *shown.grid.frequencies());
    const auto s = shown.store->state.borrow();
    const auto r = fresh.store->state.borrow();
    ASSERT_EQ(s->traces.size(), 40U);
    ASSERT_EQ(s->traces.size(), r->traces.size());
    for (std::size_t i = 0; i < s->traces.size(); ++i) {
        SCOPED_TRACE(i);
        // A row nobody draws holds neither its response nor its dB:
        // compared as the chart works them out where it reads them.
        chart::Trace shown_row = s->traces[i];
        chart::Trace fresh_row = r->traces[i];
        chart::derive_db_phase(shown_row);
        chart::derive_db_phase(fresh_row);
        EXPECT_FALSE(shown_row.response.empty());
        EXPECT_EQ(shown_row.response, fresh_row.response);
        EXPECT_EQ(shown_row.magnitude_db, fresh_row.magnitude_db);
    }
    EXPECT_FALSE(r->total_values.magnitude_db.empty());
    EXPECT_EQ(s->total_values.magnitude_db, r->total_values.magnitude_db);
    EXPECT_EQ(s->total_values.phase_deg, r->total_values.phase_deg);
}

TEST(EditRepaint, TheChartLetsGoOfAUnitPulledOut) {
    // The chart's request is kept between updates: a unit pulled out, its
    // unapplied import gone with it, must not leave the chart on the rows
    // it showed before.
    GainStep f;
    ASSERT_TRUE(f.open_eq_editor(2));
    ASSERT_TRUE(f.import_peaks(40));
    ASSERT_NE(f.app.state().filter_chart, nullptr);
    const auto shown_rows = [&f] {
        return f.app.state().filter_chart->store->state.borrow()->traces.size();
    };
    ASSERT_EQ(shown_rows(), 40U);
    f.app.unplug(f.unit);
    ASSERT_TRUE(f.app.run_until([](const app::AppState& s) { return !stepped_unit.state(s); }));
    f.app.run_for(500ms);

    chart::ChartModel fresh;
    dsp::FftPlans plans;
    chart::refresh_chart_traces(fresh, app::filter_chart_request(f.app.state()), plans);
    EXPECT_EQ(shown_rows(), fresh.store->state.borrow()->traces.size());
    EXPECT_EQ(shown_rows(), 0U);
}

} // namespace
} // namespace merovane::testing
