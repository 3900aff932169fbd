// The real widgets on a mounted window, driven by a user's events offscreen:
// keys, mouse, wheel, clipboard and input method.
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "printers.h"
#include "ui/testing/mount.h"

#include <gtest/gtest.h>

namespace widgets_tests {

namespace {

using namespace gui_widget;
using namespace std::chrono_literals;

// Equality is there so that a test can compare the whole list of messages sent, which checks their
// order and number as well as their content.
struct Edited {
    std::string text;
    friend bool operator==(const Edited&, const Edited&) = default;
};
struct Changed {
    SpinBoxChange change;
    friend bool operator==(const Changed&, const Changed&) = default;
};

// A mounted window with one control at its top left corner.
struct Scene {
    // Must stay declared before `user`: members are initialised in declaration order, and `user`
    // is a reference obtained from this mount.
    ui::testing::Mount mount{ui::ScreenSize{300, 120}};
    ui::testing::User& user = mount.user();

    template <class M>
    std::vector<M> messages() const {
        return mount.sent<M>();
    }
    // The clock stands still: step it so that presses are not repeats.
    void later() { mount.advance(1s); }
    // The window point `local` of the element with this key.
    QPoint at(const std::string& key, QPoint local) const {
        // A missing key fails the test without ending it. `local` is then returned unshifted, so
        // the event still goes somewhere and later failures may only follow from this one.
        const auto place = user.find(ui::testing::key(key));
        EXPECT_TRUE(place.has_value()) << key << " is not shown";
        return place ? place->at(local) : local;
    }
    void click(const std::string& key, QPoint local) { user.click_at(mount.id(), at(key, local)); }
};

// Each edit publishes the field's whole new text, not the key typed. The record holds only the
// text given here, so a test that types several keys in a row needs `following_field`.
TextInput field(std::string text) {
    TextInput t("Name", Value(text));
    t.on_input = ui::handler<Edited, std::string>([](std::string s) { return Edited{s}; });
    t.width = ui::Length::fixed(200);
    return t;
}

using TextWidget = ui::CoreWidget<TextInputCore>;
using SpinWidget = ui::CoreWidget<SpinBoxCore>;

// The field as the application shows it: the text last typed.
auto following_field(std::string text) {
    // `text` is captured by value because the mount calls this after `following_field` has
    // returned. It counts only until the first message; from then on the newest message is the
    // whole state.
    return [text](const std::vector<Edited>& sent) {
        return text_input<Edited>(field(sent.empty() ? text : sent.back().text)).key("name");
    };
}

TEST(TextInputWidget, EveryKeyBuildsOnTheTextShown) {
    Scene s;
    s.mount.show_following<Edited>(following_field(""));
    // The pointer is taken once and still used after later views, so the test also relies on the
    // key "name" keeping the same widget alive.
    auto* w = s.mount.widget<TextWidget>("name");
    ASSERT_NE(w, nullptr);
    s.click("name", QPoint(20, 10));
    EXPECT_TRUE(w->hasFocus());
    // The runtime draws the application's text before the next key reaches
    // the field: each edit builds on the one before.
    s.user.type("ab1");
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"a"}, {"ab"}, {"ab1"}}));
    // The view then brings the application's text back.
    s.mount.show(text_input<Edited>(field("ab1")).key("name"));
    s.user.key(Qt::Key_Backspace);
    EXPECT_EQ(s.messages<Edited>().back(), (Edited{"ab"}));
    // Tab does not take the focus away from a focused field.
    s.user.key(Qt::Key_Tab);
    EXPECT_TRUE(w->hasFocus());
}

TEST(TextInputWidget, CtrlShortcutsUseTheClipboardService) {
    Scene s;
    s.mount.show(text_input<Edited>(field("hello")).key("name"));
    s.click("name", QPoint(20, 10));
    // Select all has to come first: the copy takes the selection, here the whole "hello".
    s.user.key(Qt::Key_A, Qt::ControlModifier);
    s.user.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(s.mount.fakes().clipboard->text, "hello");
    EXPECT_TRUE(s.mount.sent_any().empty()) << "select and copy publish nothing";
    // Ctrl with another letter types nothing.
    s.user.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(s.mount.sent_any().empty());

    // The clipboard answer arrives as an event, handled before the release.
    s.mount.fakes().clipboard->text = "XY";
    // End drops the selection left by Ctrl+A and puts the caret after "hello". Without it the
    // paste would replace the selected text and the message would be "XY".
    s.user.key(Qt::Key_End);
    s.user.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"helloXY"}}));
}

TEST(TextInputWidget, InputMethodCommitsInsertAsOnePaste) {
    Scene s;
    s.mount.show(text_input<Edited>(field("ab")).key("name"));
    QWidget* w = s.mount.widget<QWidget>("name");
    ASSERT_NE(w, nullptr);
    s.click("name", QPoint(150, 10)); // caret at the end
    ASSERT_TRUE(w->testAttribute(Qt::WA_InputMethodEnabled) ||
                w->inputMethodQuery(Qt::ImEnabled).toBool())
        << "the input method is enabled as soon as the field is focused";
    // The composition shows one kana. The commit below brings that kana and a combining voiced
    // mark, two code points that must arrive in a single message after "ab".
    s.user.compose("\u304B");
    EXPECT_TRUE(s.mount.sent_any().empty()) << "a composition publishes nothing";
    s.user.commit("\u304B\u3099");
    EXPECT_EQ(s.messages<Edited>(), (std::vector<Edited>{{"ab\u304B\u3099"}}));
}

TEST(TextInputWidget, TheCaretBlinksOnTimedFrames) {
    Scene s;
    s.mount.show(text_input<Edited>(field("ab")).key("name"));
    auto* w = s.mount.widget<TextWidget>("name");
    ASSERT_NE(w, nullptr);
    // Read before the click, yet equal to the focus time below, because the clock moves only when
    // the test advances it.
    const auto t0 = s.mount.fakes().clock->now();
    s.click("name", QPoint(20, 10));
    ASSERT_TRUE(w->core().tree.state.focus);
    EXPECT_EQ(w->core().tree.state.focus->updated_at, t0);
    // The caret changes every 500 ms from the moment of focus: at 600 ms one change has passed and
    // it is hidden, at 1100 ms two have passed and it shows again.
    s.mount.advance(600ms);
    const auto& focus = *w->core().tree.state.focus;
    EXPECT_GE(focus.now, t0 + 500ms) << "the timed frame at the toggle came";
    EXPECT_FALSE(caret_visible(focus));
    s.mount.advance(500ms);
    EXPECT_GE(w->core().tree.state.focus->now, t0 + 1000ms);
    EXPECT_TRUE(caret_visible(*w->core().tree.state.focus));
    // Escape drops the focus: no more blinking.
    s.user.key(Qt::Key_Escape);
    // The core keeps its own focus state beside Qt's, so both are checked: Escape has to clear the
    // two together.
    EXPECT_FALSE(w->core().tree.state.is_focused());
    EXPECT_FALSE(w->hasFocus());
}

TEST(TextInputWidget, DoubleAndTripleClicksSelectWordAndAll) {
    Scene s;
    s.mount.show(text_input<Edited>(field("one two")).key("name"));
    auto* w = s.mount.widget<TextWidget>("name");
    ASSERT_NE(w, nullptr);
    const auto& p = w->core().tree.state.value_paragraph;
    // Index 5 is the "w" of "one two". The extra pixel puts the point inside that letter instead
    // of on the boundary before it.
    const QPoint in_two(static_cast<int>(5 + *p.x_of(5)) + 1, 10);
    // No time passes between these clicks, so they count as a series: the second selects "two",
    // indices 4 to 7, and the third the whole text, 0 to 7.
    s.click("name", in_two);
    s.click("name", in_two);
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(4, 7));
    s.click("name", in_two);
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(0, 7));
    // A second's pause ends the series, so the next click is a single one that places the caret
    // and drops the selection.
    s.later();
    s.click("name", in_two);
    EXPECT_FALSE(w->core().tree.state.cursor.is_selection());
}

TEST(TextInputWidget, DraggingSelectsByClusters) {
    Scene s;
    s.mount.show(text_input<Edited>(field("abcdef")).key("name"));
    auto* w = s.mount.widget<TextWidget>("name");
    ASSERT_NE(w, nullptr);
    const auto& p = w->core().tree.state.value_paragraph;
    // Gives the window point at the left edge of character `i`. Dragging from 1 to 4 therefore
    // covers "bcd", with the end index excluded.
    const auto at = [&](std::size_t i) {
        return s.at("name", QPoint(static_cast<int>(5 + *p.x_of(i)), 10));
    };
    s.user.move_to(s.mount.id(), at(1));
    s.user.press_at(s.mount.id(), at(1));
    s.user.move_to(s.mount.id(), at(4));
    s.user.release_at(s.mount.id(), at(4));
    EXPECT_EQ(w->core().tree.state.cursor, TextCursor::selection(1, 4));
    // The release must end the drag as well as leave the selection; otherwise later pointer moves
    // could go on changing it.
    EXPECT_EQ(w->core().tree.state.drag.kind, DragState::Kind::None);
    EXPECT_TRUE(s.mount.sent_any().empty());
}

ManagedSpinBox spin(std::int64_t value) {
    // Values are whole tenths: 100 is shown as 10.0, and the range runs from -120.0 to 30.0. The
    // last argument is the wheel's step, so one notch moves 100 to 110.
    return ManagedSpinBox(
        *SpinBoxValue::make(FractionDigits::One, value, -1200, 300, 10),
        ui::handler<Changed, SpinBoxChange>([](SpinBoxChange c) { return Changed{std::move(c)}; }));
}

// The box as the application shows it: its value follows every change sent.
auto following_spin(std::int64_t value) {
    // Every view starts from `value` and replays all the changes sent so far, so clearing the sent
    // messages also resets what the next view shows.
    return [value](const std::vector<Changed>& sent) {
        ManagedSpinBox box = spin(value);
        for (const Changed& c : sent)
            box.model.apply(c.change);
        return spin_box<Changed>(box).key("gain");
    };
}

TEST(SpinBoxWidget, TypingEnterAndEscape) {
    Scene s;
    s.mount.show_following<Changed>(following_spin(100));
    auto* w = s.mount.widget<SpinWidget>("gain");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sizeHint().height(), 30);
    s.click("gain", QPoint(10, 15));
    s.user.key(Qt::Key_A, Qt::ControlModifier);
    // The "x" leaves no message between "7" and "75". Return then commits 75.0, which is 750
    // tenths and above the maximum, so the value published is 300.
    s.user.type("7x5"); // the letter is refused and left alone
    s.user.key(Qt::Key_Return);
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::text("7")},
                                                           {SpinBoxChange::text("75")},
                                                           {SpinBoxChange::value(300)}}));
    // Cleared before the new view is shown; the earlier changes would otherwise be replayed and
    // the box would start at 300 instead of 100.
    s.mount.clear_sent();
    s.mount.show_following<Changed>(following_spin(100));
    s.later();
    s.click("gain", QPoint(10, 15));
    s.user.type("1");
    s.user.key(Qt::Key_Escape);
    // Only the last message is compared, since typing the "1" has already published a text change.
    EXPECT_EQ(s.messages<Changed>().back(), (Changed{SpinBoxChange::value(100)}))
        << "Escape publishes the committed value of the record";
}

TEST(SpinBoxWidget, WheelAndArrowCells) {
    Scene s;
    s.mount.show_following<Changed>(following_spin(100));
    auto* w = s.mount.widget<SpinWidget>("gain");
    ASSERT_NE(w, nullptr);
    const QPoint at = s.at("gain", QPoint(20, 15));
    // The wheel steps a field the user chose.
    s.user.click_at(s.mount.id(), at);
    s.later();
    // Drops whatever the focusing click may have sent, so the checks below see the wheel's
    // messages alone.
    s.mount.clear_sent();
    auto wheel = [&](QPoint angle) { s.user.wheel_at(s.mount.id(), at, angle); };
    wheel(QPoint(120, 0)); // horizontal only
    EXPECT_TRUE(s.mount.sent_any().empty());
    // Seven turns of 15 add up to 105, short of the 120 that make a notch, so nothing is sent. The
    // eighth reaches 120 and gives exactly one step; the remainder must be kept between events.
    for (int i = 0; i < 7; ++i)
        wheel(QPoint(0, 15)); // high-resolution eighths
    EXPECT_TRUE(s.mount.sent_any().empty());
    wheel(QPoint(0, 15));
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::value(110)}}));

    s.mount.clear_sent();
    // Near the right edge, the upper cell steps up and the lower one down. An arrow moves the
    // value by a single tenth, 110 to 111, not by the wheel's step of 10.
    s.click("gain", QPoint(w->width() - 3, 4));
    EXPECT_EQ(s.messages<Changed>(), (std::vector<Changed>{{SpinBoxChange::value(111)}}));
    s.later();
    s.click("gain", QPoint(w->width() - 3, w->height() - 4));
    EXPECT_EQ(s.messages<Changed>().back(), (Changed{SpinBoxChange::value(110)}));
}

} // namespace

} // namespace widgets_tests
