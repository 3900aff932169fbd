// View plus reconcile of a 2,001-element tree in which one leaf changed
// since the last frame: the cost of every keystroke and telemetry update,
// without and with Qt's layout and paint of the shown window.
#include "ui/element.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/fakes.h"

#include <QApplication>
#include <QEvent>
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
    static QApplication instance(argc, argv);
    return instance;
}

// 200 rows of a container and nine leaves, plus the column: 2,001 elements.
ui::Element<Msg> view(int changed_row, int frame) {
    auto col = E::column().spacing(2);
    for (int r = 0; r < 200; ++r) {
        const std::string level = r == changed_row ? std::to_string(frame) : "0";
        col.push(E::row({
                            E::text("Output " + std::to_string(r + 1)),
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
                     .key("row" + std::to_string(r)));
    }
    return col;
}

void BM_ViewAndReconcileOneChangedLeaf(benchmark::State& state) {
    app();
    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    ui::ReconcilerEnv env;
    env.clock = fakes.clock.get();
    env.text = fakes.text.get();
    env.presses = &presses;
    env.sink = [](std::any) {};
    QWidget host;
    host.resize(1200, 800);
    ui::Reconciler reconciler(&host, env);
    reconciler.reconcile(view(0, 0).node(), ui::Scale(1.0));
    int frame = 1;
    for (auto _ : state) {
        auto root = view(137, frame++);
        reconciler.reconcile(root.node(), ui::Scale(1.0));
        benchmark::DoNotOptimize(reconciler.stats().patched);
    }
    if (reconciler.stats().patched != 1 || reconciler.stats().created != 0)
        state.SkipWithError("more than the one changed leaf was touched");
    state.counters["elements"] = 2001;
}
BENCHMARK(BM_ViewAndReconcileOneChangedLeaf)->Unit(benchmark::kMicrosecond);

// Counts the paint events its widgets receive.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The same change on a shown window, with what Qt does before the frame is
// on screen: the layout pass and the paint of what changed.
void BM_ViewReconcileLayoutAndPaintOneChangedLeaf(benchmark::State& state) {
    app();
    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    ui::ReconcilerEnv env;
    env.clock = fakes.clock.get();
    env.text = fakes.text.get();
    env.presses = &presses;
    env.sink = [](std::any) {};
    QWidget host;
    host.resize(1200, 800);
    ui::Reconciler reconciler(&host, env);
    reconciler.reconcile(view(0, 0).node(), ui::Scale(1.0));
    host.show();
    QApplication::processEvents();
    PaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    int frame = 1;
    for (auto _ : state) {
        auto root = view(137, frame++);
        reconciler.reconcile(root.node(), ui::Scale(1.0));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        benchmark::DoNotOptimize(reconciler.stats().patched);
    }
    QApplication::instance()->removeEventFilter(&counter);
    if (counter.paints == 0)
        state.SkipWithError("nothing was painted");
    state.counters["paints_per_frame"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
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

} // namespace
