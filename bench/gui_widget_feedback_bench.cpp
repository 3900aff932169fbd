// One animation frame of a window with sixteen peak meters and three toasts:
// the shared frame clock's tick (every meter and card handles its frame),
// the view with new levels, the reconcile, and painting the window.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/overlay_host.h"
#include "ui/qt_services.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace std::chrono_literals;
using namespace gui_widget;

struct NoMessage {};
using E = ui::Elements<NoMessage>;

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_widget_feedback_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

ui::Element<NoMessage> view(int frame) {
    auto col = E::column().spacing(4);
    for (int i = 0; i < 16; ++i) {
        PeakMeterRecord m;
        // Telemetry-like levels: some rise, some fall each frame.
        m.level = static_cast<float>(-60.0 + 60.0 * std::fabs(std::sin(frame * 0.05 + i)));
        m.hot = i >= 8 && m.level > -3;
        col.push(placed_widget<PeakMeterCore, NoMessage>(m).key("meter" + std::to_string(i)));
    }
    ToastLayerRecord toasts;
    for (std::uint8_t n = 1; n <= 3; ++n) {
        ToastId id{};
        id[0] = n;
        toasts.cards.push_back(toast_entry(id, "Toast number " + std::to_string(n),
                                           std::chrono::seconds(3600), nullptr));
    }
    col.push(placed_widget<ToastLayerCore, NoMessage>(toasts).key("toasts"));
    return col;
}

void BM_AnimationFrame(benchmark::State& state) {
    app();
    ui::testing::MountOptions options;
    options.size = {800, 600};
    options.text = std::make_shared<ui::QtTextMeasurer>();
    ui::testing::Mount mount(options);
    ui::testing::ManualClock& clock = *mount.fakes().clock;
    QWidget& window = mount.window();
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    mount.show(view(frame));
    clock.advance(16ms);
    if (mount.core().overlays(mount.id())->size() != 1) {
        state.SkipWithError("the toast layer did not open");
        return;
    }
    for (auto _ : state) {
        ++frame;
        clock.advance(16ms); // the frame clock's tick: meters and cards take their frames
        mount.realise(view(frame));
        QPainter painter(&image);
        window.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond);

} // namespace
