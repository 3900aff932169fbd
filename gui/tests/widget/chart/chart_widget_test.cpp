// The chart widget realised in a window and driven by real mouse and wheel
// events: zoom, pan, double-click reset, an ignored wheel scrolling the
// page, hover repainting only the read-out, and the options control's
// events reaching the application through the mapping.
#include "gui/widget/chart/chart_options_events.h"
#include "gui/widget/chart/chart_widget.h"
#include "gui/widget/chart/options/chart_options_menu.h"
#include "gui_widget/overlay_button_widget.h"
#include "ui/overlay_host.h"
#include "ui/testing/harness.h"
#include "ui/testing/screen_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::chart {
namespace {

using namespace std::chrono_literals;

struct ViewChanged {};
struct OptionsPicked {
    ChartOptions options;
};
// New curves on the same axes, as a trace refresh after an edit gives.
struct NewCurves {};
using Msg = std::variant<ViewChanged, OptionsPicked, NewCurves>;
using E = ui::Elements<Msg>;

struct State {
    std::shared_ptr<ChartStore> store = std::make_shared<ChartStore>(600.0F);
    ChartOptions options = default_chart_options(EditorType::Eq, false);
    EditorType editor = EditorType::Eq;
    int view_changes = 0;
    int options_events = 0;
    double zoom = 1.0;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        // What the application's trace refresh does after every update.
        const auto applied = [&s] {
            (void)apply_chart_requests(*s.store);
            keep_trace_paths(*s.store);
        };
        struct After {
            std::function<void()> f;
            ~After() { f(); }
        } after{applied};
        if (std::holds_alternative<ViewChanged>(m)) {
            ++s.view_changes;
        } else if (std::holds_alternative<NewCurves>(m)) {
            {
                auto state = s.store->state.borrow_mut();
                state->show_all_traces = !state->show_all_traces; // the legend changes
                state->paths_stale = true;
            }
            s.store->clear_caches();
        } else {
            ++s.options_events;
            s.options = std::get<OptionsPicked>(m).options;
            // What the next trace refresh does with the new options.
            s.store->state.borrow_mut()->show_phase = s.options.show_phase;
            s.store->clear_caches();
        }
        return ui::Task<Msg>();
    };
    p.scale_factor = [](const State& s, ui::WindowId) { return s.zoom; };
    p.view = [](const State& s, ui::WindowId) {
        const ChartStore& store = *s.store;
        Bounds view;
        bool rate = true;
        {
            auto state = store.state.borrow();
            view = state->frequency_bounds;
            rate = state->rate_flag();
        }
        auto control = chart_options_menu(s.options, s.editor, rate, view.lo, view.hi);
        auto mapping = chart_options_event_to_message<Msg>(
            s.store, s.options, [](const ChartOptions& o) { return Msg(OptionsPicked{o}); });
        auto chart = chart_view<Msg>(s.store, control, mapping, Msg(ViewChanged{}))
                         .height(ui::Length::fixed(400))
                         .key("chart");
        return E::scrollable(
            E::column({chart, E::space(ui::Length::fill(), ui::Length::fixed(2000))}));
    };
    return p;
}

struct Window {
    ui::testing::Harness<State, Msg> h;
    ui::WindowId id;
    QWidget* win = nullptr;
    explicit Window(State initial = {}) : h(program(), std::move(initial)) {
        ui::WindowSettings ws;
        ws.size = {900, 600};
        id = h.open_window(ws);
        win = h.core().window(id);
    }
    ChartWidget* chart() {
        return dynamic_cast<ChartWidget*>(h.core().reconciler(id)->widget_for_key("chart"));
    }
    Bounds bounds() { return h.state().store->state.borrow()->frequency_bounds; }
    // A point of the plot at plot-relative (x, y), in window coordinates.
    QPoint plot_point(float x, float y) {
        const LayoutRect& a = chart()->core().chart_layout_now().plot_area;
        return chart()->mapTo(win, QPoint(static_cast<int>(a.x + x), static_cast<int>(a.y + y)));
    }
    // A wheel turn delivered as the platform's own: only such a (spontaneous)
    // wheel goes on to the parents when ignored.
    void wheel(QPoint at_window, QPoint angle, QPoint pixels = {}) {
        QWidget* target = win->childAt(at_window);
        const QPointF local = target->mapFrom(win, at_window);
        QWheelEvent e(local, win->mapToGlobal(QPointF(at_window)), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(target, &e);
        h.settle();
    }
    void press(QPoint p) {
        QTest::mousePress(win->windowHandle(), Qt::LeftButton, {}, p);
        h.settle();
    }
    void move(QPoint p) {
        QTest::mouseMove(win->windowHandle(), p);
        h.settle();
    }
    void release(QPoint p) {
        QTest::mouseRelease(win->windowHandle(), Qt::LeftButton, {}, p);
        h.settle();
    }
    int scroll() { return win->findChild<QScrollArea*>()->verticalScrollBar()->value(); }
    gui_widget::OverlayButtonWidget* gear() {
        for (QWidget* w : chart()->nested_host()->findChildren<QWidget*>())
            if (auto* b = dynamic_cast<gui_widget::OverlayButtonWidget*>(w))
                return b; // the first: the options button
        return nullptr;
    }
};

std::vector<QAbstractButton*> check_boxes(QWidget* popup) {
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : popup->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            out.push_back(b);
    return out;
}

double ln_span(Bounds b) {
    return std::log(static_cast<double>(b.hi) / b.lo);
}

TEST(ChartWidget, WheelOverThePlotZoomsAndIsNotPassedOn) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    ASSERT_NE(w.chart(), nullptr);
    const Bounds before = w.bounds();
    const int scrolled = w.scroll();
    const int changes = w.h.state().view_changes; // the plot size laid out, so far
    w.wheel(w.plot_point(200, 100), {0, 120});
    EXPECT_NEAR(ln_span(before) / ln_span(w.bounds()), 1.25, 1e-4);
    EXPECT_EQ(w.scroll(), scrolled);
    EXPECT_EQ(w.h.state().view_changes, changes + 1);
    // A pixel delta of 50 is one line.
    const Bounds zoomed = w.bounds();
    w.wheel(w.plot_point(200, 100), {0, 0}, {0, -50});
    EXPECT_NEAR(ln_span(w.bounds()) / ln_span(zoomed), 1.25, 1e-4);
}

// The plot size the widget lays out reaches the state through the update
// it asks for: the transform and the paths follow a narrower window.
TEST(ChartWidget, ANewPlotSizeIsAppliedByTheUpdate) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    const auto plot = [&] { return w.chart()->core().chart_layout_now().plot_area; };
    const auto state_size = [&] {
        auto s = w.h.state().store->state.borrow();
        return std::pair(s->width, s->height);
    };
    EXPECT_EQ(state_size(), std::pair(plot().width, plot().height));
    const float wide = plot().width;
    const int changes = w.h.state().view_changes;
    w.win->resize(700, 600);
    w.h.settle();
    ASSERT_LT(plot().width, wide);
    EXPECT_EQ(state_size(), std::pair(plot().width, plot().height));
    EXPECT_EQ(w.h.state().view_changes, changes + 1);
    EXPECT_FALSE(w.h.state().store->state.borrow()->paths_stale);
}

TEST(ChartWidget, IgnoredWheelScrollsThePage) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    const Bounds before = w.bounds();
    const int changes = w.h.state().view_changes;
    // In the left padding, beside the magnitude labels: not the plot.
    const QPoint beside = w.chart()->mapTo(w.win, QPoint(20, 200));
    w.wheel(beside, {0, -120});
    EXPECT_GT(w.scroll(), 0);
    EXPECT_EQ(w.bounds(), before);
    EXPECT_EQ(w.h.state().view_changes, changes);
}

TEST(ChartWidget, DragPansAndDoubleClickResets) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    const int laid_out = w.h.state().view_changes;
    w.wheel(w.plot_point(300, 100), {0, 360});
    const Bounds zoomed = w.bounds();
    w.press(w.plot_point(300, 100));
    w.move(w.plot_point(301, 100)); // under the threshold
    EXPECT_EQ(w.bounds(), zoomed);
    w.move(w.plot_point(380, 140));
    EXPECT_LT(w.bounds().lo, zoomed.lo);
    EXPECT_EQ(w.chart()->cursor().shape(), Qt::ClosedHandCursor);
    w.release(w.plot_point(380, 140));
    EXPECT_EQ(w.chart()->cursor().shape(), Qt::ArrowCursor);
    const int changes = w.h.state().view_changes;
    EXPECT_GE(changes, laid_out + 2);

    w.h.advance(1s);
    QTest::mouseDClick(w.win->windowHandle(), Qt::LeftButton, {}, w.plot_point(200, 100));
    w.h.settle();
    EXPECT_EQ(w.bounds(), (Bounds{20.0F, 96000.0F, 0}));
    EXPECT_EQ(w.h.state().view_changes, changes + 1);
}

TEST(ChartWidget, HoverRepaintsOnlyTheReadout) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    ChartWidget* chart = w.chart();
    (void)chart->grab();
    const ChartPaintCache& cache = chart->core().paint_cache();
    const auto axes = cache.axes_draws;
    const auto traces = cache.trace_draws;
    const auto readouts = cache.readout_draws;
    ASSERT_GE(axes, 1U);
    w.move(w.plot_point(150, 20)); // far from the 0 dB total
    (void)chart->grab();
    EXPECT_EQ(cache.axes_draws, axes);
    EXPECT_EQ(cache.trace_draws, traces);
    EXPECT_EQ(cache.readout_draws, readouts + 1);
    EXPECT_FALSE(cache.readout.items.empty());
    // A repaint without a change redraws nothing.
    (void)chart->grab();
    EXPECT_EQ(cache.readout_draws, readouts + 1);
}

// The regions a widget is asked to paint.
struct PaintAreas : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

// New curves on unchanged axes repaint the plot: the axes stay as drawn and
// nothing around the plot is painted again but the options control, which
// repaints itself whenever it is reconciled; what lies behind the chart (it
// is transparent at its rounded corners) is painted only under that area.
TEST(ChartWidget, NewCurvesRepaintThePlotAlone) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    ChartWidget* chart = w.chart();
    // The pointer below the chart: no read-out.
    w.move(QPoint(450, 550));
    QApplication::processEvents();
    const ChartPaintCache& cache = chart->core().paint_cache();
    ASSERT_GE(cache.trace_draws, 1U);
    ASSERT_TRUE(cache.readout.items.empty());
    const auto axes = cache.axes_draws;
    const auto traces = cache.trace_draws;
    PaintAreas areas;
    PaintAreas behind;
    chart->installEventFilter(&areas);
    w.win->installEventFilter(&behind);
    w.h.dispatch(Msg(NewCurves{}));
    w.h.settle();
    QApplication::processEvents();
    chart->removeEventFilter(&areas);
    w.win->removeEventFilter(&behind);
    ASSERT_FALSE(areas.regions.empty());
    EXPECT_EQ(cache.trace_draws, traces + 1);
    EXPECT_EQ(cache.axes_draws, axes);
    const LayoutRect& a = chart->core().chart_layout_now().plot_area;
    const QRegion allowed =
        QRegion(QRectF(a.x, a.y, a.width, a.height).toAlignedRect().adjusted(-2, -2, 2, 2))
            .united(chart->nested_host()->geometry());
    const QPoint chart_at = chart->mapTo(w.win, QPoint(0, 0));
    for (const QRegion& r : behind.regions)
        areas.regions.push_back(r.translated(-chart_at));
    for (const QRegion& r : areas.regions)
        EXPECT_TRUE(r.subtracted(allowed).isEmpty())
            << r.boundingRect().x() << "," << r.boundingRect().y() << " "
            << r.boundingRect().width() << "x" << r.boundingRect().height();
}

// The chart paints on the window's one surface: no child of its own but
// the options control's host, and its partial repaints (the read-out under
// a moving pointer, new curves) leave the screen as a full repaint draws it,
// rounded corners included, at every zoom.
TEST(ChartWidget, PartialRepaintsLeaveTheScreenAsAFullRepaint) {
    for (const double zoom : {0.5, 1.0, 2.0}) {
        State at_zoom;
        at_zoom.zoom = zoom;
        Window w(std::move(at_zoom));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        ChartWidget* chart = w.chart();
        for (QWidget* child : chart->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(child, chart->nested_host()) << zoom;
        const auto check = [&](const char* step) {
            QApplication::processEvents();
            if (auto d = ui::testing::screen_difference(*w.win, w.h.core().reconciler(w.id)))
                ADD_FAILURE() << zoom << " " << step << ": " << ui::testing::describe(*d);
        };
        check("shown");
        w.move(w.plot_point(150, 20));
        check("read-out");
        w.move(w.plot_point(40, 60));
        check("read-out moved");
        w.h.dispatch(Msg(NewCurves{}));
        w.h.settle();
        check("new curves");
    }
}

TEST(ChartWidget, OptionsControlEventsReachTheApplication) {
    State s;
    s.store->state.borrow_mut()->show_phase = false; // as the EQ defaults were applied
    Window w(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    const float plot_width_before = w.chart()->core().chart_layout_now().plot_area.width;
    gui_widget::OverlayButtonWidget* gear = w.gear();
    ASSERT_NE(gear, nullptr);
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {},
                      gear->mapTo(w.win, gear->rect().center()));
    w.h.settle();
    ASSERT_NE(gear->popup_widget(), nullptr);
    EXPECT_TRUE(w.chart()->nested_layer_open());
    const auto boxes = check_boxes(gear->popup_widget());
    ASSERT_EQ(boxes.size(), 3U); // signal chain, phase, all traces
    // The wheel belongs to the open pop-up, not the chart.
    const Bounds before = w.bounds();
    w.wheel(w.plot_point(200, 100), {0, 120});
    EXPECT_EQ(w.bounds(), before);

    QTest::mouseClick(boxes[1], Qt::LeftButton, {}, boxes[1]->rect().center());
    w.h.settle();
    EXPECT_EQ(w.h.state().options_events, 1);
    EXPECT_TRUE(w.h.state().options.show_phase);
    EXPECT_NE(gear->popup_widget(), nullptr); // a toggle keeps the pop-up open
    (void)w.chart()->grab();
    EXPECT_EQ(plot_width_before - w.chart()->core().chart_layout_now().plot_area.width, 45.0F);
}

TEST(ChartWidget, FirPopupHasNoAllTracesItem) {
    State s;
    s.editor = EditorType::Fir;
    Window w(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    gui_widget::OverlayButtonWidget* gear = w.gear();
    ASSERT_NE(gear, nullptr);
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {},
                      gear->mapTo(w.win, gear->rect().center()));
    w.h.settle();
    ASSERT_NE(gear->popup_widget(), nullptr);
    EXPECT_EQ(check_boxes(gear->popup_widget()).size(), 2U);
}

// The options pop-up closes on Escape and on a press outside it, and the
// chart takes the wheel again once it has closed.
TEST(ChartWidget, OptionsPopupClosesOnEscapeAndOnAPressOutside) {
    enum class Close { Escape, PressOutside };
    for (const Close how : {Close::Escape, Close::PressOutside}) {
        SCOPED_TRACE(how == Close::Escape ? "Escape" : "press outside");
        Window w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        gui_widget::OverlayButtonWidget* gear = w.gear();
        ASSERT_NE(gear, nullptr);
        QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {},
                          gear->mapTo(w.win, gear->rect().center()));
        w.h.settle();
        QWidget* popup = gear->popup_widget();
        ASSERT_NE(popup, nullptr);
        if (how == Close::Escape) {
            // As the platform delivers it: to the window, whose layers see
            // keys first.
            QTest::keyClick(w.win->windowHandle(), Qt::Key_Escape);
        } else {
            const QPoint outside = w.plot_point(40, 150);
            QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, outside);
        }
        w.h.settle();
        EXPECT_EQ(gear->popup_widget(), nullptr);
        EXPECT_FALSE(w.chart()->nested_layer_open());
        const Bounds before = w.bounds();
        w.wheel(w.plot_point(200, 100), {0, 120});
        EXPECT_NE(w.bounds(), before);
    }
}

// The options pop-up is open when the window loses the focus to another
// window: the pop-up closes inside the deactivation Qt is still handing to
// the window's widgets (its own among them), the chart takes the wheel
// again, and the pop-up opens anew.
TEST(ChartWidget, OptionsPopupClosesWhenTheWindowLosesTheFocus) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.win));
    gui_widget::OverlayButtonWidget* gear = w.gear();
    ASSERT_NE(gear, nullptr);
    const QPoint on_gear = gear->mapTo(w.win, gear->rect().center());
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, on_gear);
    w.h.settle();
    const QPointer<QWidget> popup = gear->popup_widget();
    ASSERT_FALSE(popup.isNull());

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.h.settle();
    EXPECT_EQ(gear->popup_widget(), nullptr);
    EXPECT_FALSE(w.chart()->nested_layer_open());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    w.win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.win));
    const Bounds before = w.bounds();
    w.wheel(w.plot_point(200, 100), {0, 120});
    EXPECT_NE(w.bounds(), before);
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, on_gear);
    w.h.settle();
    EXPECT_NE(gear->popup_widget(), nullptr);
}

// Sizes no window has (huge, tiny, not a number, infinite) paint without
// undefined conversions: the layers fall back to 1 x 1 pictures.
TEST(ChartPainter, ExtremeSizesPaintWithoutFaults) {
    const float nan_f = std::numeric_limits<float>::quiet_NaN();
    const float inf_f = std::numeric_limits<float>::infinity();
    for (const float v : {std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(), nan_f, inf_f, -inf_f, 0.0F}) {
        ChartStore store(600.0F);
        ChartLayout layout = chart_layout(800.0F, 500.0F, {}, true, 200.0F, 30.0F);
        layout.width = v;
        layout.height = v;
        {
            apply_plot_size(*store.state.borrow_mut(), v, v);
            auto pointer = store.pointer.borrow_mut();
            pointer->hover.in_plot = PlotPoint{v, v};
            pointer->hover.frequency_magnitude = PlotPoint{v, v};
            pointer->hover.frequency_phase = PlotPoint{v, v};
        }
        ChartPaintCache cache;
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&target);
            keep_trace_paths(store);
            paint_chart(p, store, cache, layout, {1, 1, 1, 1}, ui::Scale{});
        }
        EXPECT_EQ(cache.axes_draws, 1U) << v;
        EXPECT_LE(cache.axes.width(), 16384) << v;
        EXPECT_LE(cache.traces.width(), 16384) << v;
    }
}

std::vector<gui_widget::OverlayButtonWidget*> chips(ChartWidget* chart) {
    std::vector<gui_widget::OverlayButtonWidget*> out;
    for (QWidget* w : chart->nested_host()->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<gui_widget::OverlayButtonWidget*>(w))
            out.push_back(b); // options, range, magnitude
    return out;
}

QRect in_window(QWidget* w) {
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

int lightness(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

// The toolbar and its pop-ups as drawn: the divider between the options
// button and the range chip, the options pop-up's content across its whole
// width with room between each label and its check box, and the hover
// shade of the range choices.
TEST(ChartOptionsMenu, TheControlIsDrawnAsLaidOut) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    const auto buttons = chips(w.chart());
    ASSERT_EQ(buttons.size(), 3U);
    const QRect gear = in_window(buttons[0]);
    const QRect range = in_window(buttons[1]);
    // Two gaps of 2 px around a divider of 6 + 1 + 6 px.
    EXPECT_EQ(range.left() - gear.right() - 1, 2 + 13 + 2);
    {
        const QImage shown = w.win->grab().toImage();
        const int y = gear.center().y();
        int brightest = 0;
        int at = -1;
        for (int x = gear.right() + 1; x < range.left(); ++x)
            if (lightness(shown, x, y) > brightest)
                brightest = lightness(shown, x, y), at = x;
        const int background = lightness(shown, gear.right() + 2, y);
        EXPECT_GT(brightest, background + 20) << "no divider is drawn";
        EXPECT_EQ(at, gear.right() + 1 + 2 + 6);
        // 19.5 px high, centred on the chips' line.
        int high = 0;
        for (int yy = gear.top(); yy <= gear.bottom(); ++yy)
            high += lightness(shown, at, yy) > background + 10;
        EXPECT_NEAR(high, 19.5, 1.0);
    }

    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, gear.center());
    w.h.settle();
    QWidget* popup = buttons[0]->popup_widget();
    ASSERT_NE(popup, nullptr);
    auto* layer = dynamic_cast<ui::OverlayLayer*>(popup->window() == w.win ? popup : nullptr);
    for (QWidget* p = popup; p && !layer; p = p->parentWidget())
        layer = dynamic_cast<ui::OverlayLayer*>(p);
    ASSERT_NE(layer, nullptr);
    const QRect box = layer->visible_geometry();
    EXPECT_EQ(box.width(), 210);
    EXPECT_EQ(box.left(), gear.left());
    EXPECT_EQ(box.top(), gear.bottom() + 1 + 4);
    // Check boxes 12 px in from the box's inner edge; each label ends before
    // its check box.
    const auto boxes = check_boxes(popup);
    ASSERT_EQ(boxes.size(), 3U);
    for (QAbstractButton* b : boxes)
        EXPECT_EQ(box.right() - in_window(b).right(), 1 + 12);
    {
        const QImage shown = w.win->grab().toImage();
        // The rule runs from border to border.
        const int rule_y = [&] {
            for (int y = in_window(boxes.back()).bottom() + 1; y < box.bottom(); ++y)
                if (lightness(shown, box.center().x(), y) > 80)
                    return y;
            return -1;
        }();
        ASSERT_GT(rule_y, 0);
        EXPECT_GT(lightness(shown, box.left() + 2, rule_y), 80);
        EXPECT_GT(lightness(shown, box.right() - 2, rule_y), 80);
        // Nothing of the label "Show all filter traces" touches its box.
        const QRect last = in_window(boxes.back());
        for (int x = last.left() - 4; x < last.left(); ++x)
            for (int y = last.top(); y <= last.bottom(); ++y)
                EXPECT_LT(lightness(shown, x, y), 80) << x << "," << y;
    }
    QTest::keyClick(w.win->windowHandle(), Qt::Key_Escape);
    w.h.settle();
    ASSERT_EQ(buttons[0]->popup_widget(), nullptr);

    // A range choice is shaded under the pointer.
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, range.center());
    w.h.settle();
    QWidget* choices = buttons[1]->popup_widget();
    ASSERT_NE(choices, nullptr);
    ui::OverlayLayer* choice_layer = nullptr;
    for (QWidget* p = choices; p && !choice_layer; p = p->parentWidget())
        choice_layer = dynamic_cast<ui::OverlayLayer*>(p);
    ASSERT_NE(choice_layer, nullptr);
    const QRect list = choice_layer->visible_geometry();
    EXPECT_EQ(list.width(), 150);
    const QPoint first(list.left() + 20, list.top() + 6 + 4);
    const int idle = lightness(w.win->grab().toImage(), first.x(), first.y());
    QTest::mouseMove(w.win->windowHandle(), first);
    w.h.settle();
    EXPECT_GT(lightness(w.win->grab().toImage(), first.x(), first.y()), idle + 10);
}

TEST(ChartOptionsMenu, ViewAtHome) {
    EXPECT_TRUE(view_at_home(FrequencyRange::Full, false, 20.0001F, 48000.0F));
    EXPECT_FALSE(view_at_home(FrequencyRange::Full, false, 20.01F, 48000.0F));
    EXPECT_TRUE(view_at_home(FrequencyRange::Full, true, 20.0F, 96000.0F));
    EXPECT_TRUE(view_at_home(FrequencyRange::Low, true, 10.0F, 200.0F));
    EXPECT_FALSE(view_at_home(FrequencyRange::Low, true, 20.0F, 96000.0F));
}

} // namespace
} // namespace merovane::chart
