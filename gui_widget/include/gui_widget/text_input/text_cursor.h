// The caret-or-selection of the editable fields and its pure moves by one
// cluster or one word. Positions are cluster positions of a Value; the
// cursor is stored unclamped and normalised against the text at every use.
#pragma once

#include <cstddef>

namespace gui_widget {

class Value;

// An Index (a caret) or a Selection{start, end} (also called `Cursor`),
// where `start` is the
// anchor and `end` the moving end. A moving operation that changes nothing
// leaves the stored cursor exactly as it was; every other stores the
// normalised result.
class TextCursor {
public:
    TextCursor() = default;
    [[nodiscard]] static TextCursor index(std::size_t position) {
        return {position, position, false};
    }
    [[nodiscard]] static TextCursor selection(std::size_t start, std::size_t end) {
        return {start, end, true};
    }
    // Index(anchor) when the two are equal, else Selection{anchor, moving}.
    [[nodiscard]] static TextCursor from(std::size_t anchor, std::size_t moving) {
        return anchor == moving ? index(anchor) : selection(anchor, moving);
    }

    // As stored (unclamped).
    [[nodiscard]] bool is_selection() const { return selection_; }
    [[nodiscard]] std::size_t stored_start() const { return start_; }
    [[nodiscard]] std::size_t stored_end() const { return end_; }

    // Normalised against a text of `length` clusters.
    struct Span {
        std::size_t start = 0; // anchor (the caret for an Index)
        std::size_t end = 0;   // moving end (the caret for an Index)
        [[nodiscard]] bool is_selection() const { return start != end; }
        [[nodiscard]] std::size_t left() const { return start < end ? start : end; }
        [[nodiscard]] std::size_t right() const { return start < end ? end : start; }
    };
    [[nodiscard]] Span span(std::size_t length) const;
    // The same cursor with its positions clamped; an empty selection becomes
    // an Index.
    [[nodiscard]] TextCursor clamped(std::size_t length) const;

    void move_left(const Value& value);
    // A caret moves one cluster right (up to the end); a selection collapses
    // to its right end.
    void move_right(const Value& value);
    void select_left(const Value& value);
    void select_right(const Value& value);
    void move_left_by_words(const Value& value);
    void move_right_by_words(const Value& value);
    void select_left_by_words(const Value& value);
    void select_right_by_words(const Value& value);
    // Keeps the anchor and moves the moving end to `position` (clamped).
    void select_to(const Value& value, std::size_t position);

    friend bool operator==(const TextCursor&, const TextCursor&) = default;

private:
    TextCursor(std::size_t start, std::size_t end, bool selection)
        : start_(start), end_(end), selection_(selection) {}

    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool selection_ = false;
};

} // namespace gui_widget
