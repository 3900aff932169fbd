/*
 * Moves a caret or selection through a value, counted in grapheme clusters. Each move reads its
 * position through span, which clamps to the current length, so a cursor kept while the text
 * shrank stays usable. Plain moves collapse to one index; select moves keep the start as anchor
 * and shift only the end, which may pass to the left of it.
 */
#include "gui_widget/text_input/text_cursor.h"

#include "gui_widget/text_input/value.h"

#include <algorithm>

namespace gui_widget {

TextCursor::Span TextCursor::span(std::size_t length) const {
    // Start 2, end 9 and length 5 give {2, 5}; without a selection both ends are the clamped
    // start.
    const std::size_t s = std::min(start_, length);
    return {s, selection_ ? std::min(end_, length) : s};
}

TextCursor TextCursor::clamped(std::size_t length) const {
    const Span s = span(length);
    return from(s.start, s.end);
}

void TextCursor::move_left(const Value& value) {
    const Span s = span(value.len());
    // A selection collapses to its left edge, with no further step.
    if (s.is_selection())
        *this = index(s.left());
    else
        *this = index(s.end == 0 ? 0 : s.end - 1);
}

void TextCursor::move_right(const Value& value) {
    const Span s = span(value.len());
    if (s.is_selection())
        *this = index(s.right());
    else
        *this = index(std::min(value.len(), s.end + 1));
}

void TextCursor::select_left(const Value& value) {
    const Span s = span(value.len());
    if (s.end == 0)
        return;
    *this = from(s.start, s.end - 1);
}

void TextCursor::select_right(const Value& value) {
    const Span s = span(value.len());
    if (s.end >= value.len())
        return;
    *this = from(s.start, s.end + 1);
}

void TextCursor::move_left_by_words(const Value& value) {
    *this = index(value.previous_start_of_word(span(value.len()).left()));
}

void TextCursor::move_right_by_words(const Value& value) {
    *this = index(value.next_end_of_word(span(value.len()).right()));
}

void TextCursor::select_left_by_words(const Value& value) {
    // Words are counted from the moving end, not from the left edge as in move_left_by_words.
    const Span s = span(value.len());
    *this = from(s.start, value.previous_start_of_word(s.end));
}

void TextCursor::select_right_by_words(const Value& value) {
    const Span s = span(value.len());
    *this = from(s.start, value.next_end_of_word(s.end));
}

void TextCursor::select_to(const Value& value, std::size_t position) {
    const Span s = span(value.len());
    *this = from(s.start, std::min(position, value.len()));
}

} // namespace gui_widget
