/*
 * Drives a text input field with events and checks its cursor, published messages, clipboard
 * requests, redraws and drawing. The fixture holds the record, the tree state, the layout, the
 * pointer and a clock set by hand. Its send() passes them to update_text_input, which edits the
 * record and tree in place, and collects the messages, so a later event acts on the result of the
 * earlier ones. Tests that draw call draw_text_input on the same state afterwards. Plain tests at
 * the end cover the state operations, click counting and paragraph hits.
 */
#include "gui_widget/text_input.h"
#include "printers.h"

#include <chrono>
#include <gtest/gtest.h>

namespace text_input_tests {

namespace {

using namespace gui_widget;
using namespace std::chrono_literals;

// What the field published, in order.
struct Msg {
    std::string kind; // "input", "paste", "focus", "submit", "unfocus"
    std::string text;
    friend bool operator==(const Msg&, const Msg&) = default;
};

// GoogleTest finds this by argument lookup and uses it to print a Msg readably when a comparison
// fails.
void PrintTo(const Msg& m, std::ostream* os) {
    *os << m.kind << "(" << m.text << ")";
}

// Tags the published text with a kind, so that input, paste and focus messages can be told apart
// in one list. It must wrap a Msg: send() casts each message back to that type, and std::any_cast
// throws on another one.
ui::Handler<std::string> handler(std::string kind) {
    return [kind](std::string t) { return std::any(Msg{kind, std::move(t)}); };
}

// Leaves the text empty. Tests that need the control character of a key such as Enter set it
// afterwards.
event::KeyPressed key(ui::NamedKey named, ui::Modifiers mods = {}) {
    return {named, {}, 0, mods, false};
}

// The size counts bytes, so latin is set for a single ASCII character and is 0 for "34" or for a
// combining mark, which takes two bytes in UTF-8.
event::KeyPressed typed(std::string text) {
    event::KeyPressed k;
    k.text = std::move(text);
    k.latin = k.text.size() == 1 ? static_cast<char32_t>(k.text[0]) : 0;
    return k;
}

// Masking keeps the low five bits: v, 0x76, becomes 0x16. Both a and A become 0x01, so the text
// cannot tell them apart and latin has to.
event::KeyPressed ctrl(char32_t letter, ui::Modifiers more = {}) {
    event::KeyPressed k;
    more.ctrl = true;
    k.modifiers = more;
    k.latin = letter;
    k.text = std::string(1, static_cast<char>(letter & 0x1F)); // X11: a control character
    return k;
}

// A 200 x 29.5 field (text area at 5, 5, 190 x 19.5) whose clusters are 8
// pixels wide each.
class TextInputTest : public ::testing::Test {
protected:
    // Setting on_input makes the field editable; the test that clears it gets a disabled field.
    TextInputTest() {
        record = TextInput("Profile 1", Value("hello, world"));
        record.on_input = handler("input");
    }

    // A test that changes the icon or the alignment has to call this itself, because send() does
    // not lay out again once there is a layout.
    void relayout() {
        layout = layout_text_input(record, tree, shaper, defaults, 200,
                                   text_input_height(record, defaults));
    }

    // Sends one event and returns the shell with what the field asked for. Messages are also
    // appended to published, which keeps growing until a test clears it.
    Shell send(const Event& e, std::optional<Point> at = std::nullopt) {
        // Zero width means that nothing has been laid out yet. Tests can therefore change the
        // record first, or reset the layout to have it made again.
        if (layout.bounds.width == 0)
            relayout();
        // The pointer is remembered, so an event sent without a point happens where the pointer
        // was last.
        if (at)
            pointer = at;
        Shell shell;
        update_text_input(tree, record, layout, e, pointer, now, shaper, defaults, shell);
        for (auto& m : shell.messages)
            published.push_back(std::any_cast<Msg>(m));
        return shell;
    }

    // The default y of 15 lies inside the text area, which runs from 5 to 24.5.
    Shell press(double x, double y = 15) { return send(event::ButtonPressed{}, Point{x, y}); }
    Shell release() { return send(event::ButtonReleased{}); }
    // Shift reaches the field as an event of its own and stays held until another one clears it;
    // the press carries no modifiers.
    Shell shift(bool held) {
        ui::Modifiers m;
        m.shift = held;
        return send(event::ModifiersChanged{m});
    }

    // The starting text is 96 pixels wide and ends at 101, so a press at 150 puts the caret after
    // cluster 12. Messages caused by the press are dropped, so that a test sees just its own.
    void focus_at_end() {
        press(150);
        published.clear();
        now += 1s; // no double click with what follows
    }

    MonospaceShaper shaper{8.0};
    TextDefaults defaults;
    TextInput record;
    TextInputTree tree;
    TextInputLayout layout;
    std::optional<Point> pointer;
    // The clock stands still unless a test moves it, which makes double clicks and blinking
    // independent of how fast the tests run.
    ui::TimePoint now = ui::TimePoint{} + 100s;
    std::vector<Msg> published;
};

TEST_F(TextInputTest, LaysOutPaddingTextAreaAndIcon) {
    relayout();
    EXPECT_EQ(layout.bounds, (Rect{0, 0, 200, 29.5}));
    // The height is 19.5 for the text and 5 of padding above and below; the width is 200 less 5 on
    // both sides.
    EXPECT_EQ(layout.text, (Rect{5, 5, 190, 19.5}));
    EXPECT_FALSE(layout.icon);

    // The icon is one cluster, 8 wide, with a gap of 4, so the text loses 12 pixels: 190 becomes
    // 178. On the left it starts at 5 + 8 + 4 = 17; on the right the icon starts at 5 + 178 + 4 =
    // 187.
    record.icon = TextInputIcon{"icons", 14.0, "x", 4, TextInputIcon::Side::Left};
    relayout();
    EXPECT_EQ(layout.icon, (Rect{5, 5, 8, 19.5}));
    EXPECT_EQ(layout.text, (Rect{17, 5, 178, 19.5}));
    record.icon->side = TextInputIcon::Side::Right;
    relayout();
    EXPECT_EQ(layout.text, (Rect{5, 5, 178, 19.5}));
    EXPECT_EQ(layout.icon, (Rect{187, 5, 8, 19.5}));

    // Padding is fitted into a field too small for it.
    layout = layout_text_input(record, tree, shaper, defaults, 6, 8);
    EXPECT_EQ(layout.text.x, 5);
    EXPECT_EQ(layout.text.width, 0) << "right padding gets only what is left";
    EXPECT_EQ(layout.text.height, 0);
}

TEST_F(TextInputTest, TypingInsertsEveryPrintableCharacterAndNoKeystrokeIsLost) {
    record.value = Value("");
    focus_at_end();
    // Two keys before any view: the second edits the text of the first.
    send(typed("1"));
    send(typed("2"));
    // A key text of several characters inserts them all.
    send(typed("34"));
    // Control characters (tab, line feed) insert nothing.
    const Shell tab = send(typed("\t"));
    send(typed("\n"));
    EXPECT_FALSE(tab.captured);
    // Messages carry the whole text after the edit, not the typed part. The tab and the line feed
    // add none.
    EXPECT_EQ(published, (std::vector<Msg>{{"input", "1"}, {"input", "12"}, {"input", "1234"}}));
    EXPECT_EQ(tree.state.cursor, TextCursor::index(4));
    EXPECT_EQ(tree.state.value_paragraph.text(), "1234") << "the paragraph follows each edit";
}

TEST_F(TextInputTest, TypingReplacesTheSelectionAndJoinsCombiningMarks) {
    record.value = Value("cafe");
    focus_at_end();
    send(typed("\u0301"));
    EXPECT_EQ(published.back(), (Msg{"input", "cafe\u0301"}));
    EXPECT_EQ(record.value.len(), 4u);
    // The selection covers "ca". Replacing it with X leaves three clusters, and the accent stays
    // on its e.
    tree.state.cursor = TextCursor::selection(0, 2);
    send(typed("X"));
    EXPECT_EQ(published.back(), (Msg{"input", "Xfe\u0301"}));
    EXPECT_EQ(tree.state.cursor, TextCursor::index(1));
}

TEST_F(TextInputTest, KeysAreIgnoredWhileUnfocused) {
    const Shell s = send(typed("x"));
    EXPECT_FALSE(s.captured);
    EXPECT_TRUE(published.empty());
}

TEST_F(TextInputTest, MotionKeys) {
    focus_at_end(); // caret at 12 of "hello, world"
    struct Step {
        Event key;
        TextCursor want;
    };
    ui::Modifiers c;
    c.ctrl = true;
    ui::Modifiers s;
    s.shift = true;
    ui::Modifiers cs = c;
    cs.shift = true;
    // The steps form one chain, each starting from the cursor the previous one left. Ctrl+Left
    // goes from 11 to 7 and then over the space to the comma at 5. From the selection 5 to 0, a
    // plain Right collapses to the right edge, 5, without moving on.
    const Step steps[] = {
        {key(ui::NamedKey::Left), TextCursor::index(11)},
        {key(ui::NamedKey::Left, c), TextCursor::index(7)},
        {key(ui::NamedKey::Left, c), TextCursor::index(5)},
        {key(ui::NamedKey::Right, cs), TextCursor::selection(5, 6)},
        {key(ui::NamedKey::Right, cs), TextCursor::selection(5, 12)},
        {key(ui::NamedKey::Left, s), TextCursor::selection(5, 11)},
        {key(ui::NamedKey::Home, s), TextCursor::selection(5, 0)},
        {key(ui::NamedKey::Right), TextCursor::index(5)},
        {key(ui::NamedKey::End), TextCursor::index(12)},
        {key(ui::NamedKey::Home), TextCursor::index(0)},
        {key(ui::NamedKey::End, s), TextCursor::selection(0, 12)},
    };
    for (const auto& step : steps) {
        const Shell sh = send(step.key);
        EXPECT_TRUE(sh.captured);
        EXPECT_EQ(tree.state.cursor, step.want);
    }
    // Unchanged cursor: captured, no redraw, the blink not restarted.
    tree.state.cursor = TextCursor::index(12);
    // Setting the time back makes a restarted blink visible; with updated_at equal to now the
    // check below could not fail.
    tree.state.focus->updated_at = now - 300ms;
    const Shell sh = send(key(ui::NamedKey::End));
    EXPECT_TRUE(sh.captured);
    EXPECT_FALSE(sh.redraw);
    EXPECT_EQ(tree.state.focus->updated_at, now - 300ms);
    EXPECT_FALSE(send(key(ui::NamedKey::Up)).captured) << "Up is left to others";
    EXPECT_FALSE(send(key(ui::NamedKey::Tab)).captured);
}

TEST_F(TextInputTest, DeletionKeys) {
    ui::Modifiers c;
    c.ctrl = true;
    struct Case {
        const char* name;
        TextCursor cursor;
        Event key;
        const char* want;
    };
    // With a selection Ctrl+Delete removes just that: 2 to 9 leaves "he" and "rld". Backspace at 0
    // changes nothing but still publishes the text.
    const Case cases[] = {
        {"backspace", TextCursor::index(12), key(ui::NamedKey::Backspace), "hello, worl"},
        {"ctrl backspace deletes a word", TextCursor::index(12), key(ui::NamedKey::Backspace, c),
         "hello, "},
        {"delete", TextCursor::index(0), key(ui::NamedKey::Delete), "ello, world"},
        {"ctrl delete deletes a word", TextCursor::index(0), key(ui::NamedKey::Delete, c),
         ", world"},
        {"selection", TextCursor::selection(2, 9), key(ui::NamedKey::Delete, c), "herld"},
        {"backspace at 0 publishes too", TextCursor::index(0), key(ui::NamedKey::Backspace),
         "hello, world"},
        {"ctrl x without a selection deletes forward", TextCursor::index(0), ctrl(U'x'),
         "ello, world"},
    };
    for (const auto& cs : cases) {
        record.value = Value("hello, world");
        // State and layout start afresh for each case. The empty layout makes the next send() lay
        // out again, and the press in focus_at_end() gives the new state its focus.
        tree = {};
        layout = {};
        published.clear();
        focus_at_end();
        tree.state.cursor = cs.cursor;
        const Shell s = send(cs.key);
        EXPECT_TRUE(s.captured) << cs.name;
        EXPECT_EQ(published, (std::vector<Msg>{{"input", cs.want}})) << cs.name;
    }
}

// Word steps go to the ends of a secure field instead of to words. Ctrl+Right from 0 reaches 12,
// where a plain field would stop at 5, after "hello".
TEST_F(TextInputTest, SecureFieldsActOnTheWholeText) {
    record.is_secure = true;
    focus_at_end();
    ui::Modifiers c;
    c.ctrl = true;
    tree.state.cursor = TextCursor::index(5);
    send(key(ui::NamedKey::Left, c));
    EXPECT_EQ(tree.state.cursor, TextCursor::index(0));
    send(key(ui::NamedKey::Right, c));
    EXPECT_EQ(tree.state.cursor, TextCursor::index(12));
    tree.state.cursor = TextCursor::selection(0, 5);
    const Shell copy = send(ctrl(U'c'));
    EXPECT_FALSE(copy.write_clipboard) << "no copying out of a secure field";
    // A cut with a selection is refused as a whole: nothing reaches the clipboard and the text
    // stays, so no message is published.
    const Shell cut = send(ctrl(U'x'));
    EXPECT_FALSE(cut.write_clipboard);
    EXPECT_TRUE(published.empty());
    // Ctrl+Backspace at 7 removes everything before the caret and leaves "world". A word step in
    // plain text would have stopped at 5, the comma.
    tree.state.cursor = TextCursor::index(7);
    send(key(ui::NamedKey::Backspace, c));
    EXPECT_EQ(published, (std::vector<Msg>{{"input", "world"}}));
    EXPECT_EQ(tree.state.value_paragraph.text(), "\u2022\u2022\u2022\u2022\u2022")
        << "the paragraph holds bullets";
    // A double press selects everything.
    now += 1s;
    press(20);
    press(20);
    // Five clusters are left, so 0 to 5 is the whole text. No drag starts, so moving the pointer
    // afterwards cannot shrink the selection to a word.
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 5));
    EXPECT_EQ(tree.state.drag.kind, DragState::Kind::None);
}

TEST_F(TextInputTest, ShortcutsReadTheKeyNotTheText) {
    focus_at_end();
    const Shell all = send(ctrl(U'a'));
    EXPECT_TRUE(all.captured);
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 12));
    const Shell copy = send(ctrl(U'c'));
    EXPECT_EQ(copy.write_clipboard, "hello, world");
    const Shell cut = send(ctrl(U'x'));
    // The cut writes the selected text before removing it, so the clipboard has the old text while
    // the message has the empty one.
    EXPECT_EQ(cut.write_clipboard, "hello, world");
    EXPECT_EQ(published, (std::vector<Msg>{{"input", ""}}));
    // Ctrl with an upper-case A is no select-all: its control-character
    // text then matches no named key.
    record.value = Value("ab");
    tree.state.cursor = TextCursor::index(1);
    ui::Modifiers shift;
    shift.shift = true;
    const Shell upper = send(ctrl(U'A', shift));
    EXPECT_FALSE(upper.captured);
    EXPECT_EQ(tree.state.cursor, TextCursor::index(1));
}

TEST_F(TextInputTest, PasteIsReadOnceAndRepeatedWhileVIsHeld) {
    record.on_paste = handler("paste");
    record.value = Value("ab");
    focus_at_end();
    tree.state.cursor = TextCursor::index(1);
    // The first Ctrl+V just asks for the clipboard and waits in Pending; the text goes in when the
    // answer arrives. It is kept while V is held, so repeats insert it again without another read,
    // and releasing V ends the paste.
    const Shell first = send(ctrl(U'v'));
    EXPECT_TRUE(first.read_clipboard);
    EXPECT_FALSE(first.captured);
    EXPECT_EQ(tree.state.paste.kind, PasteState::Kind::Pending);
    EXPECT_FALSE(send(ctrl(U'v')).read_clipboard) << "one read at a time";
    const Shell answer = send(event::ClipboardAnswer{"XY"});
    EXPECT_TRUE(answer.captured);
    send(ctrl(U'v')); // the key repeating
    // XY goes in at 1 and moves the caret to 3, where the repeat adds it again. The messages go
    // through on_paste and not on_input.
    EXPECT_EQ(published, (std::vector<Msg>{{"paste", "aXYb"}, {"paste", "aXYXYb"}}));
    const Shell up = send(event::KeyReleased{ui::NamedKey::None, U'v'});
    EXPECT_TRUE(up.captured);
    EXPECT_EQ(tree.state.paste.kind, PasteState::Kind::None);

    // Releasing any key while the answer is outstanding abandons the paste.
    send(ctrl(U'v'));
    // Dropping the Pending state is what makes the late answer harmless: it finds no paste
    // waiting, and the count of messages stays at 2.
    send(event::KeyReleased{ui::NamedKey::None, U'q'});
    send(event::ClipboardAnswer{"late"});
    EXPECT_EQ(published.size(), 2u);
    // An answer without text is ignored.
    send(ctrl(U'v'));
    send(event::ClipboardAnswer{std::nullopt});
    // An answer without text does not end the wait, so the paste is still Pending.
    EXPECT_EQ(tree.state.paste.kind, PasteState::Kind::Pending);
}

TEST_F(TextInputTest, DisabledFieldSelectsAndCopiesButNeverEdits) {
    // A field without on_input is disabled. It still takes focus, selects and copies, but cut,
    // paste, typing, deletion and IME commits have no effect.
    record.on_input = nullptr;
    focus_at_end();
    send(ctrl(U'a'));
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 12));
    EXPECT_EQ(send(ctrl(U'c')).write_clipboard, "hello, world");
    EXPECT_FALSE(send(ctrl(U'x')).captured);
    EXPECT_FALSE(send(ctrl(U'v')).read_clipboard);
    send(typed("z"));
    send(key(ui::NamedKey::Backspace));
    send(key(ui::NamedKey::Delete));
    send(event::ImeCommit{"ime"});
    EXPECT_TRUE(published.empty());
    // Enter and Escape with their control-character texts end at the text
    // step: nothing is published and the focus stays.
    record.on_submit = std::any(Msg{"submit", ""});
    event::KeyPressed enter = key(ui::NamedKey::Enter);
    enter.text = "\r";
    event::KeyPressed escape = key(ui::NamedKey::Escape);
    escape.text = "\x1b";
    send(enter);
    send(escape);
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(tree.state.is_focused());
    EXPECT_EQ(text_input_pointer(record, layout, Point{10, 10}), ui::CursorShape::Idle);
    // The status is recorded when a redraw is handled, so one is sent before it is checked.
    send(event::RedrawRequested{now});
    EXPECT_EQ(tree.last_status, TextInputStatus::disabled());
}

TEST_F(TextInputTest, EnterSubmitsOnlyWithOnSubmitAndEscapeUnfocusesSilently) {
    focus_at_end();
    // Without on_submit the key is not captured and nothing is published. Unlike in the disabled
    // test, the key carries no control-character text here.
    EXPECT_FALSE(send(key(ui::NamedKey::Enter)).captured) << "left to an enclosing widget";
    record.on_submit = std::any(Msg{"submit", ""});
    record.on_unfocus = std::any(Msg{"unfocus", ""});
    EXPECT_TRUE(send(key(ui::NamedKey::Enter)).captured);
    EXPECT_TRUE(tree.state.is_focused()) << "Enter keeps the focus";
    EXPECT_TRUE(send(key(ui::NamedKey::Escape)).captured);
    EXPECT_FALSE(tree.state.is_focused());
    EXPECT_EQ(published, (std::vector<Msg>{{"submit", ""}})) << "Escape publishes no unfocus";
}

TEST_F(TextInputTest, PressesFocusAndClicksAreCounted) {
    record.on_focus = handler("focus");
    record.on_unfocus = std::any(Msg{"unfocus", ""});
    press(300, 300); // outside an unfocused field
    EXPECT_TRUE(published.empty());
    // The press at 22 is 17 pixels into the text, nearest to the boundary at 16, which is index 2.
    const Shell in = press(5 + 8 * 2 + 1); // just right of cluster 2's start
    EXPECT_TRUE(in.captured);
    EXPECT_EQ(tree.state.cursor, TextCursor::index(2));
    press(5 + 8 * 2 + 1); // double: the word "hello"
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 5));
    press(5 + 8 * 2 + 1); // triple: everything
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 12));
    press(5 + 8 * 2 + 1); // triple is followed by double
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 5));
    // Presses repeat up to 300 ms apart, so after 400 ms the count starts again. The press lands
    // 77 pixels into the text, nearer to 80 than to 72, which gives index 10.
    now += 400ms;
    press(5 + 8 * 9 + 5); // too late for a repeat: single, nearest boundary 10
    EXPECT_EQ(tree.state.cursor, TextCursor::index(10));
    // x = 2 is inside the field but in its padding, so it still counts as a press inside and hits
    // the start of the text.
    press(2); // left of the text: 0
    EXPECT_EQ(tree.state.cursor, TextCursor::index(0));
    EXPECT_EQ(published.size(), 6u);
    EXPECT_TRUE(std::all_of(published.begin(), published.end(), [](const Msg& m) {
        return m == Msg{"focus", "hello, world"};
    })) << "on_focus on every press inside, focused or not";
    published.clear();
    // A press outside takes the focus away and publishes on_unfocus, but it is not captured, so
    // other widgets can still handle it.
    const Shell out = press(300, 300);
    EXPECT_FALSE(out.captured);
    EXPECT_FALSE(tree.state.is_focused());
    EXPECT_EQ(published, (std::vector<Msg>{{"unfocus", ""}}));
}

TEST_F(TextInputTest, ShiftPressExtendsAndDragsSelectByClustersOrWords) {
    focus_at_end();
    tree.state.cursor = TextCursor::index(2);
    shift(true);
    // With shift held the caret at 2 stays as the anchor and the press at cluster 7 sets the other
    // end.
    press(5 + 8 * 7);
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(2, 7));
    shift(false);
    release();
    now += 1s;
    press(5 + 8 * 1);
    // The button is still down from the press at cluster 1, so the move extends the selection from
    // there.
    send(event::PointerMoved{}, Point{5 + 8 * 4, 15});
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(1, 4));
    release();
    send(event::PointerMoved{}, Point{5 + 8 * 8, 15});
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(1, 4)) << "no drag after release";

    // Double press on "world" and drag left: whole words from the anchor.
    now += 1s;
    press(5 + 8 * 9);
    press(5 + 8 * 9);
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(7, 12));
    // The pointer is over "hello", so the selection grows to that word's start, 0, while the far
    // end of "world", 12, stays selected.
    send(event::PointerMoved{}, Point{5 + 8 * 2, 15});
    EXPECT_EQ(tree.state.cursor, TextCursor::selection(0, 12));
    const Shell same = send(event::PointerMoved{}, Point{5 + 8 * 2 + 1, 15});
    EXPECT_TRUE(same.captured);
    EXPECT_FALSE(same.redraw) << "redraw only when the shown selection changes";
}

TEST_F(TextInputTest, CaretBlinksFromTheLastEditAndScrollsFiveInside) {
    record.value = Value(std::string(30, 'x')); // 240 px in a 190 px area
    focus_at_end();
    // The press at 150 falls in the middle of this long text, so the caret is moved to the end by
    // hand.
    tree.state.cursor = TextCursor::index(30);
    tree.state.focus->updated_at = now;
    // The caret is shown for the first half second after the edit and changes every 500 ms. At 120
    // ms the next change is due at 500 ms, not 500 ms from the redraw; at 1020 ms it is due at
    // 1500 ms.
    Shell s = send(event::RedrawRequested{now + 120ms});
    EXPECT_EQ(s.redraw_at, now + 500ms);
    ASSERT_TRUE(s.ime);
    // Caret at 240: offset 240 + 5 - 190 = 55; IME rect at floor(5 + 240) - 55.
    EXPECT_EQ(s.ime->caret, (Rect{190, 5, 1, 19.5}));
    DrawList d = draw_text_input(tree, record, layout, Theme::dark());
    // Operations 0 and 1 are the frame and the clip. A visible caret comes third, before the text;
    // when it is hidden the text moves up to its place.
    const auto* caret = std::get_if<draw::Fill>(&d.ops[2]);
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->rect, (Rect{245 - 55, 5, 1, 19.5}));
    const auto* text = std::get_if<draw::Text>(&d.ops[3]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->origin.x, 5 - 55);

    send(event::RedrawRequested{now + 700ms}); // hidden phase
    d = draw_text_input(tree, record, layout, Theme::dark());
    EXPECT_TRUE(std::holds_alternative<draw::Text>(d.ops[2])) << "no caret while hidden";
    s = send(event::RedrawRequested{now + 1020ms});
    EXPECT_EQ(s.redraw_at, now + 1500ms);

    // With a selection there is no blink to schedule.
    tree.state.cursor = TextCursor::selection(0, 3);
    EXPECT_FALSE(send(event::RedrawRequested{now + 1100ms}).redraw_at);
    // While the window is unfocused the field keeps its focus, shows nothing.
    send(event::WindowUnfocused{});
    EXPECT_TRUE(tree.state.is_focused());
    d = draw_text_input(tree, record, layout, Theme::dark());
    EXPECT_EQ(d.ops.size(), 4u) << "frame, clip, text, end of clip";
}

TEST_F(TextInputTest, ShortTextsFollowTheAlignment) {
    record.value = Value("abc"); // 24 px in 190
    record.align_x = AlignX::Right;
    relayout();
    DrawList d = draw_text_input(tree, record, layout, Theme::dark());
    const auto* text = std::get_if<draw::Text>(&d.ops[2]);
    ASSERT_NE(text, nullptr);
    // The free space of 166 goes to the left of the text, which then starts at 171.
    EXPECT_EQ(text->origin.x, 5 + 190 - 24);
    // A press is measured from the aligned text.
    press(5 + 166 + 8 + 1);
    EXPECT_EQ(tree.state.cursor, TextCursor::index(1));
}

TEST_F(TextInputTest, PlaceholderAndStatusRedraws) {
    record.value = Value("");
    // The pointer lies outside the field, so the recorded status is active and not hovered.
    send(event::RedrawRequested{now}, Point{300, 300});
    EXPECT_EQ(tree.last_status, TextInputStatus::active());
    DrawList d = draw_text_input(tree, record, layout, Theme::dark());
    const auto* text = std::get_if<draw::Text>(&d.ops[2]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Profile 1");
    EXPECT_EQ(text->color,
              text_input_default_style(Theme::dark(), TextInputStatus::active()).placeholder);
    EXPECT_TRUE(send(event::PointerMoved{}, Point{10, 10}).redraw) << "hovered now";
    // Handling a redraw records the hovered status. The next move inside the field then finds the
    // same status and asks for no redraw.
    send(event::RedrawRequested{now});
    EXPECT_FALSE(send(event::PointerMoved{}, Point{12, 10}).redraw) << "status unchanged";
    // A composition in progress hides the placeholder.
    send(event::ImeOpened{});
    // The press gives the field the focus, which it needs to take part in the composition.
    press(10);
    send(event::ImePreedit{"ka", std::nullopt});
    d = draw_text_input(tree, record, layout, Theme::dark());
    EXPECT_FALSE(std::any_of(d.ops.begin(), d.ops.end(), [](const DrawOp& op) {
        return std::holds_alternative<draw::Text>(op);
    }));
    // The commit is inserted like typed text and published through on_input.
    const Shell commit = send(event::ImeCommit{"\u304B"});
    EXPECT_TRUE(commit.captured);
    EXPECT_EQ(published, (std::vector<Msg>{{"input", "\u304B"}}));
}

TEST(TextInputState, OperationsUseTheLargestPositionForTheEnd) {
    TextInputState s;
    s.value_paragraph = MonospaceShaper().shape(Value("abc"), {});
    // Focusing puts the cursor at the end without knowing the length. span(3) then cuts the stored
    // position to the three clusters of "abc".
    s.focus_at(ui::TimePoint{} + 5s);
    ASSERT_TRUE(s.is_focused());
    EXPECT_EQ(s.focus->updated_at, s.focus->now);
    EXPECT_EQ(s.cursor.span(3).end, 3u);
    s.select_all();
    EXPECT_EQ(s.cursor.span(3).right(), 3u);
    // Equal ends give a plain caret, not an empty selection.
    s.select_range(2, 2);
    EXPECT_EQ(s.cursor, TextCursor::index(2));
    s.select_range(1, 2);
    EXPECT_EQ(s.cursor, TextCursor::selection(1, 2));
    EXPECT_EQ(s.text(), "abc");
    // An empty value paragraph makes text() fall back to the placeholder.
    s.value_paragraph = {};
    s.placeholder_paragraph = MonospaceShaper().shape(Value("hint"), {});
    EXPECT_EQ(s.text(), "hint");
    s.unfocus();
    EXPECT_FALSE(s.is_focused());
}

TEST(ClickTracker, SixPixelsAndThreeHundredMilliseconds) {
    const ui::TimePoint t0{};
    const auto l = ui::PointerButton::Left;
    Click c = classify_click(std::nullopt, 10, 10, l, t0);
    EXPECT_EQ(c.kind, ClickKind::Single);
    // The time limit is inclusive and the distance limit is not: 300 ms still repeats and 301 does
    // not, 5.9 pixels repeats and 6 does not. The button has to match as well.
    EXPECT_EQ(classify_click(c, 15.9, 10, l, t0 + 300ms).kind, ClickKind::Double);
    EXPECT_EQ(classify_click(c, 16, 10, l, t0 + 10ms).kind, ClickKind::Single);
    EXPECT_EQ(classify_click(c, 10, 10, l, t0 + 301ms).kind, ClickKind::Single);
    EXPECT_EQ(classify_click(c, 10, 10, ui::PointerButton::Right, t0).kind, ClickKind::Single);
    // The kind is set by hand to test what follows it. A triple is followed by a double, so a long
    // run of clicks alternates between the two.
    c.kind = ClickKind::Double;
    EXPECT_EQ(classify_click(c, 10, 10, l, t0).kind, ClickKind::Triple);
    c.kind = ClickKind::Triple;
    EXPECT_EQ(classify_click(c, 10, 10, l, t0).kind, ClickKind::Double);
}

TEST(Paragraph, HitsTheNearestBoundary) {
    const Paragraph p = MonospaceShaper(10).shape(Value("abcd"), {});
    EXPECT_EQ(p.hit(-3), 0u);
    // Boundaries are 10 apart, so 14 is nearer to 10 and 16 to 20. Positions outside the text go
    // to its nearest end, 0 or 4.
    EXPECT_EQ(p.hit(14), 1u);
    EXPECT_EQ(p.hit(16), 2u);
    EXPECT_EQ(p.hit(99), 4u);
    // A paragraph without text reports no hit at all, so callers have to handle the empty result.
    EXPECT_FALSE(Paragraph().hit(3));
    // Four clusters have five boundaries; index 4 is the right edge at 40, and 5 has no position.
    EXPECT_EQ(p.x_of(4), 40.0);
    EXPECT_FALSE(p.x_of(5));
    // Focused with the caret at the end of a long text, the hit is shifted
    // by the scroll offset: caret x 40, width 20: offset 25.
    EXPECT_EQ(find_cursor_position(p, TextCursor::index(4), true, 20, 0), 2u);
    EXPECT_EQ(find_cursor_position(p, TextCursor::index(4), false, 20, 0), 0u);
}

} // namespace

} // namespace text_input_tests
