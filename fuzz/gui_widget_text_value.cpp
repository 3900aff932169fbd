// Any sequence of typing, pasting, deleting and cursor moves on a text
// input's value. The text stays well-formed UTF-8 of non-empty clusters, an
// insert or a paste at a caret puts exactly the (repaired) text between what
// was before and after it, a deletion removes one whole cluster, and word
// positions stay within the text.
#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

namespace gw = gui_widget;

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::string joined(const gw::Value& value, std::size_t from, std::size_t to) {
    return value.select(from, to).to_string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gw::Value value;
    gw::TextCursor cursor = gw::TextCursor::index(0);
    while (size > 0) {
        const std::uint8_t op = data[0];
        ++data;
        --size;
        const std::size_t length = std::min<std::size_t>(op >> 3, size);
        const std::string_view piece(reinterpret_cast<const char*>(data), length);
        const auto span = cursor.span(value.len());
        const std::string before = joined(value, 0, span.left());
        const std::string after = joined(value, span.right(), value.len());
        switch (op & 7) {
        case 0:
        case 1: {
            data += length;
            size -= length;
            if (piece.empty())
                break;
            const std::string repaired = gw::Value(piece).to_string();
            if (op & 1) {
                value.paste(cursor, gw::Value(piece));
            } else {
                value.insert(cursor, piece);
            }
            check(value.to_string() == before + repaired + after);
            break;
        }
        case 2: {
            const std::size_t old_length = value.to_string().size();
            value.backspace(cursor);
            if (!span.is_selection() && span.left() > 0)
                check(value.to_string().size() < old_length);
            check(value.to_string().ends_with(after));
            break;
        }
        case 3:
            value.delete_forward(cursor);
            check(value.to_string().starts_with(before));
            break;
        case 4:
            cursor = gw::TextCursor::index(op >> 3);
            break;
        case 5:
            cursor = gw::TextCursor::from(op >> 5, (op >> 3) & 3);
            break;
        case 6:
            check(value.previous_start_of_word(op >> 3) <= value.len());
            check(value.next_end_of_word(op >> 3) <= value.len());
            break;
        default:
            cursor = gw::TextCursor::selection(0, value.len());
            break;
        }
        for (const auto& cluster : value.clusters())
            check(!cluster.empty());
        const auto now = cursor.span(value.len());
        check(now.left() <= value.len() && now.right() <= value.len());
    }
    // The whole text read again gives the same text.
    check(gw::Value(value.to_string()).to_string() == value.to_string());
    return 0;
}
