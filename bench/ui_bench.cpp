// View plus reconcile of a 2,001-element tree in which one leaf changed
// since the last frame: the cost of every keystroke and telemetry update,
// without and with Qt's layout and paint of the shown window.
#include "ui/animation.h"
#include "ui/core_widget.h"
#include "ui/element.h"
#include "ui/frame_clock.h"
#include "ui/testing/event_counter.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>
#include <variant>

namespace {

struct Set {
    int row;
    double value;
};
using Msg = std::variant<Set>;
using E = ui::Elements<Msg>;

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// "prefix" followed by n. Appended rather than prefixed: g++ 12 warns
// falsely (-Wrestrict) on a literal inserted before a temporary string.
std::string numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// 200 rows of a container and nine leaves, plus the column: 2,001 elements.
ui::Element<Msg> view(int changed_row, int frame) {
    auto col = E::column().spacing(2);
    for (int r = 0; r < 200; ++r) {
        const std::string level = r == changed_row ? std::to_string(frame) : "0";
        col.push(E::row({
                            E::text(numbered("Output ", r + 1)),
                            E::text(level + " dB"),
                            E::slider(-255, 0, -10, 1).on_change([r](double v) {
                                return Msg(Set{r, v});
                            }),
                            E::checkbox("Mute", false).on_toggle([r](bool) {
                                return Msg(Set{r, 0});
                            }),
                            E::button("Edit").on_press(Set{r, 1}),
                            E::text_input("Name", "Channel").on_input([r](std::string) {
                                return Msg(Set{r, 2});
                            }),
                            E::space(ui::Length::fixed(4)),
                            E::text("ok"),
                            E::text("Delay 0.00 ms"),
                        })
                     .spacing(4)
                     .key(numbered("row", r)));
    }
    return col;
}

void BM_ViewAndReconcileOneChangedLeaf(benchmark::State& state) {
    app();
    ui::testing::Mount mount(ui::ScreenSize{1200, 800});
    mount.show(view(0, 0));
    int frame = 1;
    for (auto _ : state) {
        auto root = view(137, frame++);
        mount.realise(root);
        benchmark::DoNotOptimize(mount.stats().patched);
    }
    if (mount.stats().patched != 1 || mount.stats().created != 0)
        state.SkipWithError("more than the one changed leaf was touched");
    state.counters["elements"] = 2001;
}
BENCHMARK(BM_ViewAndReconcileOneChangedLeaf)->Unit(benchmark::kMicrosecond);

// The same change on a shown window, with what Qt does before the frame is
// on screen: the layout pass and the paint of what changed.
void BM_ViewReconcileLayoutAndPaintOneChangedLeaf(benchmark::State& state) {
    app();
    ui::testing::Mount mount(ui::ScreenSize{1200, 800});
    mount.show(view(0, 0));
    ui::testing::EventCounter counter;
    int frame = 1;
    for (auto _ : state) {
        auto root = view(137, frame++);
        mount.realise(root);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        benchmark::DoNotOptimize(mount.stats().patched);
    }
    if (counter.total_paints() == 0)
        state.SkipWithError("nothing was painted");
    state.counters["paints_per_frame"] =
        static_cast<double>(counter.total_paints()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ViewReconcileLayoutAndPaintOneChangedLeaf)->Unit(benchmark::kMicrosecond);

void BM_ViewOnly(benchmark::State& state) {
    int frame = 1;
    for (auto _ : state) {
        auto root = view(137, frame++);
        benchmark::DoNotOptimize(root.node());
    }
}
BENCHMARK(BM_ViewOnly)->Unit(benchmark::kMicrosecond);

// A dialog opens and closes over the 2,000-element screen: the screen is
// kept (nothing under the dialog is made again), only the dialog is built.
void BM_DialogOverTheScreen(benchmark::State& state) {
    app();
    ui::testing::Mount mount(ui::ScreenSize{1200, 800});
    auto screen = [](bool open) {
        std::optional<ui::Element<Msg>> dialog;
        if (open)
            dialog = E::column({E::text("Discard the changes?"),
                                E::row({E::button("Discard").on_press(Set{0, 0}),
                                        E::button("Cancel").on_press(Set{0, 1})})
                                    .spacing(8)})
                         .padding(ui::Padding::all(16));
        return E::modal(view(0, 0), dialog);
    };
    mount.show(screen(false));
    bool open = false;
    std::size_t made = 0;
    for (auto _ : state) {
        open = !open;
        mount.realise(screen(open));
        made = std::max(made, mount.stats().created);
        if (mount.stats().destroyed > (open ? 0u : 5u))
            state.SkipWithError("the screen under the dialog was rebuilt");
    }
    if (made != 5)
        state.SkipWithError("more than the dialog was made");
    state.counters["elements"] = 2002;
}
BENCHMARK(BM_DialogOverTheScreen)->Unit(benchmark::kMicrosecond);

// One frame of the shared clock with 16 animated cores (meters falling):
// each gets its Frame event, moves and asks for the next frame.
struct MeterRecord {
    float level = 0;
    friend bool operator==(const MeterRecord&, const MeterRecord&) = default;
};
struct MeterCore {
    using Record = MeterRecord;
    ui::Animated bar{1.0F};
    bool started = false;
    void update(const ui::WidgetEvent& e, const Record&, ui::Shell& shell) {
        if (const auto* f = std::get_if<ui::event::Frame>(&e)) {
            if (!started || bar.completed(f->now)) {
                bar.set(1.0F);
                bar.go_to(0.0F, f->now, std::chrono::seconds(4));
                started = true;
            }
            shell.request_frame();
        }
    }
    void draw(QPainter& p, const Record&, const ui::DrawState& d) {
        p.fillRect(QRectF(0, 0, d.size.width * bar.value(d.now), d.size.height), Qt::green);
    }
    ui::SizeHint size_hint(const Record&) const { return {{100, 8}}; }
};

void BM_FrameTickWith16AnimatedCores(benchmark::State& state) {
    app();
    ui::testing::Mount mount(ui::ScreenSize{400, 400});
    ui::testing::FakeServices& fakes = mount.fakes();
    ui::FrameClock& frames = mount.core().frames();
    auto col = E::column();
    for (int i = 0; i < 16; ++i)
        col.push(ui::widget<MeterCore, Msg>(MeterRecord{}).key(numbered("m", i)));
    mount.show(col);
    for (const auto& e : mount.reconciler().elements())
        if (auto* w = dynamic_cast<ui::CoreWidgetBase*>(e.widget))
            w->deliver(ui::event::Frame{fakes.clock->now()});
    const std::uint64_t before = frames.frames();
    for (auto _ : state) {
        fakes.clock->advance(ui::FrameClock::period);
        // The repaints the frame asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    if (frames.frames() - before != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("one frame per tick expected");
    state.counters["cores"] = 16;
}
BENCHMARK(BM_FrameTickWith16AnimatedCores)->Unit(benchmark::kMicrosecond);

} // namespace
