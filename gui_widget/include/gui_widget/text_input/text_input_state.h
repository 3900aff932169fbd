// The tree state of a text input, kept across views while the field stays
// at its place: cursor, drag, composition, paste, focus, clicks, modifiers
// and the measured paragraphs, with its answers to focus and text-input
// operations.
#pragma once

#include "gui_widget/click_tracker.h"
#include "gui_widget/paragraph.h"
#include "gui_widget/text_input/field_state.h"
#include "gui_widget/text_input/text_cursor.h"
#include "ui/input.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace gui_widget {

// The largest position: stored as is and clamped at its next use, so that
// "the end" stays the end of whatever the text is then.
inline constexpr std::size_t end_position = std::numeric_limits<std::size_t>::max();

struct DragState {
    enum class Kind : std::uint8_t { None, Clusters, Words };
    Kind kind = Kind::None;
    std::size_t anchor = 0; // a cluster position, for Words
    friend bool operator==(const DragState&, const DragState&) = default;
};

// The input method's composition in progress.
struct Preedit {
    std::string content;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    std::optional<double> size; // the field's size setting when it arrived
    friend bool operator==(const Preedit&, const Preedit&) = default;
};

struct TextInputState {
    TextCursor cursor;
    DragState drag;
    std::optional<Preedit> preedit;
    Paragraph value_paragraph;
    Paragraph placeholder_paragraph;
    Paragraph icon_paragraph;
    PasteState paste;
    std::optional<FocusRecord> focus;
    std::optional<Click> last_click;
    ui::Modifiers keyboard_modifiers;

    [[nodiscard]] bool is_focused() const { return focus.has_value(); }
    // Focused at `now` with the window focused; the caret goes to the end.
    void focus_at(ui::TimePoint now);
    void unfocus() { focus.reset(); }
    // The value paragraph's text, or the placeholder's when that is empty.
    [[nodiscard]] const std::string& text() const;
    void move_cursor_to_front() { cursor = TextCursor::index(0); }
    void move_cursor_to_end() { cursor = TextCursor::index(end_position); }
    void move_cursor_to(std::size_t position) { cursor = TextCursor::index(position); }
    void select_all() { cursor = TextCursor::selection(0, end_position); }
    void select_range(std::size_t start, std::size_t end) { cursor = TextCursor::from(start, end); }
};

// Rebuilds the value paragraph from `displayed` (the bullets of a secure
// field) unless it already holds that text in that format.
void rebuild_value_paragraph(TextInputState& state, const ParagraphShaper& shaper,
                             const Value& displayed, const TextFormat& format);

} // namespace gui_widget
