// The cursor that selects a field's whole text (a caret at 0 when it is
// empty), as a double click and Select All leave it.
#pragma once

#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"

namespace gui_widget {

inline TextCursor whole_text(const Value& v) {
    return v.empty() ? TextCursor::index(0) : TextCursor::selection(0, v.len());
}

} // namespace gui_widget
