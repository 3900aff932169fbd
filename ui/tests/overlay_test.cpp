/*
 * Drives pop-ups through a running program with real window input and checks where they lie, which
 * presses and keys they get and how they close. Two programs share one update function, which
 * flips or clears the open flag and logs every message, so the log shows both what was sent and in
 * which order. The view puts the pop-up in the tree only while the flag is set, so a click travels
 * from the window through a widget's message to the state, and the next view opens or closes the
 * layer. Input is sent to the window handle rather than to a widget, which leaves the choice of
 * receiver to the code under test. The tests settle the harness after input before they read the
 * state or look up widgets.
 */
#include "ui/overlay_host.h"
#include "ui/testing/harness.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace overlay_tests {

namespace {

struct Toggle {};
struct Dismiss {};
struct Pick {
    int item;
};
using Msg = std::variant<Toggle, Dismiss, Pick>;
struct State {
    bool open = false;
    std::vector<std::string> log;
};

// The state starts closed, and a Toggle opens it. Picking an item closes the list in the update
// function itself, so no Dismiss is needed on that path, and a log of "toggle", "pick 1" shows
// that a click inside the list did not also count as a press outside.
ui::Program<State, Msg> menu_program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (std::holds_alternative<Toggle>(m)) {
            s.open = !s.open;
            s.log.push_back("toggle");
        } else if (std::holds_alternative<Dismiss>(m)) {
            s.open = false;
            s.log.push_back("dismiss");
        } else {
            s.open = false;
            s.log.push_back("pick " + std::to_string(std::get<Pick>(m).item));
        }
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        using E = ui::Elements<Msg>;
        // Stays empty while closed: the overlay element and its anchor remain in the tree, and
        // only the list comes and goes.
        std::optional<ui::Element<Msg>> list;
        if (s.open)
            list = E::column({E::button("First").on_press(Pick{1}).key("first"),
                              E::button("Second").on_press(Pick{2}).key("second")});
        // The text input comes right after the anchor so that the open list falls over it, and the
        // vertical space pushes the last button away from the list, where a press is clearly
        // outside.
        return E::column({E::overlay(E::button("Profile").on_press(Toggle{}).key("anchor"), list,
                                     ui::OverlayPlacement::Below)
                              .on_dismiss(Dismiss{}),
                          E::text_input("Name", "")
                              .on_input([](std::string) { return Msg(Dismiss{}); })
                              .key("name"),
                          E::vertical_space(),
                          E::button("Elsewhere").on_press(Toggle{}).key("elsewhere")})
            .spacing(6)
            .padding(ui::Padding::all(10));
    };
    return p;
}

// Gives the widget's centre in the coordinates of its window, which is what a click sent to the
// window handle needs.
QPoint centre_in_window(QWidget* w) {
    return w->mapTo(w->window(), w->rect().center());
}

TEST(Overlays, ADropDownLiesOverTheContentGetsItsClicksAndClosesOnAPressOutside) {
    ui::testing::Harness<State, Msg> h(menu_program(), {});
    ui::WindowSettings ws;
    ws.size = {300, 240};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    QWidget* anchor = h.core().reconciler(id)->widget_for_key("anchor");

    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre_in_window(anchor));
    h.settle();
    ASSERT_TRUE(h.state().open);
    QWidget* first = h.core().reconciler(id)->widget_for_key("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->window(), win) << "drop-downs live in the window, not in Qt::Popup windows";
    // The list covers the text input under it; clicks there reach the list.
    QWidget* name = h.core().reconciler(id)->widget_for_key("name");
    // Climbs from the button to the column that holds it and then to the layer. This relies on the
    // column being the layer's direct child, which the next assertion confirms by finding the
    // window one level further up.
    QWidget* layer = first->parentWidget()->parentWidget();
    ASSERT_EQ(layer->parentWidget(), win);
    // Proves that the list really overlaps the input; without an overlap the click below would say
    // nothing about which of the two gets it.
    EXPECT_TRUE(layer->geometry().intersects(QRect(name->mapTo(win, QPoint(0, 0)), name->size())));
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre_in_window(first));
    h.settle();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(h.state().log, (std::vector<std::string>{"toggle", "pick 1"}));
    EXPECT_EQ(h.core().overlays(id)->size(), 0u);

    // Open again, then press outside the list: it is dismissed, and the
    // press still reaches the button there.
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre_in_window(anchor));
    h.settle();
    QWidget* elsewhere = h.core().reconciler(id)->widget_for_key("elsewhere");
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre_in_window(elsewhere));
    h.settle();
    // One click outside yields two messages, and their order matters: the dismiss closes the list
    // first, then the button's own toggle flips the flag from false to true. In the other order
    // the toggle would close the list and the dismiss would leave it closed.
    EXPECT_EQ(h.state().log,
              (std::vector<std::string>{"toggle", "pick 1", "toggle", "dismiss", "toggle"}));
}

// A pop-up box with a shadow, below its anchor.
ui::Program<State, Msg> shadow_program(std::optional<ui::Shadow> shadow) {
    // Keeps the update function and replaces only the view, so the log and the open flag behave as
    // in the menu.
    ui::Program<State, Msg> p = menu_program();
    p.view = [shadow](const State& s, ui::WindowId) {
        using E = ui::Elements<Msg>;
        ui::ContainerStyle box;
        box.background = ui::Color::rgb8(40, 40, 40);
        box.radius = 5;
        box.shadow = shadow;
        std::optional<ui::Element<Msg>> popup;
        if (s.open)
            popup = E::container(E::text("Inside").key("inside"))
                        .width(ui::Length::fixed(120))
                        .height(ui::Length::fixed(60))
                        .style(box)
                        .key("box");
        // The padding of 40 leaves room to the left of the box for the shadow and for the probe
        // taken 20 pixels out.
        return E::column({E::overlay(E::button("Open").on_press(Toggle{}).key("anchor"), popup,
                                     ui::OverlayPlacement::Below)
                              .gap(4)
                              .on_dismiss(Dismiss{}),
                          E::vertical_space()})
            .padding(ui::Padding::all(40));
    };
    return p;
}

TEST(Overlays, AShadowIsDrawnAroundThePopUpBoxWithoutMovingOrWideningIt) {
    // What one run leaves behind for comparison once its window is gone: the box without its
    // shadow, in window coordinates, and a picture of the whole window.
    struct Seen {
        QRect box;
        QImage picture;
    };
    // Runs the program once in a harness of its own, so the runs with and without a shadow share
    // no state. The checks inside are EXPECT ones because gtest's ASSERT macros return without a
    // value, which a function returning Seen cannot do.
    const auto open = [](std::optional<ui::Shadow> shadow) {
        ui::testing::Harness<State, Msg> h(shadow_program(shadow), {});
        ui::WindowSettings ws;
        ws.size = {320, 260};
        const ui::WindowId id = h.open_window(ws);
        QWidget* win = h.core().window(id);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(win));
        QWidget* anchor = h.core().reconciler(id)->widget_for_key("anchor");
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre_in_window(anchor));
        h.settle();
        EXPECT_TRUE(h.state().open);
        QWidget* inside = h.core().reconciler(id)->widget_for_key("inside");
        auto* layer = dynamic_cast<ui::OverlayLayer*>(inside->parentWidget());
        // Goes up from the text until a parent turns out to be the layer, so the number of widgets
        // between them does not matter.
        for (QWidget* w = inside; w && !layer; w = w->parentWidget())
            layer = dynamic_cast<ui::OverlayLayer*>(w);
        EXPECT_NE(layer, nullptr);
        // The picture has to be taken here, before the press on the shadow closes the pop-up.
        Seen seen{layer ? layer->visible_geometry() : QRect(), win->grab().toImage()};
        // 4 px below the anchor, its left edge on the anchor's.
        const QRect a(anchor->mapTo(win, QPoint(0, 0)), anchor->size());
        EXPECT_EQ(seen.box.left(), a.left());
        // QRect::bottom() is the last row inside the rectangle, so the 1 steps to the first row
        // below the anchor and the 4 is the gap set in the view.
        EXPECT_GE(seen.box.top(), a.bottom() + 1 + 4);
        // A press on the shadow is outside the pop-up: it closes it.
        if (shadow) {
            // Four pixels left of the box is within the drawn shadow but outside the visible
            // geometry.
            QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {},
                              QPoint(seen.box.left() - 4, seen.box.center().y()));
            h.settle();
            EXPECT_FALSE(h.state().open);
            EXPECT_EQ(h.state().log.back(), "dismiss");
        }
        return seen;
    };
    const Seen plain = open(std::nullopt);
    const Seen shaded = open(ui::Shadow{ui::Color::rgb8(0, 0, 0), 0, 0, 16});
    EXPECT_EQ(plain.box.size(), QSize(120, 60));
    EXPECT_EQ(shaded.box, plain.box);
    const auto grey = [](const QImage& image, QPoint at) { return qGray(image.pixel(at)); };
    // The probes lie 2 pixels left of the box, 3 rows below it and 20 pixels to its left. With a
    // shadow value of 16, the last one is out of reach.
    const QPoint left_of(shaded.box.left() - 2, shaded.box.center().y());
    const QPoint below(shaded.box.center().x(), shaded.box.bottom() + 3);
    const QPoint beyond(shaded.box.left() - 20, shaded.box.center().y());
    for (const QPoint at : {left_of, below}) {
        SCOPED_TRACE(::testing::Message() << at.x() << "," << at.y());
        // Compares the same pixel in both pictures, which works because the box did not move. The
        // shadow has to darken it by more than 40 of the 255 grey levels, so a barely visible one
        // fails.
        EXPECT_LT(grey(shaded.picture, at), grey(plain.picture, at) - 40);
    }
    // Darkest next to the box, nothing past the blur's reach.
    EXPECT_LT(grey(shaded.picture, left_of),
              grey(shaded.picture, QPoint(shaded.box.left() - 10, shaded.box.center().y())));
    EXPECT_EQ(shaded.picture.pixel(beyond), plain.picture.pixel(beyond));
    // The box itself is the same.
    EXPECT_EQ(shaded.picture.pixel(shaded.box.center() + QPoint(30, 0)),
              plain.picture.pixel(plain.box.center() + QPoint(30, 0)));
}

// The list is opened by a message instead of a click, and then the text field takes the focus, so
// the key would go to the field if the open layer did not come first.
TEST(Overlays, EscapeReachesTheOpenLayerBeforeTheFocusedField) {
    ui::testing::Harness<State, Msg> h(menu_program(), {});
    const ui::WindowId id = h.open_window();
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    h.dispatch(Toggle{});
    h.core().reconciler(id)->widget_for_key("name")->setFocus();
    QTest::keyClick(win->windowHandle(), Qt::Key_Escape);
    h.settle();
    EXPECT_EQ(h.state().log, (std::vector<std::string>{"toggle", "dismiss"}));
    EXPECT_FALSE(h.state().open);
}

} // namespace

} // namespace overlay_tests
