/*
 * Derives a field's caret blink, sideways scroll and hit position from its focus times and shaped
 * text. Nothing is stored here; drawing and hit testing agree because both can go through the same
 * scroll offset.
 */
#include "gui_widget/text_input/field_state.h"

#include <algorithm>
#include <chrono>

namespace gui_widget {
namespace {

std::int64_t whole_ms(ui::Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace

bool caret_visible(const FocusRecord& focus) {
    if (focus.now < focus.updated_at)
        return true;
    // Even half-seconds show the caret: 499 ms gives 0, visible; 500 ms gives 1, hidden.
    return (whole_ms(focus.now - focus.updated_at) / 500) % 2 == 0;
}

ui::TimePoint next_blink_toggle(const FocusRecord& focus, ui::TimePoint now) {
    const std::int64_t t = now < focus.updated_at ? 0 : whole_ms(now - focus.updated_at);
    // Waits for the next multiple of 500 ms: t = 1200 gives 300.
    return now + std::chrono::milliseconds(500 - t % 500);
}

double scroll_offset(const Paragraph& paragraph, const TextCursor& cursor, bool focused,
                     double width) {
    if (!focused)
        return 0;
    const std::size_t end = cursor.span(paragraph.clusters()).end;
    const double x = paragraph.x_of(end).value_or(0.0);
    // With x = 120 and width = 100 the offset is 25; text that fits gives 0.
    return std::max(0.0, x + 5.0 - width);
}

std::optional<std::size_t> find_cursor_position(const Paragraph& paragraph,
                                                const TextCursor& cursor, bool focused,
                                                double width, double x) {
    return paragraph.hit(x + scroll_offset(paragraph, cursor, focused, width));
}

} // namespace gui_widget
