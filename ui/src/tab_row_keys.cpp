#include "tab_row_keys.h"

namespace ui::detail {

namespace {
bool is_tab(const Node& row, std::size_t i) {
    return row.children[i] && static_cast<bool>(row.children[i]->on_press);
}
} // namespace

std::optional<std::size_t> tab_for_key(const Node& row, TabKey key) {
    const std::size_t n = row.children.size();
    // A current tab past the row (the view's list shrank first) is none.
    if (!row.current_tab || *row.current_tab >= n)
        return std::nullopt;
    const std::size_t current = *row.current_tab;
    const bool forward = key == TabKey::Next || key == TabKey::Last;
    const bool to_end = key == TabKey::First || key == TabKey::Last;
    std::optional<std::size_t> found;
    // From the current tab (or the far end) towards the end the key points
    // at: the first tab met, or with Home and End the last one.
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t i = 0;
        if (forward) {
            i = current + step;
            if (i >= n)
                break;
        } else {
            if (step > current)
                break;
            i = current - step;
        }
        if (!is_tab(row, i))
            continue;
        found = i;
        if (!to_end)
            break;
    }
    return found;
}

} // namespace ui::detail
