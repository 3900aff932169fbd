// The reconciler itself, on a reconciler the test fills and drives: which
// widgets a new tree keeps, patches or replaces, what a zoom changes, how
// maps lift messages, and that a value it writes never comes back as a
// message. These need views given one after another with nothing between
// them, which a running program (and so the mount, which draws again after
// every message) never gives; what a user does in a window is tested on
// the mount in window_elements_test.cpp.
#include "ui/element.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/fakes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace reconciler_tests {

namespace {

// The message types that tests compare carry an equality operator, so a whole list of sent
// messages can be checked at once, contents and order included.
struct Rename {
    std::string text;
    friend bool operator==(const Rename&, const Rename&) = default;
};
struct Pressed {
    int id;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Volume {
    double value;
    friend bool operator==(const Volume&, const Volume&) = default;
};
struct Muted {
    bool on;
    friend bool operator==(const Muted&, const Muted&) = default;
};
using Msg = std::variant<Rename, Pressed, Volume, Muted>;
using E = ui::Elements<Msg>;

// A window with a content area the reconciler fills, and the messages the
// widgets produced.
class ReconcilerTest : public ::testing::Test {
protected:
    // Puts a plain widget without margins into the window and hands it to the reconciler as the
    // place to fill. The environment holds pointers to the fixture's own members, so these have to
    // outlive the reconciler.
    ReconcilerTest() : overlays(&window) {
        auto* lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(&window);
        lay->addWidget(content);
        ui::ReconcilerEnv env;
        env.clock = fakes.clock.get();
        env.text = fakes.text.get();
        env.presses = &presses;
        env.overlays = &overlays;
        // Widgets deliver their messages as std::any. The cast throws if a message arrives that no
        // map has lifted to Msg, so a missing lift cannot pass unnoticed.
        env.sink = [this](std::any m) { sent.push_back(std::any_cast<Msg>(m)); };
        reconciler = std::make_unique<ui::Reconciler>(content, env);
        window.resize(400, 300);
    }
    // Runs exactly one pass, with no update or redraw after it. The counts in stats() describe the
    // latest pass alone, which is why tests read them right after a render.
    void render(const ui::Element<Msg>& root, double zoom = 1.0) {
        reconciler->reconcile(root.node(), ui::Scale(zoom));
    }
    // Needed before a test relies on focus or sends keys, as both want an active window. A failed
    // assertion here leaves only this function; the test that called it goes on.
    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class W>
    W* keyed(std::string_view key) {
        // The cast gives null both when the key is unknown and when the widget is of another
        // class. The failure is recorded but does not stop the test.
        auto* w = qobject_cast<W*>(reconciler->widget_for_key(key));
        EXPECT_NE(w, nullptr) << "no widget for key " << key;
        return w;
    }

    // The order of these members matters. They are built from top to bottom, so the window exists
    // before the overlay host takes it, and destroyed from bottom to top, so the reconciler goes
    // before the services, the window and the host it points to.
    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    QWidget window;
    ui::OverlayHost overlays;
    QWidget* content = nullptr;
    std::unique_ptr<ui::Reconciler> reconciler;
    std::vector<Msg> sent;
};

// A label and a text input under fixed keys, so a test can change the one and watch the other.
ui::Element<Msg> form(int count, const std::string& name) {
    return E::column({
        E::text("Count " + std::to_string(count)).key("count"),
        E::text_input("Name", name).on_input([](std::string s) { return Rename{s}; }).key("name"),
    });
}

TEST_F(ReconcilerTest, TextInputKeepsFocusCaretAndSelectionWhenASiblingChanges) {
    render(form(1, "hello world"));
    show();
    auto* edit = keyed<QLineEdit>("name");
    edit->setFocus();
    edit->setSelection(2, 5); // "llo w", caret at 7
    ASSERT_EQ(edit->selectedText(), "llo w");
    const int caret = edit->cursorPosition();

    // Only the label's text differs from the first view; the input is described exactly as before
    // and must be left alone.
    render(form(2, "hello world"));

    EXPECT_EQ(keyed<QLineEdit>("name"), edit);
    EXPECT_EQ(keyed<QLabel>("count")->text(), "Count 2");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), caret);
    EXPECT_EQ(edit->selectedText(), "llo w");
    // No widget was created in this pass, so the label was patched in place as well.
    EXPECT_EQ(reconciler->stats().created, 0u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ReconcilerTest, TypedTextThatTheApplicationKeepsIsNotWrittenBack) {
    render(form(1, "ab"));
    show();
    auto* edit = keyed<QLineEdit>("name");
    edit->setFocus();
    edit->setCursorPosition(1);
    // With the caret at 1, typing an x turns "ab" into "axb" and moves the caret to 2.
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    ASSERT_EQ(sent, (std::vector<Msg>{Rename{"axb"}}));
    ASSERT_EQ(edit->cursorPosition(), 2);

    // The view now holds what the field already shows. Writing it anyway would move the caret to
    // the end, at 3, because QLineEdit::setText puts it there; a caret still at 2 shows that
    // nothing was written.
    render(form(1, "axb")); // the application took the edit
    EXPECT_EQ(edit->cursorPosition(), 2);

    // This text differs from the field's, so it has to be written, and the caret must be put back
    // at 2 afterwards.
    render(form(1, "AXB")); // the application rewrote it
    EXPECT_EQ(edit->text(), "AXB");
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(sent.size(), 1u) << "a value the reconciler writes must not come back";
}

ui::Element<Msg> list(const std::vector<std::string>& keys) {
    // The loop ignores what push returns and relies on it adding to this column in place.
    auto col = E::column();
    for (const auto& k : keys)
        col.push(E::text_input("", k).on_input([](std::string s) { return Rename{s}; }).key(k));
    return col;
}

TEST_F(ReconcilerTest, KeyedItemsKeepTheirWidgetsWhenAnItemIsInsertedBeforeThem) {
    render(list({"b", "c"}));
    show();
    QWidget* b = reconciler->widget_for_key("b");
    QWidget* c = reconciler->widget_for_key("c");
    // Focus goes to the last item, which will move from second to third place; rebuilding its
    // widget would lose the focus.
    c->setFocus();

    // Matched by position, "a" would take over the widget of "b" and "b" that of "c". Matched by
    // key, one widget is created and two are kept.
    render(list({"a", "b", "c"}));

    EXPECT_EQ(reconciler->widget_for_key("b"), b);
    EXPECT_EQ(reconciler->widget_for_key("c"), c);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(reconciler->stats().created, 1u);
    EXPECT_EQ(reconciler->stats().destroyed, 0u);
    // And the layout shows them in the new order.
    auto* box = content->findChild<QBoxLayout*>(QString(), Qt::FindChildrenRecursively);
    ASSERT_NE(box, nullptr);
    // The root element's widget is the only item in the content area's layout, and the column's
    // own layout holds the rows.
    QWidget* column = content->layout()->itemAt(0)->widget();
    QLayout* lay = column->layout();
    ASSERT_EQ(lay->count(), 3);
    EXPECT_EQ(lay->itemAt(0)->widget(), reconciler->widget_for_key("a"));
    EXPECT_EQ(lay->itemAt(1)->widget(), b);
    EXPECT_EQ(lay->itemAt(2)->widget(), c);

    // Removing the first keeps the others too.
    render(list({"b", "c"}));
    EXPECT_EQ(reconciler->widget_for_key("b"), b);
    EXPECT_EQ(reconciler->widget_for_key("c"), c);
    EXPECT_EQ(reconciler->stats().destroyed, 1u);
}

// The key and the place stay the same but a text becomes a button. A label cannot be patched into
// a push button, so one widget is destroyed and one created.
TEST_F(ReconcilerTest, AnElementOfAnotherKindAtTheSamePlaceReplacesTheWidget) {
    render(E::column({E::text("Save").key("x")}));
    QWidget* before = reconciler->widget_for_key("x");
    render(E::column({E::button("Save").on_press(Pressed{1}).key("x")}));
    QWidget* after = reconciler->widget_for_key("x");
    EXPECT_NE(before, after);
    EXPECT_NE(qobject_cast<QPushButton*>(after), nullptr);
    EXPECT_EQ(reconciler->stats().created, 1u);
    EXPECT_EQ(reconciler->stats().destroyed, 1u);
}

// Has one of each thing a zoom must scale: a default font, a font with a set size, padding,
// spacing and a button with its own size hint.
ui::Element<Msg> padded() {
    return E::container(E::column({
                                      E::text("Volume").key("label"),
                                      E::text("Big").size(20).key("big"),
                                      E::button("Apply").on_press(Pressed{1}).key("apply"),
                                  })
                            .spacing(4))
        .padding(ui::Padding::all(10))
        .key("box");
}

TEST_F(ReconcilerTest, ZoomRescalesFontsPaddingsAndSpacingsWithoutRebuilding) {
    render(padded());
    QWidget* label = reconciler->widget_for_key("label");
    QWidget* big = reconciler->widget_for_key("big");
    QWidget* box = reconciler->widget_for_key("box");
    QWidget* apply = reconciler->widget_for_key("apply");
    // 15 pixels is the size of a text that sets none, at zoom 1.
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(big->font().pixelSize(), 20);
    EXPECT_EQ(box->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    // Copied now, since the same widget will report a larger hint after the zoom.
    const QSize apply_hint = apply->sizeHint();

    // At zoom 2 the fonts go from 15 to 30 and from 20 to 40, the padding from 10 to 20 and the
    // spacing from 4 to 8, all on the widgets already there.
    render(padded(), 2.0);

    EXPECT_EQ(reconciler->stats().created, 0u);
    EXPECT_EQ(reconciler->stats().destroyed, 0u);
    EXPECT_EQ(reconciler->widget_for_key("label"), label);
    EXPECT_EQ(reconciler->widget_for_key("box"), box);
    EXPECT_EQ(label->font().pixelSize(), 30);
    EXPECT_EQ(big->font().pixelSize(), 40);
    EXPECT_EQ(box->layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    QWidget* column = box->layout()->itemAt(0)->widget();
    EXPECT_EQ(column->layout()->spacing(), 8);
    EXPECT_GT(apply->sizeHint().height(), apply_hint.height());

    // Out-of-range zooms are held to 0.1 .. 3.0.
    render(padded(), 9.0);
    // 9.0 is held to 3.0, and 15 times 3 is 45; unheld it would be 135.
    EXPECT_EQ(label->font().pixelSize(), 45);
}

// The slider's values run from -255 to 0 in steps of 1, so the test also covers turning a negative
// range into the widget's own steps, which count from 0.
ui::Element<Msg> controls(double volume, bool muted) {
    return E::column({
        E::slider(-255, 0, volume, 1).on_change([](double v) { return Volume{v}; }).key("volume"),
        E::checkbox("Mute", muted).on_toggle([](bool b) { return Muted{b}; }).key("mute"),
    });
}

TEST_F(ReconcilerTest, ControlledValuesFollowTheStateAndOnlyUserChangesSendMessages) {
    render(controls(-100, false));
    show();
    auto* slider = keyed<QSlider>("volume");
    auto* mute = keyed<QAbstractButton>("mute");
    EXPECT_EQ(slider->value(), 155); // -100 is 155 steps above -255

    render(controls(-40, true));
    // -40 lies 215 steps above -255.
    EXPECT_EQ(slider->value(), 215);
    EXPECT_TRUE(mute->isChecked());
    // Setting a slider or a check box makes Qt emit change signals of its own; none of them may be
    // passed on as a message.
    EXPECT_TRUE(sent.empty());

    // The user's changes come back as messages...
    slider->setFocus();
    // One press of the Right key moves the slider a single step, from 215 to 216, which is -39 in
    // the application's values.
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    // Clicks near the left edge, where the box is drawn, rather than at the centre of a widget
    // that may be wider than its label. The view had it checked, so the click reports false.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      mute->mapTo(&window, QPoint(8, mute->height() / 2)));
    ASSERT_EQ(sent, (std::vector<Msg>{Volume{-39}, Muted{false}}));

    // ...and a change the application refused is put back by the next view.
    render(controls(-40, true));
    // This view equals the one before the user's input, so comparing the two views alone would
    // find nothing to do. The value has to be checked against the widget, which stands at 216 by
    // now.
    EXPECT_EQ(slider->value(), 215);
    EXPECT_TRUE(mute->isChecked());
    // Still the user's two messages: putting the values back sent nothing.
    EXPECT_EQ(sent.size(), 2u);
}

struct Child {
    int n;
};
struct Parent {
    int n;
    friend bool operator==(const Parent&, const Parent&) = default;
};

// Uses a reconciler of its own because the fixture's sink expects Msg, while the messages here are
// lifted to Parent.
TEST_F(ReconcilerTest, MapLiftsAChildsMessagesAndAMapChangeNeedsNoNewWidget) {
    std::vector<Parent> got;
    ui::ReconcilerEnv env;
    env.clock = fakes.clock.get();
    env.text = fakes.text.get();
    env.presses = &presses;
    env.sink = [&](std::any m) { got.push_back(std::any_cast<Parent>(m)); };
    QWidget host;
    // Declared after its host widget, so it is destroyed first.
    ui::Reconciler r(&host, env);
    using C = ui::Elements<Child>;
    // The offset is captured by the map's function alone; the button and its Child{1} are the same
    // in each view.
    auto view = [](int offset) {
        return C::button("Go").on_press(Child{1}).key("go").map(
            [offset](Child c) { return Parent{c.n + offset}; });
    };
    r.reconcile(view(10).node(), ui::Scale(1));
    QWidget* go = r.widget_for_key("go");
    static_cast<QPushButton*>(go)->click();
    r.reconcile(view(20).node(), ui::Scale(1));
    EXPECT_EQ(r.widget_for_key("go"), go);
    // The first click gave 1 + 10 = 11. This one has to give 1 + 20 = 21, so the kept widget must
    // send through the map of the latest view and not the one it was created with.
    static_cast<QPushButton*>(go)->click();
    EXPECT_EQ(got, (std::vector<Parent>{{11}, {21}}));
}

TEST_F(ReconcilerTest, ScrollPositionSurvivesARerender) {
    // The marker changes the first row's text alone, so the second render has something to patch
    // inside the scrolled column.
    auto view = [](int marker) {
        auto col = E::column();
        for (int i = 0; i < 60; ++i)
            col.push(E::text(i == 0 ? "Row " + std::to_string(marker) : "Row"));
        return E::scrollable(col).height(ui::Length::fixed(100)).key("scroll");
    };
    render(view(0));
    show();
    auto* area = keyed<QScrollArea>("scroll");
    // Lets the layout run so that the scroll bar gets its range; until then a value of 200 would
    // be cut to the range it has.
    QApplication::processEvents();
    area->verticalScrollBar()->setValue(200);
    render(view(1));
    EXPECT_EQ(keyed<QScrollArea>("scroll"), area);
    EXPECT_EQ(area->verticalScrollBar()->value(), 200);
}

TEST_F(ReconcilerTest, PressesOutsideAListeningWidgetAreAnnounced) {
    render(E::row({E::text("A").key("a"), E::text("B").key("b")}));
    QWidget* a = reconciler->widget_for_key("a");
    QWidget* b = reconciler->widget_for_key("b");
    std::vector<bool> heard;
    // The returned handle keeps the subscription alive and has to be held for as long as the
    // listener should hear anything.
    auto listening =
        presses.listen(a, [&](const ui::PressNotice& n) { heard.push_back(n.pressed); });
    presses.broadcast(a, {QPoint(), Qt::LeftButton, true});
    presses.broadcast(b, {QPoint(), Qt::LeftButton, true});
    presses.broadcast(b, {QPoint(), Qt::LeftButton, false});
    // The press on the listening widget itself is left out; what it hears is the press and then
    // the release on the other widget.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // Assigning an empty handle ends the subscription, so the next broadcast adds nothing.
    listening = {};
    presses.broadcast(b, {QPoint(), Qt::LeftButton, true});
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace

namespace {

// The sizes are compared through size hints, so the window need not be shown. The slider and the
// bar shrink to their own width, and the check box has no label, which leaves its width to the box
// alone.
TEST_F(ReconcilerTest, ZoomEnlargesCheckBoxesAndSlidersNotOnlyTheirText) {
    auto view = [] {
        return E::column(
            {E::checkbox("", true).on_toggle([](bool b) { return Muted{b}; }).key("box"),
             E::slider(0, 10, 5)
                 .on_change([](double v) { return Volume{v}; })
                 .width(ui::Length::shrink())
                 .key("slider"),
             E::progress_bar(0, 4, 1).width(ui::Length::shrink()).key("bar")});
    };
    render(view(), 1.0);
    QWidget* box = reconciler->widget_for_key("box");
    QWidget* slider = reconciler->widget_for_key("slider");
    QWidget* bar = reconciler->widget_for_key("bar");
    // The hints are copied at zoom 1 because the widgets are kept and will answer with the
    // enlarged sizes later.
    const QSize box1 = box->sizeHint();
    const QSize slider1 = slider->sizeHint();
    const QSize bar1 = bar->sizeHint();
    render(view(), 3.0);
    EXPECT_EQ(reconciler->widget_for_key("box"), box) << "zoom keeps the widgets";
    EXPECT_EQ(box->sizeHint().width(), box1.width() * 3) << "the box itself grows, with no label";
    EXPECT_GE(box->sizeHint().height(), 48);
    EXPECT_EQ(slider->sizeHint(), slider1 * 3) << "groove and handle grow";
    EXPECT_EQ(bar->sizeHint(), bar1 * 3);
}

TEST_F(ReconcilerTest, TextTakesANamedFontFamilyAndProgressBarsTheirFraction) {
    render(E::column({E::text("\u2699").font("icons").key("icon"), E::text("Plain").key("plain"),
                      E::progress_bar(10, 20, 15).key("bar")}));
    // value(0) gives an empty string when the list has no family, so the check also works for a
    // text that names none.
    EXPECT_EQ(reconciler->widget_for_key("icon")->font().families().value(0), "icons");
    EXPECT_NE(reconciler->widget_for_key("plain")->font().families().value(0), "icons");
    // The same key without a font keeps the element's identity, so the family has to be taken off
    // a label that already carries it.
    render(E::column({E::text("\u2699").key("icon"), E::text("Plain").key("plain"),
                      E::progress_bar(10, 20, 25).key("bar")}));
    EXPECT_NE(reconciler->widget_for_key("icon")->font().families().value(0), "icons")
        << "dropping the family brings the default back";
}

TEST_F(ReconcilerTest, TextTakesTheItalicFaceAndGivesItBack) {
    render(E::column({E::text("Saving profile").italic().key("note"),
                      E::text("Linked").bold().italic().key("link")}));
    EXPECT_TRUE(reconciler->widget_for_key("note")->font().italic());
    EXPECT_FALSE(reconciler->widget_for_key("note")->font().bold());
    EXPECT_TRUE(reconciler->widget_for_key("link")->font().italic());
    EXPECT_TRUE(reconciler->widget_for_key("link")->font().bold());
    // One text loses its only style and the other keeps bold, so dropping italic must reset that
    // one property and leave the weight as it is.
    render(
        E::column({E::text("Saving profile").key("note"), E::text("Linked").bold().key("link")}));
    EXPECT_FALSE(reconciler->widget_for_key("note")->font().italic()) << "upright again";
    EXPECT_FALSE(reconciler->widget_for_key("link")->font().italic());
    EXPECT_TRUE(reconciler->widget_for_key("link")->font().bold());
}

} // namespace

namespace {

// `names.size()` rows, row i a lazy element built from its name: a label
// and a button sending its number, which a map around the row offsets by
// `offset`. `builds` counts the rows built.
ui::Element<Msg> lazy_rows(const std::vector<std::string>& names, int offset, int& builds) {
    using Inner = ui::Elements<int>;
    auto column = E::column({});
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The builder takes this number by value, since it may run later than the loop, but the
        // counter by reference, so the caller's counter must outlive every render that uses the
        // rows.
        const int id = static_cast<int>(i);
        // The name is the dependency: it is compared with the one from the last view, and the
        // builder runs only when they differ.
        auto row = Inner::lazy(names[i], [&builds, id](const std::string& name) {
            ++builds;
            return Inner::row(
                {Inner::text(name).key("label" + std::to_string(id)),
                 Inner::button("Press").key("press" + std::to_string(id)).on_press(id)});
        });
        // The map and the key sit outside the lazy element, so a new offset does not change the
        // dependency and builds no row.
        column =
            column.push(row.map([offset](int pressed) { return Msg(Pressed{pressed + offset}); })
                            .key("row" + std::to_string(id)));
    }
    return E::scrollable(column);
}

TEST_F(ReconcilerTest, ALazyElementIsBuiltAndVisitedOnlyWhenItsDependencyChanges) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("Filter " + std::to_string(i + 1));
    int builds = 0;
    render(lazy_rows(names, 0, builds));
    show();
    // The first view has nothing to compare with, so all 100 rows are built.
    ASSERT_EQ(builds, 100);
    QWidget* first = keyed<QLabel>("label0");

    render(lazy_rows(names, 0, builds));
    EXPECT_EQ(builds, 100);
    EXPECT_EQ(reconciler->stats().unbuilt, 100U);
    // Neither the rows nor the column and scroll area around them had a widget created or patched.
    EXPECT_EQ(reconciler->stats().created + reconciler->stats().patched, 0U);

    // One of 100 dependencies changes, so the total goes from 100 to 101 and the other 99 rows are
    // left unbuilt.
    names[42] = "Filter 43 (edited)";
    render(lazy_rows(names, 0, builds));
    EXPECT_EQ(builds, 101) << "only the changed row is built";
    EXPECT_EQ(reconciler->stats().unbuilt, 99U);
    EXPECT_EQ(keyed<QLabel>("label42")->text(), "Filter 43 (edited)");
    EXPECT_EQ(keyed<QLabel>("label0"), first);

    // Rows numbered anew are built anew: their names moved under other keys.
    std::vector<std::string> fewer(names.begin() + 1, names.end());
    // Without the first name every row key meets another name: row 0 held "Filter 1" and now gets
    // "Filter 2". All 99 remaining rows are built, which takes the total from 101 to 200.
    render(lazy_rows(fewer, 0, builds));
    EXPECT_EQ(builds, 200) << "the rows' dependencies and numbers go together";

    // A zoom re-applies every length: every row is built again.
    render(lazy_rows(fewer, 0, builds), 2.0);
    // 200 plus the same 99 rows again, although no dependency changed.
    EXPECT_EQ(builds, 299);
    EXPECT_EQ(reconciler->stats().unbuilt, 0U);
}

// Whichever of the lazy element and its content carries the key, an
// unchanged dependency leaves the content unbuilt: a long list behind one
// lazy element costs a comparison, not a build of every item.
TEST_F(ReconcilerTest, ALazyElementIsUnbuiltWhateverCarriesItsKey) {
    struct Case {
        const char* lazy_key;
        const char* content_key;
    };
    // Covers the four combinations of a key or no key on the lazy element and on its content; an
    // empty string here means that no key is set.
    for (const Case c :
         {Case{"", ""}, Case{"", "list"}, Case{"outer", ""}, Case{"outer", "list"}}) {
        SCOPED_TRACE(std::string("lazy key \"") + c.lazy_key + "\", content key \"" +
                     c.content_key + "\"");
        int builds = 0;
        const auto view = [&](int count) {
            // The count is both the dependency and the builder's argument, so the content is a
            // function of the very value that is compared.
            auto list = E::lazy(count, [&builds, c](int n) {
                ++builds;
                auto column = E::column({});
                for (int i = 0; i < n; ++i)
                    column = column.push(E::text("Filter " + std::to_string(i + 1))
                                             .key("filter" + std::to_string(i)));
                auto shown = E::scrollable(column);
                return std::string(c.content_key).empty() ? shown : shown.key(c.content_key);
            });
            if (!std::string(c.lazy_key).empty())
                list = list.key(c.lazy_key);
            return E::column({E::text("Filters"), list});
        };
        render(view(3));
        show();
        ASSERT_EQ(builds, 1);
        render(view(3));
        EXPECT_EQ(builds, 1) << "an equal dependency builds nothing";
        // The lazy element counts once, however many items its content holds.
        EXPECT_EQ(reconciler->stats().unbuilt, 1U);
        // Going from 3 to 4 items adds the key "filter3", whose text counts from 1 and so reads
        // "Filter 4".
        render(view(4));
        EXPECT_EQ(builds, 2) << "a changed one builds the content again";
        EXPECT_EQ(keyed<QLabel>("filter3")->text(), "Filter 4");
    }
}

TEST_F(ReconcilerTest, AnUnbuiltLazyElementsMessagesGoThroughTheNewestMapsAndBuildItAgain) {
    const std::vector<std::string> names{"Low", "Mid", "High"};
    int builds = 0;
    render(lazy_rows(names, 0, builds));
    show();
    // Only the offset of the surrounding map changes here. The names are equal, so the build count
    // stays at 3 from the first view.
    render(lazy_rows(names, 1000, builds));
    ASSERT_EQ(builds, 3);
    auto* press = keyed<QPushButton>("press1");
    ASSERT_NE(press, nullptr);
    QTest::mouseClick(press, Qt::LeftButton);
    // The button sends its number 1 and the newest map adds 1000. The offset of 0 under which the
    // row was built would have given 1.
    EXPECT_EQ(sent, (std::vector<Msg>{Pressed{1001}}));
    // What the message asked may have changed the row's widgets though its
    // dependency stays: the row is built and patched again.
    render(lazy_rows(names, 1000, builds));
    // Only the row that sent the message is built again, so the total goes from 3 to 4 and the
    // other two stay unbuilt. Its button is patched, not replaced.
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(reconciler->stats().unbuilt, 2U);
    EXPECT_EQ(keyed<QPushButton>("press1"), press);
    render(lazy_rows(names, 1000, builds));
    // The extra build happens once per message; with no new one the row is skipped again.
    EXPECT_EQ(builds, 4);
}

// The arguments are, in order, enabled, pressed, hovered and focused. Each line switches off the
// winner of the line before and leaves the weaker flags set, so the whole order of precedence is
// walked from Disabled down to Idle.
TEST(ButtonStatus, PressedAndDisabledWinOverHoverAndHoverOverFocus) {
    using S = ui::WidgetStatus;
    EXPECT_EQ(ui::status_of(false, true, true, true), S::Disabled);
    EXPECT_EQ(ui::status_of(true, true, true, true), S::Pressed);
    EXPECT_EQ(ui::status_of(true, false, true, true), S::Hovered);
    EXPECT_EQ(ui::status_of(true, false, false, true), S::Focused);
    EXPECT_EQ(ui::status_of(true, false, false, false), S::Idle);
    const ui::Theme theme;
    // The hover status has to be visible: a theme with equal backgrounds would make the
    // distinction pointless.
    EXPECT_NE(ui::primary_button(theme, S::Hovered).background,
              ui::primary_button(theme, S::Idle).background);
}

} // namespace

namespace {

// A column held within the view of the scroll area it lies in: beside a
// taller sibling its last row shows without scrolling, it follows the view
// as the window resizes, and where the view is too short it keeps what its
// content needs (the area scrolls) instead of cutting it.
TEST_F(ReconcilerTest, AColumnHeldWithinTheViewEndsInsideItBesideATallerSibling) {
    // A block 120 high, a stretch and a button: the stretch pushes the button to the column's
    // foot, so the button's place shows where the column ends.
    auto column = E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(120)),
                             E::vertical_space(), E::button("Save").key("save")})
                      .width(ui::Length::fixed(100))
                      .height(ui::Length::fill())
                      .within_view()
                      .key("column");
    // Taller than every window height tried, so the scrolled content is always higher than the
    // view and a column that simply filled it would end far below.
    auto tall = E::space(ui::Length::fixed(50), ui::Length::fixed(900));
    render(E::scrollable(E::container(E::row({column, tall}).height(ui::Length::fill()))
                             .padding(ui::Padding::all(16))
                             .height(ui::Length::fill()))
               .width(ui::Length::fill())
               .height(ui::Length::fill())
               .key("area"));
    show();
    auto* area = keyed<QScrollArea>("area");
    QWidget* save = reconciler->widget_for_key("save");
    QWidget* held = reconciler->widget_for_key("column");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(save, nullptr);
    // Gives the button's rectangle in the coordinates of the viewport. Layout requests posted by
    // the resize are delivered first, since until then the widgets still have their old places.
    const auto save_in_view = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        const QRect r(save->mapTo(area->viewport(), QPoint(0, 0)), save->size());
        return r;
    };
    // The heights go up and then down, so the column has to shrink again as well as grow.
    for (int height : {300, 500, 240}) {
        SCOPED_TRACE(height);
        window.resize(400, height);
        const QRect r = save_in_view();
        EXPECT_TRUE(area->viewport()->rect().contains(r)) << "the button shows without scrolling";
        // Rules out that the button shows only because the area was scrolled down to it.
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
        // The column ends the view's padding above the view's foot.
        EXPECT_EQ(held->mapTo(area->viewport(), QPoint(0, held->height())).y(),
                  area->viewport()->height() - 16);
    }
    // The block of 120 alone is taller than this window, so following the view would cut the
    // column; it has to stop at its minimum size.
    window.resize(400, 100);
    // Called for the layout pass it runs; the rectangle is not needed.
    save_in_view();
    EXPECT_GE(held->height(), held->minimumSizeHint().height()) << "nothing of it is cut";
    EXPECT_GE(save->y(), 120) << "the button stays below what comes before it";
}

} // namespace

namespace {

// A container's text colour reaches the texts inside it, not the label of a
// button Qt draws on its own light face.
TEST_F(ReconcilerTest, AContainersTextColourLeavesAQtDrawnButtonsLabelAlone) {
    // Sets the text colour and nothing else, so the button is given no style of its own and keeps
    // the face Qt draws.
    ui::ContainerStyle light;
    light.text = ui::Color::rgb8(230, 230, 230);
    render(E::container(E::column({E::text("Label").key("label"),
                                   E::button("Plain").on_press(Pressed{1}).key("plain")}))
               .style(light));
    show();
    QWidget* label = reconciler->widget_for_key("label");
    QWidget* plain = reconciler->widget_for_key("plain");
    ASSERT_TRUE(label && plain);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(230, 230, 230));
    // Compared with the application's palette rather than a fixed colour, because the default
    // differs between platforms and styles.
    EXPECT_EQ(plain->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::ButtonText));
}

} // namespace

} // namespace reconciler_tests
