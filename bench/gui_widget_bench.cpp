// The cost of one keystroke into a text input holding 200 clusters and of
// one wheel step on a spin box, end to end on a window of the runtime: the
// user's event reaches the core, the published message updates the state,
// the view is built and reconciled, and the window is painted.
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "ui/qt_services.h"
#include "ui/testing/mount.h"

#include <QApplication>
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

// A window of the runtime measuring with the real fonts.
ui::testing::MountOptions window_options() {
    ui::testing::MountOptions options;
    options.size = {600, 60};
    options.text = std::make_shared<ui::QtTextMeasurer>();
    return options;
}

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
    ui::testing::Mount mount(window_options());
    const std::string base = long_text();
    // The application's field: the text last typed.
    const auto view = [&base](const std::vector<Edited>& sent) {
        gui_widget::TextInput t("Name", gui_widget::Value(sent.empty() ? base : sent.back().text));
        t.on_input = ui::handler<Edited, std::string>([](std::string x) { return Edited{x}; });
        return gui_widget::text_input<Edited>(std::move(t)).key("name");
    };
    mount.show_following<Edited>(view);
    const auto field = mount.user().find(ui::testing::key("name"));
    if (!field) {
        state.SkipWithError("the field is not shown");
        return;
    }
    // The caret at the end.
    mount.user().click_at(mount.id(), field->at(field->rect.width() - 10, 10));
    for (auto _ : state) {
        // The key reaches the field, the message updates the text, the view
        // is built and reconciled, and the window painted.
        mount.user().type("x");
        state.PauseTiming();
        if (mount.sent<Edited>().size() != 1) {
            state.SkipWithError("the key did not edit the field");
            break;
        }
        mount.clear_sent();
        mount.show_following<Edited>(view); // keep 200 clusters
        mount.user().key(Qt::Key_End);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeOneCharacterInto200Clusters)->Unit(benchmark::kMicrosecond);

void BM_WheelStepOnASpinBox(benchmark::State& state) {
    app();
    ui::testing::Mount mount(window_options());
    auto model = *gui_widget::SpinBoxValue::make(gui_widget::FractionDigits::One, 0, -1200, 300, 1);
    std::size_t applied = 0;
    // The application's box: each new step applied once, so a view costs
    // the same however many steps came before.
    mount.show_following<Stepped>([&model, &applied](const std::vector<Stepped>& sent) {
        for (; applied < sent.size(); ++applied)
            model.apply(sent[applied].change);
        return gui_widget::spin_box<Stepped>(
                   gui_widget::ManagedSpinBox(
                       model, ui::handler<Stepped, gui_widget::SpinBoxChange>(
                                  [](gui_widget::SpinBoxChange c) { return Stepped{c}; })))
            .key("gain");
    });
    const auto box = mount.user().find(ui::testing::key("gain"));
    if (!box) {
        state.SkipWithError("the spin box is not shown");
        return;
    }
    const QPoint at = box->at(20, 10);
    // A wheel steps only a spin box the user has chosen (else it scrolls the
    // page): click it first, as a user does.
    mount.user().click_at(mount.id(), at);
    mount.clear_sent();
    int direction = 1;
    for (auto _ : state) {
        // The wheel reaches the box, the message updates the value, the
        // view is built and reconciled, and the window painted.
        mount.user().scroll_at(mount.id(), at, direction);
        state.PauseTiming();
        if (mount.sent_any().empty()) {
            state.SkipWithError("the wheel did not step the spin box");
            break;
        }
        mount.clear_sent();
        if (model.value() >= 300 || model.value() <= -1200)
            direction = -direction;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WheelStepOnASpinBox)->Unit(benchmark::kMicrosecond);

} // namespace
