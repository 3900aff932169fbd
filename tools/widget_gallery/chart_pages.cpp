// Gallery page of the response chart: a demo Kestavo-8 output channel in
// the EQ, crossover and FIR editors, with phase off and on, all traces, the
// signal chain, a zoomed and panned view, the read-out under the pointer
// and the options pop-up open, at the usual and at a small size.
#include "gallery.h"
#include "gui/app/fonts.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_options_events.h"
#include "gui/widget/chart/chart_widget.h"
#include "gui/widget/chart/frequency_window.h"
#include "gui/widget/chart/options/chart_options_menu.h"
#include "gui_widget/overlay_button_widget.h"

#include <QTest>
#include <cmath>
#include <memory>
#include <variant>

// A namespace of its own, so that the using-directive below stays in this
// file when the sources are compiled together.
namespace chart_pages {
namespace {

using namespace merovane::chart;

constexpr dsp::SampleRate rate = dsp::SampleRate::Sr96;

struct DemoChart {
    ChartModel model;
    dsp::FftPlans plans;
    ChartRequest request;

    void refresh() { refresh_chart_traces(model, request, plans); }
};

std::vector<ChainStage> room_eq() {
    const std::vector<dsp::EqFilter> bands = {
        dsp::eq::Shelf{true, 1200, 40, 1, true},       // +4 dB below 120 Hz
        dsp::eq::Peak{true, 450, -60, 4000},           // a room mode at 45 Hz
        dsp::eq::Peak{true, 2100, -35, 2500},          // 210 Hz
        dsp::eq::Peak{true, 31000, 25, 1400},          // presence at 3.1 kHz
        dsp::eq::Peak{false, 80000, -30, 2000},        // switched off
        dsp::eq::ShelfQ{true, 100000, -20, 707, false} // -2 dB above 10 kHz
    };
    std::vector<ChainStage> out;
    for (const dsp::EqFilter& b : bands)
        out.push_back(eq_chain_stage(b, rate));
    return out;
}

std::optional<ChainStage> crossover_side(dsp::FilterPass pass, std::uint32_t tenths_hz) {
    dsp::Crossover c;
    c.shape = dsp::CrossoverShape::LinkwitzRiley;
    c.slope = 1;
    c.frequency = tenths_hz;
    return crossover_chain_stage(c, pass, rate, true);
}

// A 511-tap linear-phase shelf: 0.7 of the signal straight through plus 0.3
// low-passed at 2 kHz, so the highs sit 3 dB down (a gentle room-curve tilt).
dsp::FirTaps demo_fir() {
    constexpr std::size_t n = 511;
    auto taps = std::make_shared<std::vector<double>>(n);
    const double mid = (n - 1) / 2.0;
    const double cutoff = 2000.0 / 96000.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = (static_cast<double>(i) - mid) * 2.0 * cutoff;
        const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (n - 1));
        (*taps)[i] = 0.3 * 2.0 * cutoff * sinc * window + (i == n / 2 ? 0.7 : 0.0);
    }
    return taps;
}

OutputChain demo_output() {
    OutputChain output;
    output.inputs = {
        InputChain{
            {eq_chain_stage(dsp::eq::Peak{true, 600, -30, 2000}, rate)}, -2.0F, false, false, {}},
        InputChain{{}, -2.0F, false, false, {}}};
    output.eq = room_eq();
    output.high_pass = crossover_side(dsp::FilterPass::HighPass, 800);
    output.low_pass = crossover_side(dsp::FilterPass::LowPass, 25000);
    output.gain_db = -1.5F;
    output.fir = {demo_fir(), true};
    output.delay_seconds = 0.0012;
    output.source = source_both;
    return output;
}

ChainInput editor_input(EditorType editor, const OutputChain& output) {
    switch (editor) {
    case EditorType::Crossover:
        return CrossoverChainInput{output.high_pass, output.low_pass};
    case EditorType::Fir:
        return FirChainInput{output.fir};
    case EditorType::Eq:
        break;
    }
    return EqChainInput{output.eq, std::nullopt};
}

struct Setup {
    EditorType editor = EditorType::Eq;
    bool phase = false;
    bool all_traces = false;
    bool chain = false;
    std::optional<Bounds> view{};
};

std::shared_ptr<DemoChart> demo(const Setup& s) {
    auto d = std::make_shared<DemoChart>();
    const OutputChain output = demo_output();
    d->request.selection = {2, 0, {2, 0, 0}, s.editor, channel_output, false};
    d->request.input = editor_input(s.editor, output);
    d->request.options = default_chart_options(s.editor, s.chain);
    d->request.options.show_phase = s.phase;
    d->request.options.show_all_traces = s.all_traces;
    d->request.show_chain = s.chain;
    if (s.chain)
        d->request.chain = output;
    {
        auto state = d->model.store->state.borrow_mut();
        state->width = 600.0F;
        state->height = 300.0F;
    }
    d->refresh();
    if (s.view) {
        {
            auto state = d->model.store->state.borrow_mut();
            state->frequency_bounds = *s.view;
            build_axis_transform(*state);
            state->paths_stale = true;
        }
        d->model.store->clear_caches();
        d->refresh();
    }
    return d;
}

// The chart asked for something (its plot size, a view, an emphasis): the
// demo's trace refresh applies it, as the application's does.
struct ChartAsked {};
using Msg = std::variant<ChartOptionsEvent, ChartAsked>;

gallery::Sample chart_sample(std::string label, const Setup& setup, double width, double height,
                             std::function<void(QWidget&)> stage = {}) {
    auto d = demo(setup);
    gallery::Sample s;
    s.label = std::move(label);
    s.width = width;
    s.view = [d, height] {
        const std::shared_ptr<ChartStore>& store = d->model.store;
        ChartOptions options;
        EditorType editor = EditorType::Eq;
        bool rate_flag = false;
        Bounds view;
        {
            auto state = store->state.borrow();
            editor = state->editor_type;
            rate_flag = state->rate_flag();
            view = state->frequency_bounds;
        }
        options = d->request.options;
        options.show_chain = d->request.show_chain;
        auto control = chart_options_menu(options, editor, rate_flag, view.lo, view.hi);
        auto to_message =
            chart_options_event_to_message<Msg>(store, options, [](const ChartOptions& o) {
                return Msg(ChartOptionsEvent::options_changed(o));
            });
        auto chart = chart_view<Msg>(store, control, to_message, Msg(ChartAsked{}))
                         .height(ui::Length::fixed(height));
        // Keyed as a child: the gallery stages the widget it finds by the key.
        return ui::Elements<Msg>::column({chart.key("sample")}).node();
    };
    s.on_message = [d](const std::any& m) {
        const auto* msg = std::any_cast<Msg>(&m);
        if (!msg)
            return;
        if (const auto* e = std::get_if<ChartOptionsEvent>(msg)) {
            d->request.show_chain = e->options.show_chain;
            d->request.options = e->options;
        }
        d->refresh();
    };
    s.stage = std::move(stage);
    return s;
}

ChartWidget* chart_in(QWidget& sample) {
    return dynamic_cast<ChartWidget*>(&sample);
}

// Moves the pointer over the plot at a fraction of its width and height.
void hover_plot(QWidget& w, double fx, double fy) {
    ChartWidget* chart = chart_in(w);
    if (!chart)
        return;
    const LayoutRect& plot = chart->core().chart_layout_now().plot_area;
    QTest::mouseMove(chart, QPoint(static_cast<int>(plot.x + plot.width * fx),
                                   static_cast<int>(plot.y + plot.height * fy)));
}

void open_options(QWidget& w) {
    ChartWidget* chart = chart_in(w);
    if (!chart)
        return;
    for (QWidget* gear : chart->nested_host()->findChildren<QWidget*>())
        if (dynamic_cast<gui_widget::OverlayButtonWidget*>(gear)) {
            QTest::mouseClick(gear, Qt::LeftButton, {}, gear->rect().center());
            return;
        }
}

std::vector<gallery::Sample> chart_samples(gallery::PageEnv&) {
    static const int registered = merovane::app::register_fonts();
    (void)registered;
    constexpr double w = 720;
    constexpr double h = 400;
    const Bounds zoomed{60.0F, 900.0F, 0};
    std::vector<gallery::Sample> out;
    out.push_back(chart_sample("EQ, phase off", {.editor = EditorType::Eq}, w, h));
    out.push_back(chart_sample("EQ, phase on", {.editor = EditorType::Eq, .phase = true}, w, h));
    out.push_back(
        chart_sample("EQ, all traces", {.editor = EditorType::Eq, .all_traces = true}, w, h));
    out.push_back(chart_sample(
        "EQ, all traces and chain",
        {.editor = EditorType::Eq, .phase = true, .all_traces = true, .chain = true}, w, h));
    out.push_back(chart_sample("Crossover, chain",
                               {.editor = EditorType::Crossover, .all_traces = true, .chain = true},
                               w, h));
    out.push_back(chart_sample("FIR, phase", {.editor = EditorType::Fir, .phase = true}, w, h));
    out.push_back(chart_sample(
        "EQ, zoomed and panned",
        {.editor = EditorType::Eq, .phase = true, .all_traces = true, .view = zoomed}, w, h));
    out.push_back(
        chart_sample("Options pop-up open",
                     {.editor = EditorType::Eq, .phase = true, .all_traces = true, .chain = true},
                     w, h, open_options));
    out.push_back(chart_sample(
        "Small, phase, all traces and chain",
        {.editor = EditorType::Eq, .phase = true, .all_traces = true, .chain = true}, 420, 220));
    // Last: there is one pointer, and later stages would move it away.
    out.push_back(chart_sample("EQ, read-out under the pointer",
                               {.editor = EditorType::Eq, .phase = true, .all_traces = true}, w, h,
                               [](QWidget& x) { hover_plot(x, 0.37, 0.42); }));
    return out;
}

// The smallest useful size with the read-out, on a page of its own so its
// pointer is the only one.
std::vector<gallery::Sample> small_chart_samples(gallery::PageEnv&) {
    static const int registered = merovane::app::register_fonts();
    (void)registered;
    std::vector<gallery::Sample> out;
    out.push_back(chart_sample(
        "Minimum height, read-out",
        {.editor = EditorType::Crossover, .phase = true, .all_traces = true, .chain = true}, 380,
        211, [](QWidget& x) { hover_plot(x, 0.55, 0.35); }));
    return out;
}

const gallery::Registration chart_page{{"Response chart", 60, chart_samples}};
const gallery::Registration small_chart_page{{"Response chart, small", 61, small_chart_samples}};

} // namespace
} // namespace chart_pages
