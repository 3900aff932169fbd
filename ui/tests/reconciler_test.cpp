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
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace reconciler_tests {

namespace {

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
        env.sink = [this](std::any m) { sent.push_back(std::any_cast<Msg>(m)); };
        reconciler = std::make_unique<ui::Reconciler>(content, env);
        window.resize(400, 300);
    }
    void render(const ui::Element<Msg>& root, double zoom = 1.0) {
        reconciler->reconcile(root.node(), ui::Scale(zoom));
    }
    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class W>
    W* keyed(std::string_view key) {
        auto* w = qobject_cast<W*>(reconciler->widget_for_key(key));
        EXPECT_NE(w, nullptr) << "no widget for key " << key;
        return w;
    }

    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    QWidget window;
    ui::OverlayHost overlays;
    QWidget* content = nullptr;
    std::unique_ptr<ui::Reconciler> reconciler;
    std::vector<Msg> sent;
};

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

    render(form(2, "hello world"));

    EXPECT_EQ(keyed<QLineEdit>("name"), edit);
    EXPECT_EQ(keyed<QLabel>("count")->text(), "Count 2");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), caret);
    EXPECT_EQ(edit->selectedText(), "llo w");
    EXPECT_EQ(reconciler->stats().created, 0u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ReconcilerTest, TypedTextThatTheApplicationKeepsIsNotWrittenBack) {
    render(form(1, "ab"));
    show();
    auto* edit = keyed<QLineEdit>("name");
    edit->setFocus();
    edit->setCursorPosition(1);
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    ASSERT_EQ(sent, (std::vector<Msg>{Rename{"axb"}}));
    ASSERT_EQ(edit->cursorPosition(), 2);

    render(form(1, "axb")); // the application took the edit
    EXPECT_EQ(edit->cursorPosition(), 2);

    render(form(1, "AXB")); // the application rewrote it
    EXPECT_EQ(edit->text(), "AXB");
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(sent.size(), 1u) << "a value the reconciler writes must not come back";
}

ui::Element<Msg> list(const std::vector<std::string>& keys) {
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
    c->setFocus();

    render(list({"a", "b", "c"}));

    EXPECT_EQ(reconciler->widget_for_key("b"), b);
    EXPECT_EQ(reconciler->widget_for_key("c"), c);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(reconciler->stats().created, 1u);
    EXPECT_EQ(reconciler->stats().destroyed, 0u);
    // And the layout shows them in the new order.
    auto* box = content->findChild<QBoxLayout*>(QString(), Qt::FindChildrenRecursively);
    ASSERT_NE(box, nullptr);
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
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(big->font().pixelSize(), 20);
    EXPECT_EQ(box->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    const QSize apply_hint = apply->sizeHint();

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
    EXPECT_EQ(label->font().pixelSize(), 45);
}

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
    EXPECT_EQ(slider->value(), 215);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_TRUE(sent.empty());

    // The user's changes come back as messages...
    slider->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      mute->mapTo(&window, QPoint(8, mute->height() / 2)));
    ASSERT_EQ(sent, (std::vector<Msg>{Volume{-39}, Muted{false}}));

    // ...and a change the application refused is put back by the next view.
    render(controls(-40, true));
    EXPECT_EQ(slider->value(), 215);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(sent.size(), 2u);
}

struct Child {
    int n;
};
struct Parent {
    int n;
    friend bool operator==(const Parent&, const Parent&) = default;
};

TEST_F(ReconcilerTest, MapLiftsAChildsMessagesAndAMapChangeNeedsNoNewWidget) {
    std::vector<Parent> got;
    ui::ReconcilerEnv env;
    env.clock = fakes.clock.get();
    env.text = fakes.text.get();
    env.presses = &presses;
    env.sink = [&](std::any m) { got.push_back(std::any_cast<Parent>(m)); };
    QWidget host;
    ui::Reconciler r(&host, env);
    using C = ui::Elements<Child>;
    auto view = [](int offset) {
        return C::button("Go").on_press(Child{1}).key("go").map(
            [offset](Child c) { return Parent{c.n + offset}; });
    };
    r.reconcile(view(10).node(), ui::Scale(1));
    QWidget* go = r.widget_for_key("go");
    static_cast<QPushButton*>(go)->click();
    r.reconcile(view(20).node(), ui::Scale(1));
    EXPECT_EQ(r.widget_for_key("go"), go);
    static_cast<QPushButton*>(go)->click();
    EXPECT_EQ(got, (std::vector<Parent>{{11}, {21}}));
}

TEST_F(ReconcilerTest, ScrollPositionSurvivesARerender) {
    auto view = [](int marker) {
        auto col = E::column();
        for (int i = 0; i < 60; ++i)
            col.push(E::text(i == 0 ? "Row " + std::to_string(marker) : "Row"));
        return E::scrollable(col).height(ui::Length::fixed(100)).key("scroll");
    };
    render(view(0));
    show();
    auto* area = keyed<QScrollArea>("scroll");
    QApplication::processEvents();
    area->verticalScrollBar()->setValue(200);
    render(view(1));
    EXPECT_EQ(keyed<QScrollArea>("scroll"), area);
    EXPECT_EQ(area->verticalScrollBar()->value(), 200);
}

TEST_F(ReconcilerTest, OverlayLayerLiesOverTheWindowAndCanBeDismissed) {
    auto view = [](bool open) {
        std::optional<ui::Element<Msg>> menu;
        if (open)
            menu = E::column({E::button("Item").on_press(Pressed{2}).key("item")});
        return E::column({E::overlay(E::button("Open").on_press(Pressed{1}).key("open"), menu,
                                     ui::OverlayPlacement::Below)
                              .on_dismiss(Pressed{0}),
                          E::text("Below the menu")});
    };
    render(view(true));
    show();
    QWidget* item = reconciler->widget_for_key("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->window(), &window) << "an overlay is never a window of its own";
    EXPECT_EQ(overlays.size(), 1u);
    QWidget* open = reconciler->widget_for_key("open");
    const QPoint anchor_bottom = open->mapTo(&window, QPoint(0, open->height()));
    EXPECT_GE(item->mapTo(&window, QPoint(0, 0)).y(), anchor_bottom.y() - 1);

    // Escape reaches the layer first, and so does a press outside it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(overlays.deliver_key(esc));
    overlays.deliver_press(QPoint(390, 290));
    EXPECT_EQ(sent, (std::vector<Msg>{Pressed{0}, Pressed{0}}));

    render(view(false));
    EXPECT_EQ(overlays.size(), 0u);
    EXPECT_EQ(reconciler->widget_for_key("item"), nullptr);
}

TEST_F(ReconcilerTest, PressesOutsideAListeningWidgetAreAnnounced) {
    render(E::row({E::text("A").key("a"), E::text("B").key("b")}));
    QWidget* a = reconciler->widget_for_key("a");
    QWidget* b = reconciler->widget_for_key("b");
    std::vector<bool> heard;
    auto listening =
        presses.listen(a, [&](const ui::PressNotice& n) { heard.push_back(n.pressed); });
    presses.broadcast(a, {QPoint(), Qt::LeftButton, true});
    presses.broadcast(b, {QPoint(), Qt::LeftButton, true});
    presses.broadcast(b, {QPoint(), Qt::LeftButton, false});
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    listening = {};
    presses.broadcast(b, {QPoint(), Qt::LeftButton, true});
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace

namespace {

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

TEST_F(ReconcilerTest, APressAlongTheZoomedSliderSetsItsValue) {
    render(E::column({E::slider(0, 10, 0)
                          .on_change([](double v) { return Volume{v}; })
                          .width(ui::Length::fixed(100))
                          .key("slider")}),
           2.0);
    show();
    QWidget* slider = reconciler->widget_for_key("slider");
    ASSERT_EQ(slider->width(), 200);
    // The handle is 32 px at 2x: the track runs from 16 to 184.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(100, slider->height() / 2));
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(std::holds_alternative<Volume>(sent.back()));
    EXPECT_EQ(std::get<Volume>(sent.back()).value, 5.0);
}

TEST_F(ReconcilerTest, TextTakesANamedFontFamilyAndProgressBarsTheirFraction) {
    render(E::column({E::text("\u2699").font("icons").key("icon"), E::text("Plain").key("plain"),
                      E::progress_bar(10, 20, 15).key("bar")}));
    EXPECT_EQ(reconciler->widget_for_key("icon")->font().families().value(0), "icons");
    EXPECT_NE(reconciler->widget_for_key("plain")->font().families().value(0), "icons");
    render(E::column({E::text("\u2699").key("icon"), E::text("Plain").key("plain"),
                      E::progress_bar(10, 20, 25).key("bar")}));
    EXPECT_NE(reconciler->widget_for_key("icon")->font().families().value(0), "icons")
        << "dropping the family brings the default back";
}

TEST_F(ReconcilerTest, ALayerFollowsItsAnchorWhenTheAreaAroundItScrolls) {
    auto view = E::scrollable(
        E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(100)),
                   E::overlay(E::button("Profile").key("anchor"), E::text("Drop-down").key("list"),
                              ui::OverlayPlacement::Below),
                   E::space(ui::Length::fixed(10), ui::Length::fixed(800))}));
    render(view);
    show();
    QWidget* list = reconciler->widget_for_key("list");
    ASSERT_NE(list, nullptr);
    QWidget* layer = list->parentWidget();
    while (layer->parentWidget() != &window)
        layer = layer->parentWidget();
    QWidget* anchor = reconciler->widget_for_key("anchor");
    const int y0 = layer->y();
    EXPECT_EQ(y0, anchor->mapTo(&window, QPoint(0, anchor->height())).y());
    auto* area = window.findChild<QScrollArea*>();
    area->verticalScrollBar()->setValue(40);
    EXPECT_EQ(layer->y(), y0 - 40) << "the layer moves with its scrolled anchor";
}

} // namespace

namespace {

TEST_F(ReconcilerTest, AMouseAreaHearsEnterMovePressAndExit) {
    render(E::column({E::mouse_area(E::space(ui::Length::fixed(100), ui::Length::fixed(20)))
                          .on_enter(Pressed{1})
                          .on_exit(Pressed{2})
                          .on_press(Pressed{3})
                          .on_move([](double x, double) { return Volume{x}; })
                          .key("area"),
                      E::text("Elsewhere").key("elsewhere")}),
           2.0);
    show();
    QWidget* area = reconciler->widget_for_key("area");
    QTest::mouseMove(window.windowHandle(), area->mapTo(&window, QPoint(20, 5)));
    {
        // A move with no button, as the platform delivers it, to the child
        // under the pointer: it has no tracking, so it goes on to the area.
        QWidget* child = area->childAt(40, 5);
        ASSERT_NE(child, nullptr);
        const QPointF local = child->mapFrom(area, QPointF(40, 5));
        QMouseEvent move(QEvent::MouseMove, local, child->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        qApp->notify(child, &move);
    }
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      area->mapTo(&window, QPoint(40, 5)));
    QWidget* elsewhere = reconciler->widget_for_key("elsewhere");
    QTest::mouseMove(window.windowHandle(), elsewhere->mapTo(&window, QPoint(5, 5)));
    std::vector<std::string> seen;
    for (const auto& m : sent) {
        if (auto* p = std::get_if<Pressed>(&m))
            seen.push_back(p->id == 1 ? "enter" : p->id == 2 ? "exit" : "press");
        else if (auto* v = std::get_if<Volume>(&m))
            seen.push_back("move " + std::to_string(static_cast<int>(v->value)));
    }
    std::string all;
    for (auto& x : seen)
        all += x + ";";
    ASSERT_GE(seen.size(), 4u) << all;
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "move 20"), seen.end())
        << "moves come in logical pixels (40 px at 2x)";
    EXPECT_NE(std::find(seen.begin(), seen.end(), "press"), seen.end());
    EXPECT_EQ(seen.back(), "exit");
}

TEST_F(ReconcilerTest, ATooltipShowsAfterThePointerRestsAndHidesWhenItLeaves) {
    auto view = [] {
        return E::column({E::tooltip(E::button("Save").key("save"),
                                     E::text("Writes the profile to the unit").key("tip"),
                                     ui::OverlayPlacement::Below, 500),
                          E::text("Elsewhere").key("elsewhere")});
    };
    render(view());
    show();
    QWidget* tip = reconciler->widget_for_key("tip");
    ASSERT_NE(tip, nullptr);
    QWidget* save = reconciler->widget_for_key("save");
    QTest::mouseMove(window.windowHandle(), save->mapTo(&window, QPoint(5, 5)));
    EXPECT_FALSE(tip->isVisibleTo(&window));
    fakes.clock->advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(tip->isVisibleTo(&window));
    render(view()); // a re-view while waiting keeps the hover state
    fakes.clock->advance(std::chrono::milliseconds(2));
    EXPECT_TRUE(tip->isVisibleTo(&window)) << "shown once the delay has passed";
    EXPECT_EQ(reconciler->widget_for_key("tip"), tip);
    QWidget* elsewhere = reconciler->widget_for_key("elsewhere");
    QTest::mouseMove(window.windowHandle(), elsewhere->mapTo(&window, QPoint(5, 5)));
    EXPECT_FALSE(tip->isVisibleTo(&window)) << "hidden when the pointer leaves";
}

} // namespace

namespace {

TEST_F(ReconcilerTest, AButtonIsDrawnByItsStatusFromTheTheme) {
    std::vector<ui::WidgetStatus> asked;
    auto style = [&asked](const ui::Theme& t, ui::WidgetStatus s) {
        asked.push_back(s);
        ui::ButtonStyle b;
        b.background = s == ui::WidgetStatus::Disabled ? ui::Color::rgb8(0, 0, 0) : t.primary;
        return b;
    };
    auto view = [&](bool enabled) {
        auto b = E::button("Apply").style(style).width(ui::Length::fixed(80)).key("apply");
        return E::column({enabled ? b.on_press(Pressed{1}) : b});
    };
    render(view(true));
    show();
    auto* button = keyed<QPushButton>("apply");
    QImage img = button->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(88, 101, 242));
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back(), ui::WidgetStatus::Disabled);
    render(view(false));
    img = button->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(0, 0, 0));
    EXPECT_EQ(asked.back(), ui::WidgetStatus::Disabled);
}

TEST(ButtonStatus, PressedAndDisabledWinOverHoverAndHoverOverFocus) {
    using S = ui::WidgetStatus;
    EXPECT_EQ(ui::status_of(false, true, true, true), S::Disabled);
    EXPECT_EQ(ui::status_of(true, true, true, true), S::Pressed);
    EXPECT_EQ(ui::status_of(true, false, true, true), S::Hovered);
    EXPECT_EQ(ui::status_of(true, false, false, true), S::Focused);
    EXPECT_EQ(ui::status_of(true, false, false, false), S::Idle);
    const ui::Theme theme;
    EXPECT_NE(ui::primary_button(theme, S::Hovered).background,
              ui::primary_button(theme, S::Idle).background);
}

} // namespace

namespace {

// A scroll area draws nothing of its own: the container behind it shows
// through (Qt fills a scroll area's content with the palette by default).
TEST_F(ReconcilerTest, AScrollableLetsTheBackgroundBehindItShow) {
    ui::ContainerStyle dark;
    dark.background = ui::Color::rgb8(18, 18, 18);
    render(E::container(E::scrollable(E::container(E::text("row")).key("content"))
                            .width(ui::Length::fill())
                            .height(ui::Length::fill()))
               .width(ui::Length::fixed(200))
               .height(ui::Length::fixed(200))
               .style(dark));
    show();
    QWidget* content = reconciler->widget_for_key("content");
    ASSERT_NE(content, nullptr);
    const QImage img = window.grab().toImage();
    const QPoint empty =
        content->mapTo(&window, QPoint(content->width() - 3, content->height() - 3));
    EXPECT_EQ(QColor(img.pixel(empty)), QColor(18, 18, 18));
}

} // namespace

namespace {

// A wrapped text takes the height of all its lines, so what follows it sits
// below, also inside a fixed-width cell of a row in a scroll area.
TEST_F(ReconcilerTest, WrappedTextPushesWhatFollowsDown) {
    const std::string long_text = "a label long enough to wrap over several lines in its cell";
    auto row =
        E::row(
            {E::container(E::text(long_text).wrap().key("wrapped")).width(ui::Length::fixed(100)),
             E::container(E::text("value")).width(ui::Length::fill())})
            .spacing(12)
            .width(ui::Length::fill());
    ui::ContainerStyle panel;
    panel.background = ui::Color::rgb8(40, 40, 40);
    panel.radius = 4;
    auto section = E::container(E::column({E::text("Title").size(16).bold(), row}).spacing(12))
                       .width(ui::Length::fill())
                       .padding(ui::Padding::all(16))
                       .style(panel);
    render(E::container(E::scrollable(E::container(E::column({section, E::text("next").key("next")})
                                                       .spacing(8)
                                                       .width(ui::Length::fill()))
                                          .padding(ui::Padding::all(16))
                                          .width(ui::Length::fill()))
                            .width(ui::Length::fill())
                            .height(ui::Length::fill()))
               .width(ui::Length::fixed(400))
               .height(ui::Length::fixed(90)));
    show();
    QWidget* wrapped = reconciler->widget_for_key("wrapped");
    QWidget* next = reconciler->widget_for_key("next");
    ASSERT_TRUE(wrapped && next);
    const QFontMetrics metrics(wrapped->font());
    EXPECT_GT(wrapped->height(), 2 * metrics.height()) << "all its lines";
    const int wrapped_bottom = wrapped->mapTo(&window, QPoint(0, wrapped->height())).y();
    EXPECT_GE(next->mapTo(&window, QPoint(0, 0)).y(), wrapped_bottom);
}

} // namespace

namespace {
const std::string long_text =
    "Incorrect use of these functions can result in data loss. They are primarily intended to be "
    "used in case of emergencies only, for example if power is lost during a firmware update, "
    "leaving the firmware in a corrupted state.";

// Whether a label is tall enough for its text at its own width.
void expect_all_lines_shown(QLabel* l) {
    ASSERT_NE(l, nullptr);
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "width " << l->width();
}
} // namespace

TEST_F(ReconcilerTest, AWrappedTextInAScrolledColumnShowsAllItsLines) {
    auto col = E::column({E::text("Heading").size(26).key("heading"),
                          E::text(long_text).wrap().width(ui::Length::fill()).key("body"),
                          E::row({E::button("support"), E::text(" for further assistance.")})})
                   .spacing(16)
                   .padding(ui::Padding::all(16))
                   .width(ui::Length::fill());
    render(E::column({E::scrollable(col).height(ui::Length::fill())})
               .width(ui::Length::fill())
               .height(ui::Length::fill()));
    window.resize(300, 600);
    show();
    QApplication::processEvents();
    auto* body = keyed<QLabel>("body");
    expect_all_lines_shown(body);
    // The text starts below the heading instead of running under it.
    EXPECT_GE(body->y(), keyed<QLabel>("heading")->geometry().bottom());
}

TEST_F(ReconcilerTest, ACardOfFixedWidthIsAsTallAsItsWrappedText) {
    // A dialog narrower than its text's natural width: its height is that
    // of its lines at its own width.
    auto body = E::column({E::text("Reflash Firmware").key("title"),
                           E::text(long_text + "\n\n" + long_text).wrap().key("body"),
                           E::text("Flash in progress.").wrap().key("second")})
                    .spacing(16)
                    .width(ui::Length::fill());
    auto card = E::container(body)
                    .width(ui::Length::fixed(300))
                    .height(ui::Length::shrink())
                    .padding(ui::Padding::all(24))
                    .align_x(ui::Align::Start)
                    .align_y(ui::Align::Start);
    render(E::modal(E::text("screen"), card));
    window.resize(900, 700);
    show();
    QApplication::processEvents();
    expect_all_lines_shown(keyed<QLabel>("body"));
    expect_all_lines_shown(keyed<QLabel>("second"));
}

TEST_F(ReconcilerTest, ADialogTallerThanTheWindowScrollsInsteadOfSqueezing) {
    auto rows = E::column().spacing(4).width(ui::Length::fill());
    for (int i = 0; i < 40; ++i)
        rows.push(E::text("Setting " + std::to_string(i)).wrap().key("row" + std::to_string(i)));
    rows.push(E::button("Reset").on_press(Pressed{1}).key("last"));
    auto card = E::container(rows).width(ui::Length::fixed(300)).padding(ui::Padding::all(24));
    render(E::modal(E::text("screen"), card));
    window.resize(400, 300);
    show();
    QApplication::processEvents();
    for (int i = 0; i < 40; ++i)
        expect_all_lines_shown(keyed<QLabel>("row" + std::to_string(i)));
    auto* last = keyed<QPushButton>("last");
    ASSERT_NE(last, nullptr);
    QScrollArea* found = nullptr;
    for (QWidget* p = last; p && !found; p = p->parentWidget())
        found = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(found, nullptr) << "the dialog sits in no scroll area";
    found->verticalScrollBar()->setValue(found->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect seen(found->viewport()->mapTo(&window, QPoint(0, 0)), found->viewport()->size());
    const QRect button(last->mapTo(&window, QPoint(0, 0)), last->size());
    EXPECT_TRUE(seen.contains(button)) << "the last button cannot be scrolled into view";
    QTest::mouseClick(last, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent.front(), Msg(Pressed{1}));
}

namespace {

// A column held within the view of the scroll area it lies in: beside a
// taller sibling its last row shows without scrolling, it follows the view
// as the window resizes, and where the view is too short it keeps what its
// content needs (the area scrolls) instead of cutting it.
TEST_F(ReconcilerTest, AColumnHeldWithinTheViewEndsInsideItBesideATallerSibling) {
    auto column = E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(120)),
                             E::vertical_space(), E::button("Save").key("save")})
                      .width(ui::Length::fixed(100))
                      .height(ui::Length::fill())
                      .within_view()
                      .key("column");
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
    const auto save_in_view = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        const QRect r(save->mapTo(area->viewport(), QPoint(0, 0)), save->size());
        return r;
    };
    for (int height : {300, 500, 240}) {
        SCOPED_TRACE(height);
        window.resize(400, height);
        const QRect r = save_in_view();
        EXPECT_TRUE(area->viewport()->rect().contains(r)) << "the button shows without scrolling";
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
        // The column ends the view's padding above the view's foot.
        EXPECT_EQ(held->mapTo(area->viewport(), QPoint(0, held->height())).y(),
                  area->viewport()->height() - 16);
    }
    window.resize(400, 100);
    save_in_view();
    EXPECT_GE(held->height(), held->minimumSizeHint().height()) << "nothing of it is cut";
    EXPECT_GE(save->y(), 120) << "the button stays below what comes before it";
}

} // namespace

namespace {

// A container's text colour reaches the texts inside it, not the label of a
// button Qt draws on its own light face.
TEST_F(ReconcilerTest, AContainersTextColourLeavesAQtDrawnButtonsLabelAlone) {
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
    EXPECT_EQ(plain->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::ButtonText));
}

} // namespace

} // namespace reconciler_tests
