// The chart's layer drawings: the trace layer drawn column by column has
// the pixels of one painter over the whole layer, for wide, narrow and
// emphasised curves with their dashed phase and peak markers, and the
// widget's layer is that drawing at every zoom; the layer images
// are kept and cleared between redraws, and a repaint with nothing changed
// draws nothing again.
#include "dsp/eq_filter.h"
#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_painter.h"
#include "gui/widget/chart/serial_fill.h"
#include "gui/widget/chart/trace_path_upkeep.h"
#include "pixel_difference.h"
#include "ui/qt_pixels.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace merovane::chart {
namespace {

// Twelve alternating EQ peaks from 30 Hz up with their phase, every trace
// shown, on a chart of the given size.
struct PaintedPeaks {
    ChartModel model;
    dsp::FftPlans plans;
    ChartLayout layout;
    ChartPaintCache cache;
    QImage target;

    PaintedPeaks(float width, float height, std::int16_t boost = 60)
        : layout(chart_layout(width, height, {}, true, 200.0F, 30.0F)),
          target(static_cast<int>(width), static_cast<int>(height),
                 QImage::Format_ARGB32_Premultiplied) {
        std::vector<ChainStage> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back(eq_chain_stage(
                dsp::eq::Peak{true, static_cast<std::uint32_t>(300.0 * std::pow(1.8, i)),
                              static_cast<std::int16_t>(i % 2 == 0 ? boost : -45), 1800},
                dsp::SampleRate::Sr96));
        ChartRequest request;
        request.selection = {2, 0, {2, 0, 0}, EditorType::Eq, channel_output, false};
        request.input = EqChainInput{rows, std::nullopt};
        request.options = default_chart_options(EditorType::Eq, false);
        request.options.show_phase = true;
        request.options.show_all_traces = true;
        {
            auto s = model.store->state.borrow_mut();
            apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
        }
        refresh_chart_traces(model, request, plans);
        // The plot size the widget lays out, as the update applies it.
        auto s = model.store->state.borrow_mut();
        apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
        target.fill(Qt::black);
    }

    void paint(double scale = 1.0) {
        target.fill(Qt::black);
        QPainter p(&target);
        keep_trace_paths(*model.store); // as the trace refresh leaves them
        paint_chart(p, *model.store, cache, layout, {1, 1, 1, 1}, ui::Scale(scale));
    }
};

QImage one_painter_layer(const ChartState& state, QSize pixels, double scale) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    ui::zoom_painter(p, ui::Scale(scale));
    paint_trace_layer(p, state);
    return image;
}

QImage column_layer(const ChartState& state, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    paint_trace_layer_in_columns(image, state);
    return image;
}

using testing::differing_pixels;

TEST(TraceLayerColumns, SamePixelsAsOnePainterOverTheLayer) {
    struct Case {
        const char* name;
        float width;
        float height;
        double scale;
        std::int64_t highlight;
        std::int16_t boost; // 0.1 dB; above the magnitude range puts up peak markers
    };
    const Case cases[] = {
        {"Wide", 1600.0F, 900.0F, 1.0, highlight_none, 60},
        {"TotalEmphasised", 1000.0F, 600.0F, 1.0, highlight_total, 60},
        {"ItemEmphasisedAndMarkers", 900.0F, 500.0F, 1.0, highlight_item, 300},
        {"NotAWholeNumberOfColumns", 701.0F, 420.0F, 1.0, highlight_item, 60},
        // Narrower than one column: the plot is a single, partial column.
        {"NarrowerThanAColumn", 180.0F, 300.0F, 1.0, highlight_none, 60},
        // Other zooms draw with one painter.
        {"ZoomedUp", 900.0F, 500.0F, 1.55, highlight_item, 300},
        {"ZoomedDown", 900.0F, 500.0F, 0.75, highlight_none, 60},
    };
    for (const Case& c : cases) {
        PaintedPeaks chart(c.width, c.height, c.boost);
        {
            auto s = chart.model.store->state.borrow_mut();
            s->highlight_kind = c.highlight;
            s->highlight_index = 3;
        }
        chart.paint(c.scale);
        const auto state = chart.model.store->state.borrow();
        const QSize pixels(static_cast<int>(std::ceil(state->width * c.scale)),
                           static_cast<int>(std::ceil(state->height * c.scale)));
        const QImage reference = one_painter_layer(*state, pixels, c.scale);
        if (c.scale == 1.0) {
            const QImage columns = column_layer(*state, pixels);
            ASSERT_EQ(columns.size(), reference.size()) << c.name;
            EXPECT_EQ(differing_pixels(columns, reference), 0) << c.name;
        }
        // Not empty: the curves were drawn at all.
        ChartState blank = *state;
        blank.show_all_traces = false;
        blank.total_path = TracePath{};
        blank.highlight_kind = highlight_none;
        EXPECT_GT(differing_pixels(reference, one_painter_layer(blank, pixels, c.scale)), 1000)
            << c.name;
        // What the widget shows is this drawing.
        ASSERT_EQ(chart.cache.traces.size(), reference.size()) << c.name;
        EXPECT_EQ(differing_pixels(chart.cache.traces, reference), 0) << c.name;
    }
}

// A chart of EQ peaks without gain: the total lies flat on 0 dB. Painted
// at `scale` onto a target of the chart's size in screen pixels.
struct FlatTotal {
    ChartModel model;
    dsp::FftPlans plans;
    ChartLayout layout;
    ChartPaintCache cache;

    FlatTotal(float width, float height)
        : layout(chart_layout(width, height, {}, false, 200.0F, 30.0F)) {
        std::vector<ChainStage> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back(eq_chain_stage(
                dsp::eq::Peak{true, static_cast<std::uint32_t>(1000.0 * std::pow(3.0, i)), 0, 1800},
                dsp::SampleRate::Sr96));
        ChartRequest request;
        request.selection = {2, 0, {2, 0, 0}, EditorType::Eq, channel_output, false};
        request.input = EqChainInput{rows, std::nullopt};
        request.options = default_chart_options(EditorType::Eq, false);
        request.options.show_phase = false;
        request.options.show_all_traces = false;
        {
            auto s = model.store->state.borrow_mut();
            apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
        }
        refresh_chart_traces(model, request, plans);
        auto s = model.store->state.borrow_mut();
        apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
    }

    QImage paint(double scale, bool with_total) {
        {
            auto s = model.store->state.borrow_mut();
            if (!with_total)
                s->total_path = TracePath{};
        }
        model.store->clear_caches();
        cache = ChartPaintCache{};
        QImage target(static_cast<int>(std::ceil(layout.width * scale)),
                      static_cast<int>(std::ceil(layout.height * scale)),
                      QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter p(&target);
        ui::zoom_painter(p, ui::Scale(scale));
        keep_trace_paths(*model.store); // as the trace refresh leaves them
        paint_chart(p, *model.store, cache, layout, {1, 1, 1, 1}, ui::Scale(scale));
        return target;
    }

    // The height of 0 dB in the chart, where the total's line is drawn.
    float zero_db() const {
        const auto state = model.store->state.borrow();
        return layout.plot_area.y +
               state->transform.magnitude_to_screen(state->frequency_bounds.lo, 0.0F).y;
    }

    // The 0 dB gridline's height in the chart, as the axes lay it out at
    // this zoom: on the centre of the screen pixel that 0 dB falls in.
    float zero_db_line(double scale) const {
        const float wanted = zero_db();
        const auto state = model.store->state.borrow();
        const Canvas axes =
            axes_layer(*state, layout, pixel_centres(ui::Scale(scale)), {1, 1, 1, 1});
        float best = wanted;
        float nearest = 1e9F;
        for (const CanvasLine& l : axes.all<CanvasLine>())
            if (l.from.y == l.to.y && l.to.x - l.from.x > layout.plot_area.width / 2 &&
                std::fabs(l.from.y - wanted) < nearest) {
                nearest = std::fabs(l.from.y - wanted);
                best = l.from.y;
            }
        return best;
    }
};

// The mean row of the pixels that differ between two pictures in column x.
std::optional<double> differing_rows_mean(const QImage& a, const QImage& b, int x) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        if (a.pixel(x, y) != b.pixel(x, y)) {
            sum += y;
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    return sum / n;
}

TEST(ChartPaint, FlatTotalLiesOnItsZeroDecibelGridlineAtEveryZoom) {
    for (const double scale : {0.5, 0.75, 0.9, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        FlatTotal chart(900.0F, 500.0F);
        const QImage whole = chart.paint(scale, true);
        const QImage axes = chart.paint(scale, false);
        // Screen pixel rows, their centres at half pixels. The total is
        // drawn at 0 dB itself; the gridline on the centre of the pixel row
        // that holds it, at most half a row away.
        const double zero = chart.zero_db() * scale - 0.5;
        const double line = chart.zero_db_line(scale) * scale - 0.5;
        ASSERT_LE(std::fabs(line - zero), 0.5);
        for (const double across : {0.3, 0.5, 0.7}) {
            const int x = static_cast<int>(
                (chart.layout.plot_area.x + chart.layout.plot_area.width * across) * scale);
            const auto total = differing_rows_mean(axes, whole, x);
            ASSERT_TRUE(total.has_value()) << "the total is drawn at all";
            EXPECT_NEAR(*total, zero, 1.0) << "column " << x;
            // The gridline itself is painted there: its row stands out from
            // the plot's background a little above it.
            const int row = static_cast<int>(std::lround(line));
            const int clear = static_cast<int>(std::lround(line - 6.0 * scale));
            bool painted = false;
            for (int y = row - 1; y <= row + 1; ++y)
                painted = painted || axes.pixel(x, y) != axes.pixel(x, clear);
            EXPECT_TRUE(painted) << "column " << x;
        }
    }
}

TEST(ChartPaintCache, LayerImagesAreKeptAndClearedBetweenRedraws) {
    PaintedPeaks chart(800.0F, 450.0F);
    chart.paint();
    const uchar* axes = chart.cache.axes.constBits();
    const uchar* traces = chart.cache.traces.constBits();
    // The same drawing again reuses the memory; nothing of the first stays.
    chart.model.store->state.borrow_mut()->paths_stale = true;
    chart.model.store->clear_caches();
    {
        auto s = chart.model.store->state.borrow_mut();
        s->traces.clear();
        s->trace_paths.clear();
        s->show_all_traces = false;
        // Without the phase axis: new axes too.
        s->show_phase = false;
    }
    chart.paint();
    EXPECT_EQ(chart.cache.trace_draws, 2U);
    EXPECT_EQ(chart.cache.axes_draws, 2U);
    EXPECT_EQ(chart.cache.axes.constBits(), axes);
    EXPECT_EQ(chart.cache.traces.constBits(), traces);
    const auto state = chart.model.store->state.borrow();
    EXPECT_EQ(differing_pixels(chart.cache.traces,
                               one_painter_layer(*state, chart.cache.traces.size(), 1.0)),
              0);
}

TEST(ChartPaintCache, RepaintWithNothingChangedDrawsNoLayer) {
    PaintedPeaks chart(800.0F, 450.0F);
    chart.paint();
    const QImage first = chart.target.copy();
    chart.paint();
    chart.paint();
    EXPECT_EQ(chart.cache.axes_draws, 1U);
    EXPECT_EQ(chart.cache.trace_draws, 1U);
    EXPECT_EQ(chart.target, first);
    // A new zoom is a new drawing.
    chart.paint(1.5);
    EXPECT_EQ(chart.cache.axes_draws, 2U);
    EXPECT_EQ(chart.cache.trace_draws, 2U);
}

// New curves leave the axes as they were: their image is kept, and what
// is shown is what a fresh cache draws. A zoom step draws new axes.
TEST(ChartPaintCache, AxesAreDrawnAgainOnlyWhenTheyChange) {
    PaintedPeaks chart(800.0F, 450.0F);
    chart.paint();
    {
        auto s = chart.model.store->state.borrow_mut();
        s->highlight_kind = highlight_total;
        s->paths_stale = true;
    }
    chart.model.store->clear_caches();
    chart.paint();
    EXPECT_EQ(chart.cache.axes_draws, 1U);
    EXPECT_EQ(chart.cache.trace_draws, 2U);
    const QImage shown = chart.target.copy();
    chart.cache = ChartPaintCache{};
    chart.paint();
    EXPECT_EQ(chart.target, shown);

    const LayoutRect& a = chart.layout.plot_area;
    const ChartReaction zoom = chart_update(
        *chart.model.store, chart.layout,
        {ChartEventKind::Wheel, PlotPoint{a.x + 200.0F, a.y + 100.0F}, 1.0, true, {}}, false);
    ASSERT_TRUE(zoom.view_changed);
    (void)apply_chart_requests(*chart.model.store); // the update that follows
    chart.paint();
    EXPECT_EQ(chart.cache.axes_draws, 2U);
}

TEST(SerialFills, PaintRunsOnceAndItsFailureReachesTheCaller) {
    int runs = 0;
    paint_with_serial_fills([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(paint_with_serial_fills([] { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
}

// With every pool thread taken the paint runs here rather than waiting on
// the pool.
TEST(SerialFills, BusyPoolPaintsOnTheCallingThread) {
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore started;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(threads);
    const QThread* ran_on = nullptr;
    paint_with_serial_fills([&] { ran_on = QThread::currentThread(); });
    release.release(threads);
    pool->waitForDone();
    EXPECT_EQ(ran_on, QThread::currentThread());
    // A free pool takes it.
    paint_with_serial_fills([&] { ran_on = QThread::currentThread(); });
    EXPECT_NE(ran_on, QThread::currentThread());
}

// Side by side: every paint runs once, on the pool where a thread is free,
// and a failure reaches the caller after all have ended.
TEST(SerialFills, SideBySidePaintsRunOnceEachAndPassFailuresOn) {
    std::vector<int> runs(6, 0);
    std::vector<const QThread*> threads(6, nullptr);
    std::vector<std::function<void()>> paints;
    for (std::size_t i = 0; i < runs.size(); ++i)
        paints.emplace_back([&, i] {
            ++runs[i];
            threads[i] = QThread::currentThread();
        });
    paint_side_by_side(paints);
    EXPECT_EQ(runs, std::vector<int>(6, 1));
    EXPECT_NE(threads.front(), QThread::currentThread());
    EXPECT_EQ(threads.back(), QThread::currentThread());

    int after = 0;
    std::vector<std::function<void()>> failing{[] { throw std::runtime_error("no memory"); },
                                               [&] { ++after; }, [&] { ++after; }};
    EXPECT_THROW(paint_side_by_side(failing), std::runtime_error);
    EXPECT_EQ(after, 2);
    paint_side_by_side({});
}

// The twelve curves built on the pool equal those built one after the
// other, whether the pool is free or every thread of it is taken (then all
// are built here rather than waiting).
TEST(SerialFills, PathsBuiltOnThePoolEqualSerialOnes) {
    PaintedPeaks chart(1600.0F, 900.0F);
    ChartState serial = *chart.model.store->state.borrow();
    ASSERT_EQ(serial.traces.size(), 12U);
    rebuild_trace_paths(serial);
    const auto on_pool = [&] {
        ChartState state = *chart.model.store->state.borrow();
        rebuild_trace_paths(state, paint_side_by_side);
        EXPECT_EQ(state.trace_paths, serial.trace_paths);
        EXPECT_EQ(state.total_path, serial.total_path);
    };
    on_pool();

    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore started;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(threads);
    on_pool();
    release.release(threads);
    pool->waitForDone();
}

} // namespace
} // namespace merovane::chart
