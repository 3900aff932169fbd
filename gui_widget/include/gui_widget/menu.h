// The menu bar's Qt-free core: a full-width strip of entries ("File",
// "View", "Help"), each opening a list of items below it on a press; while
// a list is open, moving over another entry switches to its list; a press on
// an enabled item publishes its message and closes the list; a press
// anywhere else closes it. A list longer than the room below the bar
// scrolls. Fixed dark colours; only the text colour is inherited.
//
// The keyboard, as a desktop menu bar reached by Tab: Left and Right move
// between the entries, Space, Enter or Down open one; in the open list Up,
// Down, Home and End move the highlight over the enabled items, Left and
// Right open the neighbouring entry's list, Enter or Space choose, Escape
// closes the list (the focus stays on the bar) and Tab closes it and goes
// on.
#pragma once

#include "gui_widget/cached_text.h"
#include "gui_widget/paint_list.h"
#include "gui_widget/widget_core.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_widget {

// The bar's height: a line of its entries' text at line height 1.3, 5 px
// above and below it in its slot, and 4 px above and below the slots.
inline constexpr double menu_bar_height = default_text_size * 1.3 + 10 + 8;

struct MenuItem {
    bool separator = false;
    std::string label;
    std::optional<std::string> shortcut; // a hint shown on the right only
    std::any message;                    // empty: the item is disabled

    [[nodiscard]] static MenuItem make_separator() { return {true, {}, {}, {}}; }
    [[nodiscard]] bool enabled() const { return !separator && message.has_value(); }
};

struct MenuEntry {
    std::string label;
    std::vector<MenuItem> items;
};

struct MenuRecord {
    std::vector<MenuEntry> entries;
    // Called with true when a press opens a list, false when one closes it.
    std::function<std::any(bool)> on_toggle;
};

// Whether two records draw alike: the same entries and items, each enabled
// or not (the messages aside, which every view builds anew).
[[nodiscard]] bool menu_draws_same(const MenuRecord& a, const MenuRecord& b);

inline constexpr double menu_list_width = 250;

struct MenuListState {
    std::optional<std::size_t> hovered_item;
    std::vector<CachedText> labels;
    std::vector<CachedText> shortcuts;
    double scroll = 0; // logical pixels scrolled down
    // Set by the list's layout, in window coordinates; items unscrolled.
    Box bounds;
    std::vector<Box> items;
    double content_height = 0;
    [[nodiscard]] double max_scroll() const { return std::max(0.0, content_height - bounds.h); }
};

struct MenuState {
    std::optional<std::size_t> hovered_entry;
    std::optional<std::size_t> open_entry;
    // The entry the keys act on (and the focus ring marks).
    std::size_t key_entry = 0;
    std::vector<CachedText> entry_labels;
    // Set by layout, relative to the bar's top left.
    std::vector<Box> entry_slots;
    Size size;
    MenuListState list;
};

void menu_layout(MenuState& state, const MenuRecord& record, const Limits& limits,
                 const ui::TextMeasurer& measurer);

// Lays out the open list for a bar at `bar` (window coordinates) in a
// window of `window`; does nothing while no list is open.
void menu_list_layout(MenuState& state, const MenuRecord& record, const Box& bar, Size window,
                      const ui::TextMeasurer& measurer);

// One event: the open list first, then the bar when the list left it.
[[nodiscard]] Reaction menu_update(MenuState& state, const MenuRecord& record,
                                   const CoreEvent& event, const Cursor& cursor, const Box& bar);

[[nodiscard]] PaintList menu_paint(const MenuState& state, const MenuRecord& record, const Box& bar,
                                   const Box& viewport, ui::Color text_color);
[[nodiscard]] PaintList menu_list_paint(const MenuState& state, const MenuRecord& record,
                                        ui::Color text_color);

[[nodiscard]] PointerShape menu_list_pointer(const MenuState& state, const MenuRecord& record,
                                             const Cursor& cursor);

} // namespace gui_widget
