// The real widgets, realised by the reconciler and driven by QTest events
// offscreen: keys, mouse, wheel, clipboard and input method.
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "printers.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/fakes.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace widgets_tests {

namespace {

using namespace gui_widget;
using namespace std::chrono_literals;

struct Edited {
    std::string text;
    friend bool operator==(const Edited&, const Edited&) = default;
};
struct Changed {
    SpinBoxChange change;
    friend bool operator==(const Changed&, const Changed&) = default;
};

struct Scene {
    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    std::vector<std::any> sent;
    QWidget host;
    std::unique_ptr<ui::Reconciler> r;

    Scene() {
        ui::ReconcilerEnv env;
        env.clock = fakes.clock.get();
        env.text = fakes.text.get();
        env.presses = &presses;
        env.clipboard = fakes.clipboard.get();
        env.sink = [this](std::any m) { sent.push_back(std::move(m)); };
        r = std::make_unique<ui::Reconciler>(&host, env);
        host.resize(300, 120);
    }
    // The widgets' context lives in the reconciler: hide them while it does.
    ~Scene() { host.hide(); }
    void show() {
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    template <class M>
    std::vector<M> messages() const {
        std::vector<M> out;
        for (const auto& m : sent)
            out.push_back(std::any_cast<M>(m));
        return out;
    }
    // The clock stands still: step it so that presses are not repeats.
    void later() { fakes.clock->advance(1s); }
};

TextInput field(std::string text) {
    TextInput t("Name", Value(text));
    t.on_input = ui::handler<Edited, std::string>([](std::string s) { return Edited{s}; });
    t.width = ui::Length::fixed(200);
    return t;
}

using TextWidget = ui::CoreWidget<TextInputCore>;
using SpinWidget = ui::CoreWidget<SpinBoxCore>;

TEST(TextInputWidget, KeysTypedBeforeAnyViewAllCount) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = dynamic_cast<TextWidget*>(s.r->widget_for_key("name"));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(w->hasFocus());
    // No view between the keys: each edit still builds on the one before.
    QTest::keyClicks(w, "ab1");
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"a"}, {"ab"}, {"ab1"}}));
    // The view then brings the application's text back.
    s.r->reconcile(text_input<Edited>(field("ab1")).key("name").node(), ui::Scale(1));
    QTest::keyClick(w, Qt::Key_Backspace);
    EXPECT_EQ(s.messages<Edited>().back(), (Edited{"ab"}));
    // Tab does not take the focus away from a focused field.
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_TRUE(w->hasFocus());
}

TEST(TextInputWidget, CtrlShortcutsUseTheClipboardService) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("hello")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = s.r->widget_for_key("name");
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(s.fakes.clipboard->text, "hello");
    EXPECT_TRUE(s.sent.empty()) << "select and copy publish nothing";
    // Ctrl with another letter types nothing.
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(s.sent.empty());

    s.fakes.clipboard->text = "XY";
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyPress(w, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents(); // the clipboard answer arrives as an event
    QTest::keyRelease(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"helloXY"}}));
}

TEST(TextInputWidget, InputMethodCommitsInsertAsOnePaste) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("ab")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = s.r->widget_for_key("name");
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(150, 10)); // caret at the end
    ASSERT_TRUE(w->testAttribute(Qt::WA_InputMethodEnabled) ||
                w->inputMethodQuery(Qt::ImEnabled).toBool())
        << "the input method is enabled as soon as the field is focused";
    QInputMethodEvent preedit("\u304B", {});
    QApplication::sendEvent(w, &preedit);
    EXPECT_TRUE(s.sent.empty()) << "a composition publishes nothing";
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\u304B\u3099"));
    QApplication::sendEvent(w, &commit);
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"ab\u304B\u3099"}}));
}

TEST(TextInputWidget, TheCaretBlinksOnTimedFrames) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("ab")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = dynamic_cast<TextWidget*>(s.r->widget_for_key("name"));
    const auto t0 = s.fakes.clock->now();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(w->core().tree.state.focus);
    EXPECT_EQ(w->core().tree.state.focus->updated_at, t0);
    s.fakes.clock->advance(600ms);
    QApplication::processEvents();
    const auto& focus = *w->core().tree.state.focus;
    EXPECT_GE(focus.now, t0 + 500ms) << "the timed frame at the toggle came";
    EXPECT_FALSE(caret_visible(focus));
    s.fakes.clock->advance(500ms);
    QApplication::processEvents();
    EXPECT_GE(w->core().tree.state.focus->now, t0 + 1000ms);
    EXPECT_TRUE(caret_visible(*w->core().tree.state.focus));
    // Escape drops the focus: no more blinking.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->core().tree.state.is_focused());
    EXPECT_FALSE(w->hasFocus());
}

TEST(TextInputWidget, DoubleAndTripleClicksSelectWordAndAll) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("one two")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = dynamic_cast<TextWidget*>(s.r->widget_for_key("name"));
    const auto& p = w->core().tree.state.value_paragraph;
    const int in_two = static_cast<int>(5 + *p.x_of(5)) + 1;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(in_two, 10));
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(in_two, 10));
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(4, 7));
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(in_two, 10));
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(0, 7));
    s.later();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(in_two, 10));
    EXPECT_FALSE(w->core().tree.state.cursor.is_selection());
}

TEST(TextInputWidget, DraggingSelectsByClusters) {
    Scene s;
    s.r->reconcile(text_input<Edited>(field("abcdef")).key("name").node(), ui::Scale(1));
    s.show();
    auto* w = dynamic_cast<TextWidget*>(s.r->widget_for_key("name"));
    const auto& p = w->core().tree.state.value_paragraph;
    const auto at = [&](std::size_t i) { return QPoint(static_cast<int>(5 + *p.x_of(i)), 10); };
    QTest::mousePress(w, Qt::LeftButton, {}, at(1));
    QTest::mouseMove(w, at(4));
    QTest::mouseRelease(w, Qt::LeftButton, {}, at(4));
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(1, 4));
    EXPECT_EQ(w->core().tree.state.drag.kind, DragState::Kind::None);
    EXPECT_TRUE(s.sent.empty());
}

ManagedSpinBox spin(std::int64_t value) {
    return ManagedSpinBox(
        *SpinBoxValue::make(FractionDigits::One, value, -1200, 300, 10),
        ui::handler<Changed, SpinBoxChange>([](SpinBoxChange c) { return Changed{std::move(c)}; }));
}

TEST(SpinBoxWidget, TypingEnterAndEscape) {
    Scene s;
    s.r->reconcile(spin_box<Changed>(spin(100)).key("gain").node(), ui::Scale(1));
    s.show();
    auto* w = dynamic_cast<SpinWidget*>(s.r->widget_for_key("gain"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sizeHint().height(), 30);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 15));
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, "7x5"); // the letter is refused and left alone
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::text("7")},
                                                           {SpinBoxChange::text("75")},
                                                           {SpinBoxChange::value(300)}}));
    s.sent.clear();
    s.r->reconcile(spin_box<Changed>(spin(100)).key("gain").node(), ui::Scale(1));
    s.later();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 15));
    QTest::keyClicks(w, "1");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(s.messages<Changed>().back(), (Changed{SpinBoxChange::value(100)}))
        << "Escape publishes the committed value of the record";
}

TEST(SpinBoxWidget, WheelAndArrowCells) {
    Scene s;
    s.r->reconcile(spin_box<Changed>(spin(100)).key("gain").node(), ui::Scale(1));
    s.show();
    auto* w = s.r->widget_for_key("gain");
    const QPointF at(20, 15);
    // The wheel steps a field the user chose.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    s.later();
    s.sent.clear();
    auto wheel = [&](QPoint angle) {
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    wheel(QPoint(120, 0)); // horizontal only
    EXPECT_TRUE(s.sent.empty());
    for (int i = 0; i < 7; ++i)
        wheel(QPoint(0, 15)); // high-resolution eighths
    EXPECT_TRUE(s.sent.empty());
    wheel(QPoint(0, 15));
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::value(110)}}));

    s.r->reconcile(spin_box<Changed>(spin(110)).key("gain").node(), ui::Scale(1));
    s.sent.clear();
    const QPoint up(w->width() - 3, 4);
    QTest::mouseClick(w, Qt::LeftButton, {}, up);
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::value(111)}}));
    s.later();
    const QPoint down(w->width() - 3, w->height() - 4);
    QTest::mouseClick(w, Qt::LeftButton, {}, down);
    EXPECT_EQ(s.messages<Changed>().back(), (Changed{SpinBoxChange::value(110)}));
}

} // namespace

} // namespace widgets_tests
