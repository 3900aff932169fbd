/*
 * Drives the spin box without a window: each test sends events through layout and update, collects
 * the changes published, and inspects the tree state or the draw list. The record holds the
 * committed value and the text being edited, the tree holds focus, caret and pressed arrow, and
 * both carry over from one event to the next. Time and pointer are plain fixture fields, so double
 * clicks and hovering depend only on what a test sets. Most key, wheel and paste steps need the
 * focus first.
 */
#include "gui_widget/managed_spin_box.h"
#include "printers.h"

#include <chrono>
#include <gtest/gtest.h>

namespace managed_spin_box_tests {

namespace {

using namespace gui_widget;
using namespace std::chrono_literals;

SpinBoxChange V(std::int64_t n) {
    return SpinBoxChange::value(n);
}
SpinBoxChange T(std::string t) {
    return SpinBoxChange::text(std::move(t));
}

event::KeyPressed typed(std::string text) {
    event::KeyPressed k;
    k.text = std::move(text);
    return k;
}
event::KeyPressed key(ui::NamedKey named) {
    event::KeyPressed k;
    k.named = named;
    return k;
}
// The text is a control character whichever letter is given, so the shortcut can be recognised
// only by `latin`.
event::KeyPressed ctrl(char32_t letter) {
    event::KeyPressed k;
    k.modifiers.ctrl = true;
    k.latin = letter;
    k.text = "\x01";
    return k;
}

// A 120 x 30 spin box: text area (5, 5, 106, 19.5), arrow column 14 wide
// (an 8 px glyph + 6): up (106, 0, 14, 15), down (106, 15, 14, 15).
class SpinBoxTest : public ::testing::Test {
protected:
    // Value 10.0, bounds -120.0 to 30.0, step 1.0, all held in tenths. `on_change` wraps the
    // change unaltered, so that `send` can cast each message back to SpinBoxChange.
    SpinBoxTest() : record(*SpinBoxValue::make(FractionDigits::One, 100, -1200, 300, 10), {}) {
        record.on_change = [](SpinBoxChange c) { return std::any(std::move(c)); };
        tree.state = fresh_spin_box_state(FractionDigits::One);
    }

    // Lays out anew before each event, so edits a test made to the record are taken into account.
    // Without `at` the pointer stays where an earlier call put it. Messages pile up in `published`
    // across calls, while the returned Shell tells about this event alone.
    Shell send(const Event& e, std::optional<Point> at = std::nullopt) {
        layout = layout_spin_box(record, tree, shaper, defaults, 120, spin_box_height(defaults));
        if (at)
            pointer = at;
        Shell shell;
        update_spin_box(tree, record, layout, e, pointer, now, shaper, defaults, shell);
        for (auto& m : shell.messages)
            published.push_back(std::any_cast<SpinBoxChange>(m));
        return shell;
    }
    Shell press(Point at) { return send(event::ButtonPressed{}, at); }
    Shell release(Point at) { return send(event::ButtonReleased{}, at); }
    // Sends the held modifiers as an event of their own, because arrow keys and wheel step by what
    // the field has stored from it; the state lasts until the next such event.
    Shell modifiers(bool shift, bool ctrl_held, bool alt) {
        ui::Modifiers m;
        m.shift = shift;
        m.ctrl = ctrl_held;
        m.alt = alt;
        return send(event::ModifiersChanged{m});
    }
    // Focuses by a press inside the text area. The clock then moves on a second so that a later
    // press does not count as the second half of a double click, and the list is emptied so that a
    // test sees only its own changes.
    void focus() {
        press({50, 15});
        now += 1s;
        published.clear();
    }
    // Puts an uncommitted edit straight into the record: nothing is published, the value stays,
    // and the checks made on typing do not apply.
    void set_text(const std::string& t) { record.model.apply(T(t)); }

    MonospaceShaper shaper{8.0};
    TextDefaults defaults;
    ManagedSpinBox record;
    SpinBoxTree tree;
    SpinBoxLayout layout;
    std::optional<Point> pointer;
    ui::TimePoint now = ui::TimePoint{} + 100s;
    std::vector<SpinBoxChange> published;
};

TEST_F(SpinBoxTest, LayoutFollowsTheLineHeight) {
    // Any event would do here; `layout` is filled in by `send`.
    send(event::PointerMoved{});
    EXPECT_EQ(spin_box_height(defaults), 30);
    EXPECT_EQ(layout.bounds, (Rect{0, 0, 120, 30}));
    EXPECT_EQ(layout.text, (Rect{5, 5, 106, 19.5}));
    EXPECT_EQ(layout.up, (Rect{106, 0, 14, 15}));
    EXPECT_EQ(layout.down, (Rect{106, 15, 14, 15}));
    EXPECT_EQ(tree.state.up_arrow_paragraph.text(), "\u25B4");
    EXPECT_EQ(tree.state.up_arrow_paragraph.format().family, "icons");
}

TEST_F(SpinBoxTest, TypingFiltersCharactersAndChecksTheWholeText) {
    record.model = *SpinBoxValue::make(FractionDigits::One, 0, 0, 300, 1);
    focus();
    // With the old text selected, the first key replaces it instead of being added to "0.0".
    tree.state.cursor = TextCursor::selection(0, 3); // over "0.0"
    struct Step {
        const char* text;
        bool captured;
    };
    // With max 300 and N = 1: two integer digits and one fraction digit.
    const Step steps[] = {
        {"1", true},  {"0", true},         {"0", false}, // a third integer digit
        {".", true},  {"5", true},         {"5", false}, // a second fraction digit
        {".", false},                                    // a second point
        {"-", false},                                    // min >= 0
        {"a", false}, {"+", false},        {",", false},
        {" ", false}, {"\xd9\xa3", false}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto& s : steps)
        EXPECT_EQ(send(typed(s.text)).captured, s.captured) << s.text;
    // Four changes for thirteen keys: a refused key is neither captured nor published, and it
    // leaves text and caret as they were.
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{T("1"), T("10"), T("10."), T("10.5")}));
    EXPECT_EQ(tree.state.cursor, TextCursor::index(4));
}

TEST_F(SpinBoxTest, MinusOnlyInFrontAndOnlyBelowZero) {
    focus();
    tree.state.cursor = TextCursor::selection(0, 4); // "10.0"
    send(typed("5"));
    EXPECT_FALSE(send(typed("-")).captured) << "not after a digit";
    // The caret decides: the minus refused behind the 5 is accepted once the caret stands in front
    // of it.
    tree.state.cursor = TextCursor::index(0);
    EXPECT_TRUE(send(typed("-")).captured);
    EXPECT_FALSE(send(typed("-")).captured) << "only once";
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{T("5"), T("-5")}));
}

TEST_F(SpinBoxTest, TwoKeysInARowBothCount) {
    focus();
    tree.state.cursor = TextCursor::selection(0, 4);
    send(typed("1"));
    // Builds on the "1" without the test applying the published change, because the update has
    // already put it into the record's own copy.
    send(typed("2"));
    // A key text of more than one admitted character is inserted whole.
    send(typed("34"));
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{T("1"), T("12")}))
        << "the third would make four integer digits";
    send(typed(".5"));
    EXPECT_EQ(published.back(), T("12.5"));
}

TEST_F(SpinBoxTest, EnterCommitsEscapeRevertsBothUnfocus) {
    focus();
    // "99" is read as 99.0, or 990 tenths, and is brought down to the maximum of 300.
    set_text("99");
    EXPECT_TRUE(send(key(ui::NamedKey::Enter)).captured);
    EXPECT_EQ(published.back(), V(300));
    EXPECT_FALSE(tree.state.is_focused());
    EXPECT_EQ(record.model.text().to_string(), "30.0") << "the change is applied to the copy";
    focus();
    set_text("12");
    send(key(ui::NamedKey::Escape));
    EXPECT_EQ(published.back(), V(300)) << "the committed value, not the edit";
    EXPECT_FALSE(tree.state.is_focused());
    focus();
    set_text("");
    send(key(ui::NamedKey::Enter));
    EXPECT_EQ(published.back(), V(0)) << "empty commits 0 clamped";
    EXPECT_FALSE(send(key(ui::NamedKey::Enter)).captured) << "keys need the focus";
}

// Shift or Ctrl makes ten steps (100 + 10 * 10 = 200), Shift with Alt a hundred, and Alt alone
// still one. The hundred steps would reach 1100 and stop at the maximum of 300.
TEST_F(SpinBoxTest, ArrowKeysStepByTheHeldModifiers) {
    struct Case {
        bool shift, ctrl_held, alt;
        std::int64_t want;
    };
    // value 100, step 10, bounds -1200..300.
    const Case cases[] = {
        {false, false, false, 110}, {true, false, false, 200}, {false, true, false, 200},
        {true, false, true, 300},   {false, false, true, 110},
    };
    for (const auto& c : cases) {
        record.model.apply(V(100));
        // A new tree forgets the modifiers stored by the previous case, and the focus with them,
        // so both are set again.
        tree = {};
        focus();
        modifiers(c.shift, c.ctrl_held, c.alt);
        set_text("5"); // an uncommitted edit is ignored
        EXPECT_TRUE(send(key(ui::NamedKey::Up)).captured);
        EXPECT_EQ(published.back(), V(c.want));
        EXPECT_TRUE(tree.state.is_focused()) << "Up keeps the focus";
        EXPECT_EQ(tree.state.cursor.span(record.model.text().len()).end, record.model.text().len());
    }
    // A hundred steps down from -1190 would give -2190, so the lower bound holds it at -1200. The
    // focus is still there from the last case.
    record.model.apply(V(-1190));
    modifiers(true, false, true);
    send(key(ui::NamedKey::Down));
    EXPECT_EQ(published.back(), V(-1200));
    send(key(ui::NamedKey::Down));
    EXPECT_EQ(published.back(), V(-1200)) << "published also at the bound";
}

TEST_F(SpinBoxTest, BackspaceAndDeletePublishWithoutACheck) {
    focus();
    tree.state.cursor = TextCursor::index(0);
    send(key(ui::NamedKey::Backspace));
    EXPECT_EQ(published.back(), T("10.0")) << "nothing removed, still published";
    tree.state.cursor = TextCursor::index(4);
    send(key(ui::NamedKey::Backspace));
    EXPECT_EQ(published.back(), T("10."));
    ui::Modifiers c;
    c.ctrl = true;
    // Stores Ctrl as held while the Delete key below carries no modifiers, which makes the two
    // sources disagree. Just the first character goes, turning "10." into "0.".
    send(event::ModifiersChanged{c});
    event::KeyPressed del = key(ui::NamedKey::Delete);
    tree.state.cursor = TextCursor::index(0);
    send(del); // plain delete (modifiers of the key, not the stored ones)
    EXPECT_EQ(published.back(), T("0."));
    // Tab stays uncaptured, leaving the key free to move the focus on.
    EXPECT_FALSE(send(key(ui::NamedKey::Tab)).captured);
}

TEST_F(SpinBoxTest, ArrowCellsStepOneUnitOnRelease) {
    focus();
    set_text("12");
    EXPECT_TRUE(press({110, 5}).captured);
    EXPECT_EQ(tree.state.pressed_arrow, ArrowPress::Up);
    EXPECT_TRUE(tree.state.is_focused()) << "pressing an arrow keeps the focus";
    EXPECT_TRUE(release({110, 5}).captured);
    // The arrow cells ignore both the configured step of 10 and the edit "12": 100 becomes 101,
    // published on release, while the press itself publishes nothing.
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{V(101)})) << "one unit from the value";
    EXPECT_FALSE(tree.state.is_focused());

    // Released away from the cell: nothing but the arrow cleared.
    focus();
    press({110, 20});
    release({60, 20});
    EXPECT_EQ(published.size(), 0u);
    EXPECT_EQ(tree.state.pressed_arrow, ArrowPress::None);
    EXPECT_TRUE(tree.state.is_focused());

    // At the maximum the up cell does nothing at all.
    record.model.apply(V(300));
    // At a bound the cell refuses the press as well, so no pressed arrow is left for the release
    // to act on.
    EXPECT_FALSE(press({110, 5}).captured);
    EXPECT_FALSE(release({110, 5}).captured);
    EXPECT_EQ(spin_box_pointer(record, layout, Point{110, 5}), ui::CursorShape::None);
    EXPECT_EQ(spin_box_pointer(record, layout, Point{110, 20}), ui::CursorShape::Pointer);
    EXPECT_EQ(spin_box_pointer(record, layout, Point{50, 20}), ui::CursorShape::Text);
    EXPECT_TRUE(published.empty());
}

TEST_F(SpinBoxTest, PressOutsideCommitsAndDoubleSelectsAll) {
    focus();
    set_text("7");
    // The press commits "7" as 7.0, which is 70 tenths, yet stays uncaptured so that whatever lies
    // under the pointer can still use it.
    EXPECT_FALSE(press({300, 300}).captured);
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{V(70)}));
    EXPECT_FALSE(press({300, 300}).captured);
    EXPECT_EQ(published.size(), 1u) << "nothing from an unfocused field";
    // Separates the presses outside from the pair that follows; those two share one instant and
    // one point and therefore count as a double click over "7.0".
    now += 1s;
    press({20, 15});
    press({20, 15});
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 3));
    EXPECT_FALSE(tree.state.is_dragging);
}

TEST_F(SpinBoxTest, WheelStepsOncePerNotchAndNeverForAHorizontalScroll) {
    // A field nobody chose lets the wheel scroll the page.
    EXPECT_FALSE(send(event::WheelScrolled{0, 1.0, true}, Point{50, 15}).captured);
    EXPECT_TRUE(published.empty()) << "no step while unfocused";
    focus();
    EXPECT_FALSE(send(event::WheelScrolled{1.0, 0, true}, Point{50, 15}).captured);
    EXPECT_TRUE(published.empty()) << "a purely horizontal scroll steps nothing";
    EXPECT_TRUE(send(event::WheelScrolled{0, 1.0, true}).captured);
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{V(110)}));
    // A touchpad's eighths of a notch make one step per whole notch.
    for (int i = 0; i < 16; ++i)
        send(event::WheelScrolled{0, -0.125, true});
    // Sixteen eighths make two notches, so 110 goes to 100 and then 90. The remainder has to be
    // kept between events, as no single one of them amounts to a step.
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{V(110), V(100), V(90)}));
    // Pixels: 120 make one step.
    send(event::WheelScrolled{0, 60, false});
    // Half a step's worth of pixels publishes nothing yet; the second 60 completes the 120.
    EXPECT_EQ(published.size(), 3u);
    send(event::WheelScrolled{0, 60, false});
    EXPECT_EQ(published.size(), 4u);
    EXPECT_FALSE(send(event::WheelScrolled{0, 1.0, true}, Point{300, 15}).captured)
        << "only over the field";

    // Alt+wheel arrives horizontal from X11 and still steps, by 100 steps
    // with Shift.
    modifiers(true, false, true);
    record.model.apply(V(0));
    // With Alt held the horizontal amount counts, unlike the plain horizontal scroll above. A
    // hundred steps of 10 take 0 to -1000, still inside the bounds.
    send(event::WheelScrolled{-1.0, 0, true}, Point{50, 15});
    EXPECT_EQ(published.back(), V(-1000));
    modifiers(false, false, false);
    record.model.apply(V(100));

    // Over a focused field with an edit: from the committed value; the
    // field keeps the focus, so the next notch steps again.
    set_text("2");
    send(event::WheelScrolled{0, 1.0, true}, Point{50, 15});
    EXPECT_EQ(published.back(), V(110));
    EXPECT_TRUE(tree.state.is_focused());
}

TEST_F(SpinBoxTest, PasteOnlyNumbersThatFit) {
    focus();
    tree.state.cursor = TextCursor::selection(0, 4);
    // Pasting takes two events: the shortcut only asks for the clipboard, and the text is checked
    // and inserted when the answer arrives.
    EXPECT_TRUE(send(ctrl(U'v')).read_clipboard);
    EXPECT_FALSE(send(event::ClipboardAnswer{"abc"}).captured);
    EXPECT_TRUE(published.empty());
    // V is released between the attempts so that each Ctrl+V is a new key press.
    send(event::KeyReleased{ui::NamedKey::None, U'v'});
    send(ctrl(U'v'));
    send(event::ClipboardAnswer{"1.2.3"});
    send(event::KeyReleased{ui::NamedKey::None, U'v'});
    send(ctrl(U'v'));
    send(event::ClipboardAnswer{"123"}); // three integer digits with max 300
    EXPECT_TRUE(published.empty());
    send(event::KeyReleased{ui::NamedKey::None, U'v'});
    send(ctrl(U'v'));
    EXPECT_TRUE(send(event::ClipboardAnswer{"-4.5"}).captured);
    // The refused pastes left the selection over "10.0" in place, so the accepted text replaces
    // all of it.
    EXPECT_EQ(published, (std::vector<SpinBoxChange>{T("-4.5")}));
    // Ctrl+C copies the selection; there is no cut.
    tree.state.cursor = TextCursor::selection(0, 2);
    EXPECT_EQ(send(ctrl(U'c')).write_clipboard, "-4");
    EXPECT_FALSE(send(ctrl(U'x')).captured);
}

TEST_F(SpinBoxTest, StatusRedrawsAndStateReset) {
    send(event::RedrawRequested{now}, Point{300, 300});
    EXPECT_EQ(tree.last_status, SpinBoxStatus::Active);
    // A redraw is asked for when the status or hovered part differs from the one recorded at the
    // last RedrawRequested, which is why the test sends that event between the moves.
    EXPECT_TRUE(send(event::PointerMoved{}, Point{50, 15}).redraw);
    send(event::RedrawRequested{now});
    EXPECT_EQ(tree.last_hovered_part, SpinBoxPart::Field);
    EXPECT_TRUE(send(event::PointerMoved{}, Point{110, 5}).redraw) << "the hovered part changed";

    tree.state.cursor = TextCursor::index(3);
    // The state is reset only when the number of fraction digits changes; otherwise the caret
    // would be lost although the field is still the same.
    reset_spin_box_state(tree.state, FractionDigits::One);
    EXPECT_EQ(tree.state.cursor, TextCursor::index(3)) << "same N: kept";
    reset_spin_box_state(tree.state, FractionDigits::Two);
    EXPECT_EQ(tree.state.cursor, TextCursor::index(0));
    EXPECT_EQ(tree.state.fraction_digits, FractionDigits::Two);
}

TEST_F(SpinBoxTest, DrawsArrowsByBoundAndScrollsTheCaret) {
    record.model = *SpinBoxValue::make(FractionDigits::One, 300, -1200, 300, 10);
    // Drawing uses the layout and tree state left by the last `send`, so after replacing the model
    // an event has to pass before `draw_spin_box` is called.
    send(event::PointerMoved{}, Point{300, 300});
    send(event::RedrawRequested{now});
    const Theme& theme = Theme::dark();
    DrawList d = draw_spin_box(tree, record, layout, theme, ui::Scale(2.0));
    const auto& up = std::get<draw::Fill>(d.ops[1]);
    EXPECT_EQ(up.rect, layout.up);
    EXPECT_EQ(up.color, deviate(theme.extended().primary_strong.color, 0.1F)) << "at max";
    // Only the corner on the outer edge of the field is rounded; the up cell's top left corner
    // meets the text side and stays square.
    EXPECT_EQ(up.border.radius.top_right, 2.0F);
    EXPECT_EQ(up.border.radius.top_left, 0.0F);
    const auto& up_glyph = std::get<draw::Text>(d.ops[2]);
    // At the maximum the up glyph has half the opacity of the text colour, while the down cell
    // keeps its normal fill.
    EXPECT_EQ(up_glyph.color.a, theme.extended().shade(Shade::S0).text.a / 2);
    const auto& down = std::get<draw::Fill>(d.ops[3]);
    EXPECT_EQ(down.color, theme.extended().primary.color);
    EXPECT_EQ(down.border.radius.bottom_right, 2.0F);

    // A long number: the caret stays 5 px inside the text area.
    record.model = *SpinBoxValue::make(FractionDigits::One, 0, 0, 999'999'999, 1);
    set_text("12345678901234.5"); // 16 clusters, 128 px in 106
    focus();
    tree.state.cursor = TextCursor::index(16);
    send(event::RedrawRequested{now});
    d = draw_spin_box(tree, record, layout, theme, ui::Scale(2.0));
    const auto& caret = std::get<draw::Fill>(d.ops[5]);
    // Scrolled by 27, the caret stands at x = 5 + 128 - 27 = 106, five pixels before the text area
    // ends at 111.
    EXPECT_EQ(caret.rect, (Rect{5 + 128 - 27, 5, 1, 19.5})) << "offset 128 + 5 - 106 = 27";
    const auto& text = std::get<draw::Text>(d.ops[6]);
    EXPECT_EQ(text.origin.x, 5 - 27);
    // The text area reaches 5 pixels under the arrow column, so the clip stops at 106 and is 106 -
    // 5 = 101 wide.
    EXPECT_EQ(text.clip.width, 101) << "clipped at the arrow column";
}

} // namespace

} // namespace managed_spin_box_tests
