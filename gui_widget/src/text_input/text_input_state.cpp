/*
 * Sets focus with the caret at the end, picks the text or its placeholder, and reshapes the value
 * paragraph only when needed.
 */
#include "gui_widget/text_input/text_input_state.h"

namespace gui_widget {

void TextInputState::focus_at(ui::TimePoint now) {
    focus = FocusRecord{now, now, true};
    move_cursor_to_end();
}

const std::string& TextInputState::text() const {
    return value_paragraph.text().empty() ? placeholder_paragraph.text() : value_paragraph.text();
}

void rebuild_value_paragraph(TextInputState& state, const ParagraphShaper& shaper,
                             const Value& displayed, const TextFormat& format) {
    const std::string text = displayed.to_string();
    // The cluster count matters too: equal bytes can be split differently, since Value::paste
    // keeps clusters apart that Value::insert would join.
    if (state.value_paragraph.text() == text && state.value_paragraph.format() == format &&
        state.value_paragraph.clusters() == displayed.len())
        return;
    state.value_paragraph = shaper.shape(displayed, format);
}

} // namespace gui_widget
