// How test failures print the library's values.
#pragma once

#include "gui_widget/spin_box_value.h"
#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"

#include <ostream>

namespace gui_widget {

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print.
inline void PrintTo(const TextCursor& c, std::ostream* os) {
    if (c.is_selection())
        *os << "Selection{" << c.stored_start() << ", " << c.stored_end() << "}";
    else
        *os << "Index(" << c.stored_start() << ")";
}

inline void PrintTo(const Value& v, std::ostream* os) {
    *os << '"' << v.to_string() << "\" (" << v.len() << " clusters)";
}

// A change that is not a Value is taken to be a Text; std::get would throw for a further
// alternative, so adding one needs a branch here.
inline void PrintTo(const SpinBoxChange& c, std::ostream* os) {
    if (const auto* v = std::get_if<SpinBoxChange::Value>(&c.change))
        *os << "Value(" << v->number << ")";
    else
        *os << "Text(" << std::get<SpinBoxChange::Text>(c.change).text << ")";
}

} // namespace gui_widget
