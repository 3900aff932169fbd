// The cost of one keystroke into a text input holding 200 clusters and of
// one wheel step on a spin box, end to end: the Qt event reaches the core,
// the published message updates the state, the view is built and
// reconciled, and the widget is painted.
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "ui/press_broadcast.h"
#include "ui/qt_services.h"
#include "ui/reconciler.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <string>

namespace {

struct Edited {
    std::string text;
};
struct Stepped {
    gui_widget::SpinBoxChange change;
};

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_widget_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct Scene {
    ui::QtClock clock;
    ui::QtTextMeasurer text;
    ui::PressBroadcast presses;
    std::vector<std::any> sent;
    QWidget host;
    std::unique_ptr<ui::Reconciler> r;
    QImage canvas{600, 60, QImage::Format_ARGB32_Premultiplied};

    Scene() {
        ui::ReconcilerEnv env;
        env.clock = &clock;
        env.text = &text;
        env.presses = &presses;
        env.sink = [this](std::any m) { sent.push_back(std::move(m)); };
        r = std::make_unique<ui::Reconciler>(&host, env);
        host.resize(600, 60);
    }
    ~Scene() { host.hide(); }
    void paint(QWidget* w) {
        QPainter p(&canvas);
        w->render(&p);
    }
};

// A 200-cluster text (letters, digits, spaces, an accented letter).
std::string long_text() {
    std::string t;
    while (t.size() < 190)
        t += "Mix 12.5 e\u0301 ";
    gui_widget::Value v(t);
    return v.select(0, 200).to_string();
}

void BM_TypeOneCharacterInto200Clusters(benchmark::State& state) {
    app();
    Scene s;
    std::string model = long_text();
    auto view = [&] {
        gui_widget::TextInput t("Name", gui_widget::Value(model));
        t.on_input = ui::handler<Edited, std::string>([](std::string x) { return Edited{x}; });
        return gui_widget::text_input<Edited>(std::move(t)).key("name").node();
    };
    s.r->reconcile(view(), ui::Scale(1));
    s.host.show();
    QWidget* w = s.r->widget_for_key("name");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(590, 10), w->mapToGlobal(QPointF(590, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    const std::string base = model;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(w, &key);                  // handle
        model = std::any_cast<Edited>(s.sent.back()).text; // update
        s.r->reconcile(view(), ui::Scale(1));              // view and reconcile
        s.paint(w);                                        // paint
        state.PauseTiming();
        s.sent.clear();
        model = base; // keep 200 clusters
        s.r->reconcile(view(), ui::Scale(1));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeOneCharacterInto200Clusters)->Unit(benchmark::kMicrosecond);

void BM_WheelStepOnASpinBox(benchmark::State& state) {
    app();
    Scene s;
    auto model = *gui_widget::SpinBoxValue::make(gui_widget::FractionDigits::One, 0, -1200, 300, 1);
    auto view = [&] {
        return gui_widget::spin_box<Stepped>(
                   gui_widget::ManagedSpinBox(
                       model, ui::handler<Stepped, gui_widget::SpinBoxChange>(
                                  [](gui_widget::SpinBoxChange c) { return Stepped{c}; })))
            .key("gain")
            .node();
    };
    s.r->reconcile(view(), ui::Scale(1));
    s.host.show();
    QWidget* w = s.r->widget_for_key("gain");
    const QPointF at(20, 10);
    // A wheel steps only a spin box the user has chosen (else it scrolls the
    // page): click it first, as a user does.
    s.host.activateWindow();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &click);
    }
    s.sent.clear();
    int direction = 1;
    for (auto _ : state) {
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel); // handle
        if (s.sent.empty()) {
            state.SkipWithError("the wheel did not step the spin box");
            break;
        }
        model.apply(std::any_cast<Stepped>(s.sent.back()).change); // update
        s.r->reconcile(view(), ui::Scale(1));                      // view and reconcile
        s.paint(w);                                                // paint
        s.sent.clear();
        if (model.value() >= 300 || model.value() <= -1200)
            direction = -direction;
    }
}
BENCHMARK(BM_WheelStepOnASpinBox)->Unit(benchmark::kMicrosecond);

} // namespace
