// Windows and runtimes torn down while widgets are alive, focused and have
// layers open: every event the widgets see on the way out still finds the
// services they use (run under the address sanitizer to catch the faults).
#include "ui/core_widget.h"
#include "ui/services.h"
#include "ui/testing/harness.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <variant>

namespace teardown_tests {

namespace {

struct Noted {
    int n;
};

// A field that, like the text input, measures its text and reads the clock
// on every event it sees, including focus and window changes.
struct MeasuringRecord {
    std::string text;
    bool open_layer = false;
};
struct MeasuringCore {
    using Record = MeasuringRecord;
    static constexpr ui::Focus focus = ui::Focus::TabAndClick;
    double measured = 0;
    ui::TimePoint seen{};
    int events = 0;

    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
        ++events;
        measured = shell.text().width(r.text, {});
        seen = shell.now();
        if (std::holds_alternative<ui::event::Frame>(e) && r.open_layer && !shell.layer_open()) {
            ui::LayerRequest req;
            req.size = {60, 30};
            shell.open_layer(req);
        }
        if (std::holds_alternative<ui::event::FocusGained>(e) ||
            std::holds_alternative<ui::event::WindowUnfocused>(e))
            shell.request_frame();
    }
    void draw(QPainter&, const Record& r, const ui::DrawState& d) {
        measured = d.text->width(r.text, {});
    }
    void draw_layer(QPainter&, const Record& r, const ui::DrawState& d) {
        measured = d.text->width(r.text, {});
    }
    ui::SizeHint size_hint(const Record&) const { return {{80, 24}}; }
};
using Field = ui::CoreWidget<MeasuringCore>;

struct State {
    bool layer = false;
};

ui::Program<State, Noted> program() {
    ui::Program<State, Noted> p;
    p.update = [](State&, Noted) { return ui::Task<Noted>(); };
    p.view = [](const State& s, ui::WindowId) {
        using E = ui::Elements<Noted>;
        return E::column({ui::widget<MeasuringCore, Noted>({"Gain", s.layer}).key("field"),
                          ui::widget<MeasuringCore, Noted>({"Delay", false}).key("other")});
    };
    return p;
}

enum class Teardown : std::uint8_t { CloseWindow, DestroyRuntime, CloseThenDestroyRuntime };
struct Case {
    const char* name;
    Teardown how;
    bool layer;
};

class TornDown : public ::testing::TestWithParam<Case> {};

TEST_P(TornDown, AFocusedWidgetAndItsLayerOutliveNothingTheyUse) {
    const Case c = GetParam();
    auto h = std::make_unique<ui::testing::Harness<State, Noted>>(program(), State{c.layer});
    ui::WindowSettings ws;
    ws.size = {300, 200};
    const ui::WindowId id = h->open_window(ws);
    QWidget* win = h->core().window(id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    auto* field = dynamic_cast<Field*>(h->core().reconciler(id)->widget_for_key("field"));
    ASSERT_NE(field, nullptr);
    // The user clicks into the field, which takes the focus.
    ASSERT_TRUE(h->user().click(ui::testing::key("field")));
    h->advance(std::chrono::milliseconds(40));
    ASSERT_TRUE(field->hasFocus());
    EXPECT_GT(field->core().measured, 0);
    ASSERT_EQ(field->layer_open(), c.layer);

    const QPointer<QWidget> window_alive(win);
    const QPointer<QWidget> field_alive(field);
    if (c.how != Teardown::DestroyRuntime) {
        ASSERT_TRUE(h->core().close_window(id));
        if (c.how == Teardown::CloseWindow)
            h->settle();
    }
    if (c.how != Teardown::CloseWindow)
        h.reset();
    // Whatever was left for deferred deletion goes now, the runtime's or not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_alive.isNull()) << "a closed or orphaned window is deleted";
    EXPECT_TRUE(field_alive.isNull());
    if (h) {
        EXPECT_TRUE(h->core().windows().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Teardown, TornDown,
    ::testing::Values(Case{"CloseWindowFocused", Teardown::CloseWindow, false},
                      Case{"CloseWindowLayerOpen", Teardown::CloseWindow, true},
                      Case{"DestroyRuntimeFocused", Teardown::DestroyRuntime, false},
                      Case{"DestroyRuntimeLayerOpen", Teardown::DestroyRuntime, true},
                      Case{"CloseThenDestroyRuntime", Teardown::CloseThenDestroyRuntime, true}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A reconciler whose host outlives it: the widgets it made go with it, so
// none is left holding its context.
TEST(ReconcilerTeardown, TheWidgetsItMadeGoWithIt) {
    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    QWidget host;
    host.resize(200, 100);
    QPointer<QWidget> field;
    {
        ui::ReconcilerEnv env;
        env.clock = fakes.clock.get();
        env.text = fakes.text.get();
        env.presses = &presses;
        env.sink = [](std::any) {};
        ui::Reconciler r(&host, env);
        using E = ui::Elements<Noted>;
        r.reconcile(
            E::column({ui::widget<MeasuringCore, Noted>({"Gain", false}).key("field")}).node(),
            ui::Scale(1.0));
        field = r.widget_for_key("field");
        ASSERT_FALSE(field.isNull());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        field->setFocus(Qt::OtherFocusReason);
    }
    EXPECT_TRUE(field.isNull()) << "no realised widget outlives its reconciler";
    // Events reaching the host afterwards find nothing of the reconciler's.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&host, &deactivate);
    host.hide();
}

} // namespace

} // namespace teardown_tests
