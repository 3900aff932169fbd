// What the text input and the managed spin box keep alike in their tree
// states: the focus record with its 500 ms caret blink, the paste state,
// and the cluster under the pointer given the field's scroll offset.
#pragma once

#include "gui_widget/paragraph.h"
#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"
#include "ui/services.h"

#include <cstdint>
#include <optional>

namespace gui_widget {

// Present while the field is focused. The blink counts from `updated_at`
// (the last focus change, edit or caret motion); `now` is the instant of
// the last redraw seen while focused.
struct FocusRecord {
    ui::TimePoint updated_at;
    ui::TimePoint now;
    bool is_window_focused = true;
    friend bool operator==(const FocusRecord&, const FocusRecord&) = default;
};

// Visible for 500 ms, hidden for 500 ms, from `updated_at`; also visible
// when `now` lies before it.
[[nodiscard]] bool caret_visible(const FocusRecord& focus);
// The next toggle of the blink after `now`.
[[nodiscard]] ui::TimePoint next_blink_toggle(const FocusRecord& focus, ui::TimePoint now);

// None, a clipboard read pending, or the text last pasted (repeated while
// Ctrl+V repeats).
struct PasteState {
    enum class Kind : std::uint8_t { None, Pending, Held };
    Kind kind = Kind::None;
    Value held;
    friend bool operator==(const PasteState&, const PasteState&) = default;
};

// The scroll offset that keeps the moving end 5 pixels inside a text area
// of `width`: max(0, x + 5 - width), 0 while unfocused.
[[nodiscard]] double scroll_offset(const Paragraph& paragraph, const TextCursor& cursor,
                                   bool focused, double width);

// The cluster position under `x` (measured from the text area's left edge)
// in a field showing `paragraph`; none when nothing is hit.
[[nodiscard]] std::optional<std::size_t> find_cursor_position(const Paragraph& paragraph,
                                                              const TextCursor& cursor,
                                                              bool focused, double width, double x);

} // namespace gui_widget
