/*
 * Runs TextCursor moves over short texts and compares the resulting cursor as a whole. A table
 * pairs a text and a starting cursor with a pointer to a move; the loop builds the Value, applies
 * the move to a copy of the cursor and checks the outcome. A second test covers clamping to a
 * length and ordering of the two ends, the rules that the rows with out-of-range positions depend
 * on.
 */
#include "../printers.h"
#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"

#include <functional>
#include <gtest/gtest.h>

namespace text_cursor_tests {

namespace {

using gui_widget::TextCursor;
using gui_widget::Value;

using Move = void (TextCursor::*)(const Value&);

struct Case {
    const char* name;
    const char* text;
    TextCursor before;
    Move move;
    TextCursor after;
};

// A position past the text is first brought to its end: index 7 in "abc" acts as 3, so one step
// left gives 2. A move that then has nowhere to go keeps the cursor as it was given, which is why
// I(9) stays I(9) and does not become I(3).
TEST(TextCursor, MovesNormaliseFirstAndLeaveUnchangedCursorsAlone) {
    const auto I = [](std::size_t p) { return TextCursor::index(p); };
    // The first argument is the anchor, the second the end that the select moves shift. S(3, 2)
    // extended right meets its anchor and becomes I(3).
    const auto S = [](std::size_t a, std::size_t b) { return TextCursor::selection(a, b); };
    const Case cases[] = {
        {"empty move left", "", I(0), &TextCursor::move_left, I(0)},
        {"empty select left", "", I(0), &TextCursor::select_left, I(0)},
        {"empty select right", "", I(0), &TextCursor::select_right, I(0)},
        {"beyond the end moves from the end", "abc", I(7), &TextCursor::move_left, I(2)},
        {"beyond the end selects from the end", "abc", I(7), &TextCursor::select_left, S(3, 2)},
        {"empty selection is an index", "abcdef", S(5, 5), &TextCursor::select_left, S(5, 4)},
        {"shrinking to the anchor", "abcdef", S(2, 3), &TextCursor::select_left, I(2)},
        {"growing back to the anchor", "abcdef", S(3, 2), &TextCursor::select_right, I(3)},
        {"selection collapses left", "abcdef", S(4, 1), &TextCursor::move_left, I(1)},
        {"selection collapses right", "abcdef", S(4, 1), &TextCursor::move_right, I(4)},
        {"caret right", "abc", I(1), &TextCursor::move_right, I(2)},
        {"caret right at end", "abc", I(3), &TextCursor::move_right, I(3)},
        {"select right at end stays unclamped", "abc", I(9), &TextCursor::select_right, I(9)},
        {"select left at start", "abc", S(2, 0), &TextCursor::select_left, S(2, 0)},
        {"anchor beyond a shortened text", "ab", S(6, 1), &TextCursor::select_right, I(2)},
        {"anchor clamped by the first move", "abc", S(6, 1), &TextCursor::select_left, S(3, 0)},
        // Words: "hello, world" has hello(0-5) ,(5-6) world(7-12).
        {"word right from a selection", "hello, world", S(4, 1), &TextCursor::move_right_by_words,
         I(5)},
        {"word left from a selection", "hello, world", S(9, 8), &TextCursor::move_left_by_words,
         I(7)},
        {"word left", "hello, world", I(12), &TextCursor::move_left_by_words, I(7)},
        {"select word right keeps the anchor", "hello, world", S(1, 5),
         &TextCursor::select_right_by_words, S(1, 6)},
        {"select word left", "hello, world", I(12), &TextCursor::select_left_by_words, S(12, 7)},
        {"select word left back to the anchor", "hello, world", S(7, 12),
         &TextCursor::select_left_by_words, I(7)},
    };
    for (const auto& c : cases) {
        const Value v(c.text);
        TextCursor cur = c.before;
        (cur.*c.move)(v);
        EXPECT_EQ(cur, c.after) << c.name;
    }
}

TEST(TextCursor, SpanClampsAndOrdersEnds) {
    // The start is cut from 9 to 4 but stays the start although it is the larger; left() and
    // right() give the ordered pair.
    const auto s = TextCursor::selection(9, 1).span(4);
    EXPECT_EQ(s.start, 4u);
    EXPECT_EQ(s.end, 1u);
    EXPECT_EQ(s.left(), 1u);
    EXPECT_EQ(s.right(), 4u);
    EXPECT_TRUE(s.is_selection());
    // Both ends clamp to 3, and a selection whose ends meet equals a plain index.
    EXPECT_EQ(TextCursor::selection(7, 9).clamped(3), TextCursor::index(3));
    EXPECT_EQ(TextCursor::from(2, 2), TextCursor::index(2));
}

} // namespace

} // namespace text_cursor_tests
