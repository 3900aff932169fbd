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

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

    // Without `calculations` the responses are not ready yet, as in the
    // application's first moments.
    explicit ChartOnScreen(ui::ScreenSize size, bool calculations = true)
        : app(EmulatedAppOptions{.window_size = size}) {
        if (calculations)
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
    // The middle row (device pixels of the chart's picture) of each stroke
    // crossing the plot's column `fx` of its width in; the background is
    // the column's darkest, a curve much brighter.
    std::vector<double> strokes_across(float fx) {
        chart::ChartWidget* c = chart();
        const chart::ChartLayout& layout = c->core().chart_layout_now();
        const QImage picture = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double f = c->width() / static_cast<double>(layout.width) * picture.width() /
                         std::max(1, c->width());
        const auto& plot = layout.plot_area;
        const int x = static_cast<int>(std::lround((plot.x + plot.width * fx) * f));
        const int top = static_cast<int>(std::ceil(plot.y * f));
        const int bottom =
            std::min(picture.height(), static_cast<int>(std::floor((plot.y + plot.height) * f))) -
            1;
        const auto level = [&](int row) {
            const QRgb p = picture.pixel(x, row);
            return qRed(p) + qGreen(p) + qBlue(p);
        };
        int dark = level(top);
        for (int row = top; row <= bottom; ++row)
            dark = std::min(dark, level(row));
        std::vector<double> out;
        int first = -1;
        for (int row = top; row <= bottom + 1; ++row) {
            const bool bright = row <= bottom && level(row) - dark > 120;
            if (bright && first < 0)
                first = row;
            if (!bright && first >= 0) {
                out.push_back((first + row) / 2.0);
                first = -1;
            }
        }
        return out;
    }
    // Where the plot's 0 dB lies, in the same pixels, from its layout and
    // the magnitudes shown.
    double zero_db_row() {
        chart::ChartWidget* c = chart();
        const chart::ChartLayout& layout = c->core().chart_layout_now();
        const double f = c->width() / static_cast<double>(layout.width) *
                         c->grab().toImage().width() / std::max(1, c->width());
        const chart::Bounds m = shown().magnitude_bounds;
        const auto& plot = layout.plot_area;
        return (plot.y + plot.height * m.hi / (m.hi - m.lo)) * f;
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

// The window taken larger and back by its frame: the flat total of a
// profile without filters lies on the 0 dB line each time, whether the
// responses are ready or not yet.
TEST(ChartOnScreen, AResizedEditorDrawsItsFlatTotalOnTheZeroDbLine) {
    for (const bool calculations : {true, false}) {
        SCOPED_TRACE(calculations ? "responses ready" : "responses not ready yet");
        ChartOnScreen c(ui::ScreenSize{1280, 800}, calculations);
        ASSERT_NE(c.chart(), nullptr);
        QWidget* window = c.app.gui().core().window(c.editor);
        ASSERT_NE(window, nullptr);
        for (const QSize size : {QSize(1500, 1000), QSize(1100, 780), QSize(1300, 900)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            c.app.run_for(100ms);
            const double zero = c.zero_db_row();
            for (const float fx : {0.1F, 0.43F, 0.9F}) {
                const std::vector<double> strokes = c.strokes_across(fx);
                const bool on_zero = std::any_of(strokes.begin(), strokes.end(), [&](double row) {
                    return std::abs(row - zero) <= 2.0;
                });
                EXPECT_TRUE(on_zero)
                    << "no curve at " << fx << " of the plot's width on its 0 dB "
                    << "line, row " << zero << "; " << strokes.size() << " strokes";
            }
        }
    }
}

} // namespace
} // namespace merovane::testing
