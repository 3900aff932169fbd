/*
 * Runs small UI programs to check modal dialogs, the opening of windows, and the effects that
 * scroll to and focus an element. In the harness tests a message or a real key or mouse event
 * reaches the program's update, the view follows from the changed state, and the test then looks
 * at state, widgets and focus. The mounted tests have no program behind them: they show a fixed
 * view and read the messages it sent or the pixels it drew. Focus checks need an active window,
 * and input sent straight to a window has to be settled before its result is read.
 */
#include "ui/testing/harness.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace dialog_tests {

namespace {

struct ShowDialog {};
struct HideDialog {};
struct Edited {
    std::string text;
};
struct DialogEdited {
    std::string text;
};
using Msg = std::variant<ShowDialog, HideDialog, Edited, DialogEdited>;

// The flag alone decides whether the view includes a dialog. The edits list keeps each text the
// field beneath reported, so an empty list shows that no typing got through to the program.
struct State {
    bool dialog = false;
    std::string name = "Kestavo";
    std::string dialog_text;
    std::vector<std::string> edits;
};

ui::Program<State, Msg> dialog_program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (std::holds_alternative<ShowDialog>(m))
            s.dialog = true;
        if (std::holds_alternative<HideDialog>(m))
            s.dialog = false;
        if (auto* e = std::get_if<Edited>(&m)) {
            // The new text returns to the field through the next view, while the history also
            // keeps edits that a later one replaces.
            s.name = e->text;
            s.edits.push_back(e->text);
        }
        if (auto* e = std::get_if<DialogEdited>(&m))
            s.dialog_text = e->text;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        using E = ui::Elements<Msg>;
        auto screen = E::column({E::text_input("Name", s.name)
                                     .on_input([](std::string t) { return Msg(Edited{t}); })
                                     .key("name"),
                                 E::button("Other").on_press(ShowDialog{}).key("other")})
                          .spacing(6)
                          .padding(ui::Padding::all(10));
        // Left empty while the dialog is closed. The view returns a modal around the same screen
        // in both cases, so the screen keeps its place in the tree and its widgets can survive
        // opening and closing.
        std::optional<ui::Element<Msg>> dialog;
        if (s.dialog)
            dialog = E::column({E::text("Rename"),
                                E::text_input("New name", s.dialog_text)
                                    .on_input([](std::string t) { return Msg(DialogEdited{t}); })
                                    .key("dialog-field"),
                                E::button("OK").on_press(HideDialog{}).key("ok")})
                         .spacing(6)
                         .padding(ui::Padding::all(12));
        return E::modal(screen, dialog).on_dismiss(HideDialog{});
    };
    return p;
}

// Opens one window on the dialog program and waits for it to become active, since focus and key
// delivery depend on that. The harness is declared first because the constructor takes the id and
// the window from it.
struct Fixture {
    ui::testing::Harness<State, Msg> h{dialog_program(), {}};
    ui::WindowId id;
    QWidget* win = nullptr;

    Fixture() {
        ui::WindowSettings ws;
        ws.size = {400, 300};
        id = h.open_window(ws);
        win = h.core().window(id);
        win->activateWindow();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(win));
    }
    // Looks the widget up afresh on each call, so comparing the result with an earlier pointer
    // tells whether the widget was kept.
    QWidget* key(std::string_view k) { return h.core().reconciler(id)->widget_for_key(k); }
    // Sends the key to the window and not to a chosen widget, so the focus decides who receives
    // it, as with real typing. It settles before returning, so callers can read the state at once.
    void type(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(win->windowHandle(), k, mods);
        h.settle();
    }
};

TEST(Dialogs, OpeningOneKeepsTheFieldUnderItWithItsCaretAndClosingReturnsTheFocus) {
    Fixture f;
    auto* name = dynamic_cast<QLineEdit*>(f.key("name"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Position 3 lies inside the seven letters of the name, so a caret reset to the start or the
    // end would be noticed.
    name->setCursorPosition(3);

    f.h.dispatch(ShowDialog{});
    EXPECT_EQ(f.key("name"), name) << "the screen beneath the dialog is not rebuilt";
    EXPECT_EQ(name->cursorPosition(), 3);
    EXPECT_EQ(f.h.core().reconciler(f.id)->stats().destroyed, 0u);
    // Four are the dialog's own elements: the column, its text, the field and the button.
    EXPECT_EQ(f.h.core().reconciler(f.id)->stats().created, 4u) << "only the dialog is made";
    EXPECT_EQ(QApplication::focusWidget(), f.key("dialog-field")) << "the focus moves in";

    f.h.dispatch(HideDialog{});
    EXPECT_EQ(f.key("name"), name);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the focus comes back";
    EXPECT_EQ(name->cursorPosition(), 3);
}

TEST(Dialogs, TypingAndTabUnderAnOpenDialogReachNothingBeneathIt) {
    Fixture f;
    auto* name = dynamic_cast<QLineEdit*>(f.key("name"));
    name->setFocus();
    f.h.dispatch(ShowDialog{});

    f.type(Qt::Key_X);
    EXPECT_EQ(f.h.state().dialog_text, "x") << "keys go to the dialog's field";
    EXPECT_TRUE(f.h.state().edits.empty());

    // Tab and Shift+Tab cycle inside the dialog and never leave it.
    QWidget* field = f.key("dialog-field");
    // The dialog has two stops, the field and this button. From the field, one Tab reaches the
    // button and a second returns to the field; Shift+Tab from there steps backwards and lands on
    // the button again.
    QWidget* ok = f.key("ok");
    f.type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    f.type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field) << "wraps around";
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set, so both are
    // sent.
    f.type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ok);

    // Even with the focus put back under the dialog, its keys go nowhere.
    name->setFocus();
    f.type(Qt::Key_Y);
    // State and widget are checked separately, as a field could change its text without the
    // program hearing of it.
    EXPECT_TRUE(f.h.state().edits.empty());
    EXPECT_EQ(name->text().toStdString(), "Kestavo");
    // Comes after the focus was pulled away from the dialog, so dismissing it does not rely on the
    // focus having stayed inside. The modal's on_dismiss then sends HideDialog.
    f.type(Qt::Key_Escape);
    EXPECT_FALSE(f.h.state().dialog) << "Escape dismisses the dialog";
}

// A second window whose id the state reserves before opening it.
struct OpenEditor {};
struct Opened {
    ui::WindowId id;
};
using WinMsg = std::variant<OpenEditor, Opened>;
// The editor's id is known here before its window exists; opened collects the ids the effect
// answers with, so the test can compare the two.
struct WinState {
    ui::WindowIds ids;
    std::optional<ui::WindowId> editor;
    std::vector<ui::WindowId> opened;
};

// Records the title and the view a window had when it was first shown.
class ShowWatcher final : public QObject {
public:
    // Installed on the application, this sees each event before its receiver does, so what it
    // records is the window's condition as it is about to show. The widget check has to precede
    // the cast.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow()) {
            auto* w = static_cast<QWidget*>(o);
            titles.push_back(w->windowTitle().toStdString());
            // The search is recursive and covers all descendant widgets, not just labels.
            const auto labels = w->findChildren<QWidget*>();
            contents.push_back(static_cast<int>(labels.size()));
        }
        // False lets the event travel on, so watching does not stop the window from showing.
        return false;
    }
    std::vector<std::string> titles;
    std::vector<int> contents;
};

TEST(Windows, ANewWindowsFirstFrameHasItsTitleAndView) {
    ui::Program<WinState, WinMsg> p;
    p.update = [](WinState& s, WinMsg m) {
        if (std::holds_alternative<OpenEditor>(m)) {
            const ui::WindowId id = s.ids.reserve();
            // Stored before the effect runs, so view and title recognise the window the first time
            // they are asked about it. If the id came only with Opened, the first frame would get
            // the fallbacks: an empty column and the title "Merovane".
            s.editor = id;
            ui::WindowSettings ws;
            ws.size = {300, 200};
            return ui::Task<WinMsg>::perform(ui::effect::OpenWindow{ws, id},
                                             [](ui::WindowId w) { return WinMsg(Opened{w}); });
        }
        s.opened.push_back(std::get<Opened>(m).id);
        return ui::Task<WinMsg>();
    };
    p.view = [](const WinState& s, ui::WindowId w) {
        using E = ui::Elements<WinMsg>;
        // An empty optional equals no id, so before an editor is reserved each window gets the
        // empty column.
        if (s.editor == w)
            return E::column({E::text("Filter editor").key("heading"), E::text("Band 1")});
        return E::column();
    };
    p.title = [](const WinState& s, ui::WindowId w) {
        return s.editor == w ? std::string("Filter editor") : std::string("Merovane");
    };
    ui::testing::Harness<WinState, WinMsg> h(p, {});
    h.open_window();
    ShowWatcher watcher;
    // Installed after the first window has opened, so the editor's show is the one recorded.
    qApp->installEventFilter(&watcher);
    h.dispatch(OpenEditor{});
    qApp->removeEventFilter(&watcher);

    ASSERT_TRUE(h.state().editor);
    EXPECT_EQ(h.state().opened, std::vector<ui::WindowId>{*h.state().editor})
        << "the effect answers with the reserved id";
    ASSERT_EQ(watcher.titles.size(), 1u);
    EXPECT_EQ(watcher.titles[0], "Filter editor") << "no first frame with an empty title";
    // Three stands for the column and its two texts; more is accepted, as a window may hold
    // further widgets.
    EXPECT_GE(watcher.contents[0], 3) << "the view is realised before the window shows";
    EXPECT_NE(h.core().reconciler(*h.state().editor)->widget_for_key("heading"), nullptr);
}

TEST(Windows, AWindowIdCanBeUsedOnlyOnce) {
    struct S {};
    ui::Program<S, int> p;
    p.update = [](S&, int) { return ui::Task<int>(); };
    p.view = [](const S&, ui::WindowId) { return ui::Elements<int>::column(); };
    ui::testing::Harness<S, int> h(p, {});
    ui::WindowIds ids;
    const ui::WindowId id = ids.reserve();
    EXPECT_EQ(h.core().open_window({}, id), id);
    EXPECT_NE(ids.reserve(), id);
    // The death test runs the call in a child process, so this process and its harness carry on.
    // The error output has to contain the quoted words.
    EXPECT_DEATH(h.core().open_window({}, id), "already used");
    const ui::WindowId own = h.core().open_window({});
    EXPECT_LT(own.value, ui::WindowIds::first) << "the runtime's own ids never meet reserved ones";
}

} // namespace

namespace {

struct Reveal {
    ui::WindowId window;
};

TEST(Effects, FocusAndScrollToBringAnElementForward) {
    struct S {
        std::optional<bool> found;
    };
    using M = std::variant<Reveal, bool>;
    ui::Program<S, M> p;
    p.update = [](S& s, M m) {
        // Two effects start from one message. ScrollTo answers with a bool, which comes back as a
        // second message and is stored below; FocusElement is fired without an answer. The test
        // waits for nothing in between, so both have to be done when dispatch returns.
        if (auto* r = std::get_if<Reveal>(&m))
            return ui::Task<M>::batch(
                {ui::Task<M>::perform(ui::effect::ScrollTo{r->window, "far"},
                                      [](bool found) { return M(found); }),
                 ui::Task<M>::fire(ui::effect::FocusElement{r->window, "far"})});
        // The message has two alternatives, so one that is not a Reveal must hold the bool.
        s.found = std::get<bool>(m);
        return ui::Task<M>();
    };
    p.view = [](const S&, ui::WindowId) {
        using E = ui::Elements<M>;
        // The spacer puts the field 900 px down in a window 200 px high. Its top edge comes into
        // sight only after scrolling by more than 900 - 200 = 700, the bound the test checks.
        return E::scrollable(E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(900)),
                                        E::text_input("Far", "").key("far")}));
    };
    ui::testing::Harness<S, M> h(p, {});
    ui::WindowSettings ws;
    ws.size = {300, 200};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    QWidget* far = h.core().reconciler(id)->widget_for_key("far");
    auto* area = win->findChild<QScrollArea*>();
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);
    h.dispatch(Reveal{id});
    EXPECT_EQ(h.state().found, true);
    EXPECT_GT(area->verticalScrollBar()->value(), 700) << "scrolled down to the field";
    EXPECT_EQ(QApplication::focusWidget(), far);
}

// A question with a safe and a destructive answer, as "Unsaved Changes"
// asks before the application exits.
namespace confirm {
struct Ask {};
struct Answer {
    bool exit;
};
using ConfirmMsg = std::variant<Ask, Answer>;
// Each reply is recorded, false for Cancel and true for Exit, so the list shows which button was
// pressed and how often.
struct Asked {
    bool open = false;
    std::vector<bool> answers;
};

ui::Program<Asked, ConfirmMsg> program() {
    ui::Program<Asked, ConfirmMsg> p;
    p.update = [](Asked& s, ConfirmMsg m) {
        if (std::holds_alternative<Ask>(m))
            s.open = true;
        if (auto* a = std::get_if<Answer>(&m)) {
            // Either answer closes the question, and nothing else in this update does.
            s.open = false;
            s.answers.push_back(a->exit);
        }
        return ui::Task<ConfirmMsg>();
    };
    p.view = [](const Asked& s, ui::WindowId) {
        using E = ui::Elements<ConfirmMsg>;
        // Present in both states, so the button that opens the question stays in the view beneath
        // it.
        auto screen = E::column({E::button("Quit").on_press(Ask{}).key("quit")});
        std::optional<ui::Element<ConfirmMsg>> dialog;
        if (s.open)
            dialog = E::column({E::text("Unsaved Changes"),
                                E::row({E::button("Cancel").on_press(Answer{false}).key("cancel"),
                                        E::button("Exit").on_press(Answer{true}).key("exit")})})
                         .padding(ui::Padding::all(12));
        return E::modal(screen, dialog);
    };
    return p;
}
} // namespace confirm

TEST(Dialogs, TabThenSpaceInAQuestionNeverPressesItsDestructiveButton) {
    ui::testing::Harness<confirm::Asked, confirm::ConfirmMsg> h(confirm::program(), {});
    ui::WindowSettings ws;
    ws.size = {400, 300};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    QWidget* quit = h.core().reconciler(id)->widget_for_key("quit");
    // The click goes to the window, so a point 5 px inside the button is translated into window
    // coordinates first.
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, quit->mapTo(win, QPoint(5, 5)));
    h.settle();
    ASSERT_TRUE(h.state().open);
    QWidget* cancel = h.core().reconciler(id)->widget_for_key("cancel");
    QWidget* exit = h.core().reconciler(id)->widget_for_key("exit");
    EXPECT_NE(QApplication::focusWidget(), exit) << "the destructive answer is not first";
    EXPECT_NE(QApplication::focusWidget(), cancel) << "nothing a Space would press unseen";

    // Taken before the Tab, while the button lacks the focus. The later picture has to differ, or
    // a keyboard user could not see which answer Space would press.
    const QImage unfocused = cancel->grab().toImage();
    QTest::keyClick(win->windowHandle(), Qt::Key_Tab);
    h.settle();
    ASSERT_EQ(QApplication::focusWidget(), cancel) << "the first Tab reaches the safe answer";
    EXPECT_NE(cancel->grab().toImage(), unfocused) << "and shows where it is";
    QTest::keyClick(win->windowHandle(), Qt::Key_Space);
    h.settle();
    // Exactly one entry: Space pressed Cancel once, and no Exit came with it.
    EXPECT_EQ(h.state().answers, std::vector<bool>{false});
}

namespace partial {
// Equality is needed because the test compares whole lists of messages, and a variant can be
// compared only if each of its alternatives can.
struct Pressed {
    std::string what;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Typed {
    std::string text;
    friend bool operator==(const Typed&, const Typed&) = default;
};
using PartMsg = std::variant<Pressed, Typed>;
using P = ui::Elements<PartMsg>;

// A panel with its own dialog over it, beside a bar of controls.
ui::Element<PartMsg> screen(bool dialog) {
    // Fills the space it is given, so the dialog's backdrop covers the whole panel and the button
    // in it.
    auto panel = P::container(P::button("Under").on_press(Pressed{"under"}).key("under"))
                     .width(ui::Length::fill())
                     .height(ui::Length::fill());
    std::optional<ui::Element<PartMsg>> shown;
    if (dialog)
        shown =
            P::column({P::text("Settings"),
                       P::text_input("Level", "")
                           .on_input([](std::string t) { return PartMsg(Typed{"dialog " + t}); })
                           .key("dialog-field"),
                       P::button("Done").on_press(Pressed{"done"})})
                .padding(ui::Padding::all(12));
    // The two fields prefix their text differently, "bar " here and "dialog " above, so a message
    // tells which of them took the key.
    auto bar = P::row({P::button("Beside").on_press(Pressed{"beside"}).key("beside"),
                       P::text_input("Name", "")
                           .on_input([](std::string t) { return PartMsg(Typed{"bar " + t}); })
                           .key("bar-field")})
                   .height(ui::Length::fixed(50));
    // The modal wraps the panel alone and the bar is its sibling in the column, which is what
    // keeps the bar usable while the dialog is open.
    return P::column({P::modal_over(panel, shown), bar})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}
} // namespace partial

TEST(Dialogs, ADialogOverPartOfTheWindowBlocksOnlyThatPart) {
    using partial::PartMsg;
    using partial::Pressed;
    using partial::Typed;
    using ui::testing::key;
    using ui::testing::text;
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    // With no program behind the mount, messages are collected but change nothing: the dialog
    // stays up even after "Done" is clicked. Clearing the list between steps keeps each comparison
    // to its own step.
    mount.show(partial::screen(true));
    ASSERT_TRUE(mount.user().shown(text("Settings")));
    // The dialog takes the focus on opening, and the keys with it.
    mount.user().key(Qt::Key_A);
    EXPECT_EQ(mount.sent<PartMsg>(), std::vector<PartMsg>{Typed{"dialog a"}});
    mount.clear_sent();

    // The click itself succeeds, as it is made at the button's position; the empty list shows that
    // the button did not receive it.
    ASSERT_TRUE(mount.user().click(key("under")));
    EXPECT_EQ(mount.sent<PartMsg>(), std::vector<PartMsg>{}) << "the backdrop lies over it";
    ASSERT_TRUE(mount.user().click(key("beside")));
    ASSERT_TRUE(mount.user().type_into(key("bar-field"), "b"));
    EXPECT_EQ(mount.sent<PartMsg>(), (std::vector<PartMsg>{Pressed{"beside"}, Typed{"bar b"}}))
        << "the controls beside the dialog are used as usual";
    mount.clear_sent();
    ASSERT_TRUE(mount.user().click(text("Done")));
    EXPECT_EQ(mount.sent<PartMsg>(), std::vector<PartMsg>{Pressed{"done"}});
}

// The backdrop dims the window to 60 % of its colour and rounds its corners
// by 5 px (doubled at zoom 2), where the content shows undimmed.
TEST(Dialogs, TheBackdropIsBlackAtFortyPercentWithRoundedCorners) {
    using E = ui::Elements<int>;
    // A plain white ground makes the dimming readable as a number: black over it gives grey, so
    // one colour channel is enough to measure.
    ui::ContainerStyle white;
    white.background = ui::Color::rgb8(255, 255, 255);
    const auto screen =
        E::container(E::space()).width(ui::Length::fill()).height(ui::Length::fill()).style(white);
    for (const double zoom : {1.0, 2.0}) {
        ui::testing::Mount mount(ui::ScreenSize{400, 300});
        mount.show(E::modal(screen, E::text("Dialog")), ui::Scale(zoom));
        const QImage shot = mount.window().grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const auto red = [&](int x, int y) { return qRed(shot.pixel(x, y)); };
        // White at 60 % is 255 × 0.6 = 153, with two levels of leeway for rounding in the blend.
        // The point sits near the left edge, away from the dialog's text.
        EXPECT_NEAR(red(20, shot.height() / 2), 153, 2) << "zoom " << zoom;
        EXPECT_NEAR(red(shot.width() - 1, 20), 153, 2) << "the edges are dimmed too";
        EXPECT_EQ(red(0, 0), 255) << "the corner is rounded off";
        EXPECT_EQ(red(shot.width() - 1, shot.height() - 1), 255);
        // The corner's arc is centred one radius in from both edges: (5, 5) at zoom 1, (10, 10) at
        // zoom 2. At zoom 1 the pixel at (0, 0) is about 7.1 away from that centre, beyond the
        // radius of 5, and so stays white, while the centre itself is dimmed.
        const int inside = static_cast<int>(5 * zoom);
        EXPECT_NEAR(red(inside, inside), 153, 2) << "within the radius the corner is dimmed";
    }
}

} // namespace

} // namespace dialog_tests
