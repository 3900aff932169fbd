// Tab visits a window's controls in the order its view reads, whatever
// order their widgets were made in: controls a later view adds are reached
// where they lie, not after everything made before them; inside a dialog
// too.
#include "ui/testing/harness.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui::tab_order_tests {
namespace {

struct ShowMore {};
struct OpenDialog {};
struct Lock {};
struct Pressed {};
using Msg = std::variant<ShowMore, OpenDialog, Lock, Pressed>;
using E = Elements<Msg>;

struct State {
    bool more = false;
    bool dialog = false;
    bool locked = false;
};

Program<State, Msg> program() {
    Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (std::holds_alternative<ShowMore>(m))
            s.more = true;
        if (std::holds_alternative<OpenDialog>(m))
            s.dialog = true;
        if (std::holds_alternative<Lock>(m))
            s.locked = true;
        return Task<Msg>();
    };
    p.view = [](const State& s, WindowId) {
        auto button = [](const char* k) { return E::button(k).on_press(Pressed{}).key(k); };
        auto column = E::column();
        if (s.more)
            column.push(button("top"));
        column.push(button("a"));
        auto row = E::row({button("b")});
        if (s.more)
            row.push(button("beside"));
        column.push(std::move(row));
        column.push(button("c"));
        std::optional<Element<Msg>> dialog;
        if (s.dialog) {
            auto d = E::column();
            if (s.more)
                d.push(button("first"));
            d.push(s.locked ? E::button("ok").key("ok") : button("ok"));
            d.push(button("cancel"));
            dialog = std::move(d);
        }
        return E::modal(std::move(column), std::move(dialog));
    };
    return p;
}

struct Window : testing::ProgramWindow<State, Msg> {
    Window() : ProgramWindow(program(), {}, {300, 300}) {}
    // The keys of the focused widgets as Tab (or Shift+Tab) moves `steps`
    // times.
    std::vector<std::string> visit(int steps, bool back = false) {
        std::vector<std::string> out;
        for (int i = 0; i < steps; ++i) {
            if (back)
                QTest::keyClick(win->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(win->windowHandle(), Qt::Key_Tab);
            h.settle();
            std::string k = "?";
            for (const auto& e : h.core().reconciler(id)->elements())
                if (e.widget && e.widget == QApplication::focusWidget())
                    k = e.key;
            out.push_back(k);
        }
        return out;
    }
};

using Keys = std::vector<std::string>;

TEST(TabOrder, ControlsAddedLaterAreReachedWhereTheyLie) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    // "a", "b" and "c" were made first; "top" and "beside" join them.
    w.h.dispatch(ShowMore{});
    ASSERT_NE(w.key("top"), nullptr);
    w.key("top")->setFocus(Qt::OtherFocusReason);
    w.h.settle();
    EXPECT_EQ(w.visit(5), (Keys{"a", "b", "beside", "c", "top"}));
    EXPECT_EQ(w.visit(5, true), (Keys{"c", "beside", "b", "a", "top"}));
}

TEST(TabOrder, ADialogsTrapCyclesInTheOrderItReads) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.h.dispatch(OpenDialog{});
    ASSERT_NE(w.key("ok"), nullptr);
    // "first" is added above the dialog's buttons while it is open.
    w.h.dispatch(ShowMore{});
    ASSERT_NE(w.key("first"), nullptr);
    EXPECT_EQ(w.visit(4), (Keys{"first", "ok", "cancel", "first"}));
    EXPECT_EQ(w.visit(2, true), (Keys{"cancel", "ok"}));
}

TEST(TabOrder, AControlDisabledInADialogHandsTheFocusToTheNextOne) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.h.dispatch(ShowMore{});
    w.h.dispatch(OpenDialog{});
    EXPECT_EQ(w.visit(2), (Keys{"first", "ok"}));
    w.h.dispatch(Lock{}); // "ok" cannot act any longer
    EXPECT_TRUE(w.key("cancel")->hasFocus()) << "the control after it, not the dialog's first";
    EXPECT_EQ(w.visit(2), (Keys{"first", "cancel"})) << "and Tab passes it by";
}

} // namespace
} // namespace ui::tab_order_tests
