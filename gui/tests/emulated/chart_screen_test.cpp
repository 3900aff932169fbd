// The EQ chart of the filter-editor window as the screen holds it after
// each change of its view or options: a wheel zoom, a drag pan, "⌂", the
// range and magnitude chips, "Show phase" and "Reset to defaults". The user
// holds every shown window to a full repaint after each event it sends, so
// a change that repaints the curves and leaves the old axes on the screen
// fails here; the chart's bounds tell that each step did change the view.
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/chart_widget.h"
#include "output_filter_buttons.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

const PluggedKestavo8 charted_unit{"00000000000000C5"};

struct ChartOnScreen {
    EmulatedUnit unit = emulated_kestavo8(charted_unit.serial);
    EmulatedApp app;
    ui::WindowId editor{};

    explicit ChartOnScreen(ui::ScreenSize size) : app(EmulatedAppOptions{.window_size = size}) {
        app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return charted_unit.ready(s); }));
        app.run_for(100ms);
        const auto at = output_filter_button_at(app, 0, "EQ Filters");
        EXPECT_TRUE(at);
        if (!at)
            return;
        app.user().click_at(app.state().main_window, *at);
        app.run_for(100ms);
        EXPECT_TRUE(app.state().filter_editor_window);
        if (app.state().filter_editor_window)
            editor = *app.state().filter_editor_window;
    }

    chart::ChartWidget* chart() {
        QWidget* w = app.gui().core().window(editor);
        for (QWidget* c : w ? w->findChildren<QWidget*>() : QList<QWidget*>())
            if (auto* chart = dynamic_cast<chart::ChartWidget*>(c); chart && chart->isVisible())
                return chart;
        return nullptr;
    }
    // A point of the plot, `fx` and `fy` of its width and height in.
    QPoint on_plot(float fx, float fy) {
        chart::ChartWidget* c = chart();
        const auto& plot = c->core().chart_layout_now().plot_area;
        const double f = c->width() / static_cast<double>(c->core().chart_layout_now().width);
        return c->mapTo(app.gui().core().window(editor),
                        QPoint(static_cast<int>((plot.x + plot.width * fx) * f),
                               static_cast<int>((plot.y + plot.height * fy) * f)));
    }
    struct Shown {
        chart::Bounds frequency_bounds;
        chart::Bounds magnitude_bounds;
        bool show_phase = false;
        bool rate_flag = false;
    };
    // What the editor's chart shows.
    Shown shown() {
        const auto e = app.gui().find(
            [](const ui::ElementRef& r) {
                return r.node && std::any_cast<chart::ChartWidgetRecord>(&r.node->record);
            },
            editor);
        EXPECT_TRUE(e);
        if (!e)
            return {};
        const auto& record = std::any_cast<const chart::ChartWidgetRecord&>(e->node->record);
        auto state = record.store->state.borrow();
        return {state->frequency_bounds, state->magnitude_bounds, state->show_phase,
                state->rate_flag()};
    }
};

TEST(ChartOnScreen, EveryChangeOfViewOrOptionsReachesTheScreenWhole) {
    for (const ui::ScreenSize size : {ui::ScreenSize{1280, 800}, ui::ScreenSize{600, 600}}) {
        SCOPED_TRACE(size.width);
        ChartOnScreen c(size);
        ASSERT_NE(c.chart(), nullptr);
        auto& user = c.app.user();
        const auto bounds = [&] { return c.shown().frequency_bounds; };
        const auto magnitude = [&] { return c.shown().magnitude_bounds; };

        const auto home = bounds();
        user.scroll_at(c.editor, c.on_plot(0.5F, 0.5F), 3);
        c.app.run_for(50ms);
        EXPECT_GT(bounds().lo, home.lo) << "zoomed in";

        const auto zoomed = bounds();
        user.press_at(c.editor, c.on_plot(0.5F, 0.5F));
        user.move_to(c.editor, c.on_plot(0.6F, 0.5F));
        user.move_to(c.editor, c.on_plot(0.7F, 0.5F));
        user.release_at(c.editor, c.on_plot(0.7F, 0.5F));
        c.app.run_for(50ms);
        EXPECT_LT(bounds().lo, zoomed.lo) << "panned";

        ASSERT_TRUE(user.click(key("chart-reset-view", c.editor)));
        c.app.run_for(50ms);
        EXPECT_FLOAT_EQ(bounds().lo, home.lo) << "back home";

        ASSERT_TRUE(user.click(key("chart-range-chip", c.editor)));
        ASSERT_TRUE(user.click(
            key(chart::frequency_range_label(chart::FrequencyRange::Low, c.shown().rate_flag),
                c.editor)));
        c.app.run_for(50ms);
        EXPECT_LT(bounds().hi, home.hi) << "the low range";

        const auto before = magnitude();
        ASSERT_TRUE(user.click(key("chart-magnitude-chip", c.editor)));
        const std::string wide =
            std::string(chart::magnitude_range_label(chart::MagnitudeRange::Wide)) + " dB";
        ASSERT_TRUE(user.click(key(wide, c.editor)));
        c.app.run_for(50ms);
        EXPECT_NE(magnitude().lo, before.lo) << "the wide magnitudes";

        ASSERT_TRUE(user.click(key("chart-options-button", c.editor)));
        ASSERT_TRUE(user.click(key("Show phase", c.editor)));
        c.app.run_for(50ms);
        EXPECT_TRUE(c.shown().show_phase);

        ASSERT_TRUE(user.click(text("Reset to defaults", c.editor)));
        c.app.run_for(50ms);
        EXPECT_FALSE(c.shown().show_phase);
        EXPECT_FLOAT_EQ(magnitude().lo, before.lo);
    }
}

} // namespace
} // namespace merovane::testing
