// The mount and its user: elements found by key and by shown or painted
// text, and acted on with real events at their place on the shown window, so
// that what lies on top there (a layer, a dialog) is what gets them.
#include "ui/testing/mount.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <variant>

namespace mount_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

// The message types carry equality so that a test can compare the whole list of sent messages,
// values and order together, in one expectation.
struct Pressed {
    std::string what;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Typed {
    std::string text;
    friend bool operator==(const Typed&, const Typed&) = default;
};
struct Slid {
    double value;
    friend bool operator==(const Slid&, const Slid&) = default;
};
using Msg = std::variant<Pressed, Typed, Slid>;
using E = ui::Elements<Msg>;

TEST(Mount, AClickOnAButtonFoundByTextOrKeySendsItsMessage) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    mount.show(E::column({E::button("Save").on_press(Pressed{"save"}).key("save"),
                          E::button("Revert").on_press(Pressed{"revert"})}));
    ASSERT_TRUE(mount.window().isVisible());
    // Pressed in the reverse of their order in the column, so the list checked below must follow
    // the order of the clicks and not that of the layout.
    EXPECT_TRUE(mount.user().click(text("Revert")));
    EXPECT_TRUE(mount.user().click(key("save")));
    EXPECT_EQ(mount.sent<Msg>(), (std::vector<Msg>{Pressed{"revert"}, Pressed{"save"}}));
    // Nothing there: nothing is sent.
    EXPECT_FALSE(mount.user().click(text("Exit")));
    EXPECT_FALSE(mount.user().click(key("exit")));
    // Still the two messages from above: a failed lookup returns false and does not press
    // something else instead.
    EXPECT_EQ(mount.sent_any().size(), 2U);
}

TEST(Mount, AClickGoesToWhatLiesOnTopOfTheElement) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    // A centred layer as large as the window covers the button.
    mount.show(E::overlay(E::container(E::button("Under").on_press(Pressed{"under"}).key("under"))
                              .width(ui::Length::fill())
                              .height(ui::Length::fill())
                              .align_x(ui::Align::Center)
                              .align_y(ui::Align::Center),
                          E::container(E::button("Over").on_press(Pressed{"over"}))
                              .width(ui::Length::fixed(300))
                              .height(ui::Length::fixed(200)),
                          ui::OverlayPlacement::Centered));
    ASSERT_TRUE(mount.user().shown(text("Over")));
    // True here means that the button was found and a click made at its place, not that the button
    // received it. The button is centred in the window and the 300x200 layer covers all of that,
    // so the click lands on the layer.
    ASSERT_TRUE(mount.user().click(key("under")));
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{}) << "the layer lies over it";
    ASSERT_TRUE(mount.user().click(text("Over")));
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Pressed{"over"}});
}

// A name field showing `text` that sends what is typed into it.
ui::Element<Msg> name_field(const std::string& text) {
    // The field shows what the view passes in. What the user types arrives as a message, and stays
    // in the field only if a later view passes it back.
    return E::text_input("Name", text)
        .on_input([](std::string s) { return Typed{std::move(s)}; })
        .key("name");
}

TEST(Mount, TypedKeysReachTheFocusedInput) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    mount.show(E::column({name_field("Old")}));
    // One character keeps this to one message. The view is fixed, so a second key would not build
    // on the "H".
    ASSERT_TRUE(mount.user().type_into(key("name"), "H"));
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Typed{"H"}}) << "all it held was replaced";
    // The view still says "Old": the field shows it again, as after any
    // update that kept the text.
    mount.clear_sent();
    // These keys name no target: they go to the field that type_into left focused. End puts the
    // cursor behind "Old", so that Backspace takes the "d".
    mount.user().key(Qt::Key_End);
    mount.user().key(Qt::Key_Backspace);
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Typed{"Ol"}});
}

TEST(Mount, AFollowingViewShowsWhatTheMessagesSoFarGive) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    // The view is built from the messages sent so far. Before the first one the list is empty and
    // back() would be undefined, hence the check; std::get relies on the name field being the one
    // control here, so that each message is a Typed.
    mount.show_following<Msg>([](const std::vector<Msg>& sent) {
        const std::string shown = sent.empty() ? "" : std::get<Typed>(sent.back()).text;
        return E::column({name_field(shown)});
    });
    ASSERT_TRUE(mount.user().type_into(key("name"), "Hi"));
    EXPECT_EQ(mount.sent<Msg>(), (std::vector<Msg>{Typed{"H"}, Typed{"Hi"}}))
        << "the second key builds on the text the first one's view shows";
    // A plain view again: the field shows what it says.
    mount.show(E::column({name_field("Old")}));
    // Drops "H" and "Hi" from the list. The field is not clicked again, so the keys below also
    // need it to have kept the focus when the view was replaced.
    mount.clear_sent();
    mount.user().key(Qt::Key_End);
    mount.user().key(Qt::Key_Backspace);
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Typed{"Ol"}});
}

TEST(Mount, OneWheelEventAndAnInputMethodReachTheControl) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    mount.show(E::column({E::slider(0, 10, 5)
                              .on_change([](double v) { return Slid{v}; })
                              .width(ui::Length::fixed(200))
                              .key("level"),
                          name_field("ab")}));
    const auto level = mount.user().find(key("level"));
    ASSERT_TRUE(level);
    // The point is in the slider's own coordinates: 100 is half of its 200 px width. An angle
    // delta of 120 is one notch of a usual wheel in Qt, and a positive y raises the value.
    mount.user().wheel_at(level->window, level->at(100, level->rect.height() / 2), QPoint(0, 120));
    ASSERT_EQ(mount.sent_any().size(), 1U) << "one notch as one wheel event";
    EXPECT_GT(std::get<Slid>(mount.sent<Msg>().back()).value, 5.0);
    mount.clear_sent();
    ASSERT_TRUE(mount.user().click(key("name")));
    // The click gives the field the focus but may leave the cursor anywhere in the text; End makes
    // the result certain.
    mount.user().key(Qt::Key_End);
    mount.user().compose("x");
    EXPECT_TRUE(mount.sent_any().empty()) << "a composition is not yet text";
    // The committed text takes the place of the composed "x" and is added to "ab". Had the
    // composition been kept as text, the message would read "abxxy".
    mount.user().commit("xy");
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Typed{"abxy"}});
}

TEST(Mount, AWheelOverASliderMovesIt) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    mount.show(E::column({E::slider(0, 10, 5)
                              .on_change([](double v) { return Slid{v}; })
                              .width(ui::Length::fixed(200))
                              .key("level")}));
    ASSERT_TRUE(mount.user().scroll(key("level"), 2));
    // Must hold before back() is called below. How many messages two notches make is left open;
    // the last value alone is checked.
    ASSERT_FALSE(mount.sent_any().empty());
    EXPECT_GT(std::get<Slid>(mount.sent<Msg>().back()).value, 5.0);
}

// In a 300x500 window, an area 100 px tall scrolls a button 60 px tall of
// which its top 24 px show (its middle lies below the area), and one wholly
// below its view yet inside the window; under the area lies another button.
ui::Element<Msg> scrolled_buttons() {
    // The name serves as label, message and key at once, so a test can tell from the message which
    // button was pressed.
    const auto button = [](const char* name, double height) {
        return E::button(name)
            .on_press(Pressed{name})
            .width(ui::Length::fixed(120))
            .height(ui::Length::fixed(height))
            .key(name);
    };
    // Inside the scrolled column "half" spans y 76 to 136 and "gone" 336 to 376, while the area
    // ends at 100. "below" spans 100 to 400 in the window, so it lies where the middle of "half"
    // (106) and the whole of "gone" would be.
    return E::column(
        {E::scrollable(
             E::column({E::space(ui::Length::shrink(), ui::Length::fixed(76)), button("half", 60),
                        E::space(ui::Length::shrink(), ui::Length::fixed(200)),
                        button("gone", 40)}))
             .vertical()
             .width(ui::Length::fill())
             .height(ui::Length::fixed(100)),
         button("below", 300)});
}

TEST(Mount, AControlPartlyScrolledOutIsPressedWhereItShows) {
    ui::testing::Mount mount(ui::ScreenSize{300, 500});
    mount.show(scrolled_buttons());
    const auto half = mount.user().find(key("half"));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->rect.height(), 60) << "the place measures the whole button";
    EXPECT_EQ(half->shown, half->rect.adjusted(0, 0, 0, -36)) << "its top 24 px show";
    // A click at the middle of the whole rect would be at y 106 and press "below". The message
    // from "half" shows that the click was aimed at the visible part.
    ASSERT_TRUE(mount.user().click(key("half")));
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Pressed{"half"}});
}

TEST(MountDeathTest, AControlWhollyScrolledOutCannotBePressed) {
    // In this style the child process starts the test binary again and runs this test from its
    // beginning up to the dying statement, instead of going on from a plain fork, which is
    // unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ui::testing::Mount mount(ui::ScreenSize{300, 500});
    mount.show(scrolled_buttons());
    const auto gone = mount.user().find(key("gone"));
    ASSERT_TRUE(gone) << "it lies inside the window";
    EXPECT_TRUE(gone->shown.isEmpty());
    // The pattern is matched against what the child writes to stderr, so the wording of the
    // mount's failure message and this text have to change together.
    EXPECT_DEATH((void)mount.user().click(key("gone")),
                 "cannot press key \"gone\".*nothing of it shows");
    EXPECT_DEATH((void)mount.user().scroll(key("gone"), -1), "cannot turn the wheel over");
    EXPECT_TRUE(mount.sent_any().empty()) << "nothing else was pressed";
}

TEST(Mount, ATooltipShowsOnlyOnceThePointerRestedForItsDelay) {
    ui::testing::Mount mount(ui::ScreenSize{300, 200});
    mount.show(
        E::column({E::tooltip(E::button("Mute").on_press(Pressed{"mute"}).key("mute"),
                              E::text("Silences the output"), ui::OverlayPlacement::Below, 1000)}));
    ASSERT_TRUE(mount.user().hover(key("mute")));
    // The steps add up: 500 ms is short of the 1000 ms delay, and 600 more make 1100, just past
    // it. The pointer is not moved in between.
    mount.advance(500ms);
    EXPECT_FALSE(mount.user().shown(text("Silences the output")));
    mount.advance(600ms);
    EXPECT_TRUE(mount.user().shown(text("Silences the output")));
}

// A widget that paints its own labels, as the menu bar and lists do.
class TwoLabels final : public QWidget {
public:
    // Wide enough for two halves of 100 px, one for each label drawn below.
    TwoLabels() { resize(200, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(QRect(0, 0, 100, 40), Qt::AlignCenter, "File");
        p.drawText(QRect(100, 0, 100, 40), Qt::AlignCenter, "Help");
    }
};

TEST(PaintedTexts, AreFoundWhereTheyArePainted) {
    QWidget window;
    window.resize(300, 100);
    // The window owns the widget through setParent and deletes it when the test ends.
    auto* labels = new TwoLabels;
    labels->setParent(&window);
    labels->move(50, 30);
    window.show();
    const auto texts = ui::testing::painted_texts(window);
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].text, "File");
    EXPECT_EQ(texts[1].text, "Help");
    // The rects are in window coordinates: with the widget at (50, 30), its left half starts at x
    // 50 and its right half at 150. The centre is compared because the exact extent of the text
    // depends on the font.
    EXPECT_TRUE(QRect(50, 30, 100, 40).contains(texts[0].rect.center()));
    EXPECT_TRUE(QRect(150, 30, 100, 40).contains(texts[1].rect.center()));
    // A hidden widget paints nothing.
    labels->hide();
    EXPECT_TRUE(ui::testing::painted_texts(window).empty());
}

} // namespace
} // namespace mount_tests
