/*
 * Lays out, drives and paints a bar of labelled entries, each of which can open a list of items
 * below it. menu_layout measures the bar's slots, and menu_list_layout hangs the open entry's
 * items from them, so it has to run second. menu_update handles pointer events itself and passes
 * key presses to menu_key; both change the MenuState and return captures, redraws and messages in
 * a Reaction. Slots are stored relative to the bar's corner, while item boxes are already placed
 * in the window but unscrolled. The paint functions work from these stored boxes and labels.
 */
#include "gui_widget/menu.h"

#include "non_negative.h"

#include <algorithm>

namespace gui_widget {

// Compares only what the paint functions show. Labels, shortcuts, separators and the enabled state
// count; a changed message alone does not, since the picture stays the same. Lists of different
// length compare unequal.
bool menu_draws_same(const MenuRecord& a, const MenuRecord& b) {
    const auto same_item = [](const MenuItem& x, const MenuItem& y) {
        return x.separator == y.separator && x.label == y.label && x.shortcut == y.shortcut &&
               x.enabled() == y.enabled();
    };
    return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [&](const MenuEntry& x, const MenuEntry& y) {
                          return x.label == y.label &&
                                 std::equal(x.items.begin(), x.items.end(), y.items.begin(),
                                            y.items.end(), same_item);
                      });
}

namespace {

const ui::Color bar_background = ui::Color::rgb8(29, 29, 29);
const ui::Color entry_hovered = ui::Color::rgb8(51, 51, 51);
const ui::Color list_background = ui::Color::rgb8(40, 40, 40);
const ui::Color list_border = ui::Color::rgb8(102, 102, 102);
const ui::Color item_hovered = ui::Color::rgb8(68, 68, 68);
constexpr double list_padding = 3;
constexpr double separator_height = 11;
constexpr double shortcut_size = 13;

std::optional<std::size_t> slot_at(const MenuState& s, const Box& bar, Point p) {
    for (std::size_t i = 0; i < s.entry_slots.size(); ++i)
        if (s.entry_slots[i].translated(bar.x, bar.y).contains(p))
            return i;
    return std::nullopt;
}

// The item under `p`, separators included, at the list's scroll.
std::optional<std::size_t> item_at(const MenuListState& l, Point p) {
    // Items scrolled out of view keep boxes beyond the list's edges, so the bounds are tested
    // first.
    if (!l.bounds.contains(p))
        return std::nullopt;
    for (std::size_t i = 0; i < l.items.size(); ++i)
        if (l.items[i].translated(0, -l.scroll).contains(p))
            return i;
    return std::nullopt;
}

void toggled(Reaction& out, const MenuRecord& r, bool open) {
    if (r.on_toggle)
        out.publish(r.on_toggle(open));
}

// The enabled item `step` places from `from` (none: from before the first or
// after the last), wrapping around; none when no item is enabled.
std::optional<std::size_t> enabled_item(const std::vector<MenuItem>& items,
                                        std::optional<std::size_t> from, int step) {
    const std::size_t n = items.size();
    if (n == 0)
        return std::nullopt;
    // Starts one place before the first candidate: with 4 items and no `from`, stepping forward
    // begins at 3 and tries 0 first, while stepping back begins at 0 and tries 3. The remainder
    // brings an outdated index into range.
    std::size_t at = from ? *from % n : (step > 0 ? n - 1 : 0);
    // The last of the n tries comes back to `from`, so a sole enabled item stays chosen.
    for (std::size_t tried = 0; tried < n; ++tried) {
        at = step > 0 ? (at + 1) % n : (at + n - 1) % n;
        if (items[at].enabled())
            return at;
    }
    return std::nullopt;
}

// Scrolls the open list so that the highlighted item shows whole.
void scroll_to_item(MenuListState& l) {
    // Right after a key opens an entry its items are not laid out yet, and there is nothing to
    // scroll to.
    if (!l.hovered_item || *l.hovered_item >= l.items.size())
        return;
    const Box& item = l.items[*l.hovered_item];
    // Keeps list_padding free at the edge: with the list's bottom at 300 and an item's bottom at
    // 350, the scroll becomes 53 and the item ends at 297.
    if (item.y - l.scroll < l.bounds.y + list_padding)
        l.scroll = item.y - l.bounds.y - list_padding;
    else if (item.bottom() - l.scroll > l.bounds.bottom() - list_padding)
        l.scroll = item.bottom() - l.bounds.bottom() + list_padding;
    l.scroll = std::clamp(l.scroll, 0.0, l.max_scroll());
}

// key_entry survives the closing, so the arrow keys go on from the entry used last.
void close_list(MenuState& s, const MenuRecord& r, Reaction& out) {
    s.open_entry.reset();
    s.hovered_entry.reset();
    s.list.hovered_item.reset();
    toggled(out, r, false);
    out.redraw.next_frame();
}

Reaction menu_key(MenuState& s, const MenuRecord& r, const ui::KeyPress& k) {
    using ui::NamedKey;
    Reaction out;
    const std::size_t n = r.entries.size();
    // Ctrl and Alt combinations pass uncaptured. An empty menu must stop here, since n - 1 and the
    // remainders by n below need at least one entry.
    if (n == 0 || k.modifiers.ctrl || k.modifiers.alt)
        return out;
    const bool space = k.named == NamedKey::None && k.text == " ";
    // The open entry wins; otherwise the stored one is clamped, as the menu may have lost entries
    // since.
    s.key_entry = s.open_entry ? *s.open_entry : std::min(s.key_entry, n - 1);
    MenuListState& l = s.list;
    // Opens (or switches to) an entry's list with its first or last
    // enabled item highlighted.
    auto open = [&](std::size_t entry, int from_end) {
        // on_toggle hears of the change from closed to open only, so moving between open lists
        // publishes nothing.
        if (!s.open_entry)
            toggled(out, r, true);
        s.open_entry = s.hovered_entry = s.key_entry = entry;
        l.scroll = 0;
        l.items.clear(); // laid out anew for this entry
        l.hovered_item = enabled_item(r.entries[entry].items, std::nullopt, from_end);
        out.redraw.next_frame();
        out.capture();
    };
    if (!s.open_entry) {
        switch (k.named) {
        case NamedKey::Left:
        case NamedKey::Right:
            // Adding n - 1 steps back without going below zero in unsigned arithmetic: from 0 of 3
            // entries, Left goes to 2.
            s.key_entry =
                k.named == NamedKey::Left ? (s.key_entry + n - 1) % n : (s.key_entry + 1) % n;
            out.redraw.next_frame();
            out.capture();
            break;
        case NamedKey::Down:
        case NamedKey::Enter:
            open(s.key_entry, 1);
            break;
        case NamedKey::Up:
            open(s.key_entry, -1);
            break;
        default:
            if (space)
                open(s.key_entry, 1);
            break;
        }
        return out;
    }
    // Relies on menu_layout having dropped an open_entry beyond the record's entries.
    const std::vector<MenuItem>& items = r.entries[*s.open_entry].items;
    switch (k.named) {
    case NamedKey::Down:
    case NamedKey::Up:
        l.hovered_item = enabled_item(items, l.hovered_item, k.named == NamedKey::Down ? 1 : -1);
        scroll_to_item(l);
        out.redraw.next_frame();
        out.capture();
        return out;
    case NamedKey::Home:
    case NamedKey::End:
        l.hovered_item = enabled_item(items, std::nullopt, k.named == NamedKey::Home ? 1 : -1);
        scroll_to_item(l);
        out.redraw.next_frame();
        out.capture();
        return out;
    case NamedKey::Left:
        open((*s.open_entry + n - 1) % n, 1);
        return out;
    case NamedKey::Right:
        open((*s.open_entry + 1) % n, 1);
        return out;
    case NamedKey::Escape:
        close_list(s, r, out);
        out.capture();
        return out;
    case NamedKey::Tab:
        close_list(s, r, out); // Tab goes on to move the focus
        return out;
    case NamedKey::Enter:
        break;
    default:
        if (!space)
            return out;
        break;
    }
    out.capture();
    // The highlight can rest on a disabled item or a separator, because pointer movement sets it
    // through item_at; the key is then captured but leaves the list open.
    if (l.hovered_item && *l.hovered_item < items.size() && items[*l.hovered_item].enabled()) {
        out.publish(items[*l.hovered_item].message);
        close_list(s, r, out);
    }
    return out;
}

} // namespace

void menu_layout(MenuState& s, const MenuRecord& r, const Limits& limits,
                 const ui::TextMeasurer& measurer) {
    const std::size_t n = r.entries.size();
    // Entries may have gone since the last layout; indexes past the end are dropped before they
    // are used again.
    if (s.hovered_entry && *s.hovered_entry >= n)
        s.hovered_entry.reset();
    if (s.open_entry && *s.open_entry >= n)
        s.open_entry.reset();
    s.entry_labels.resize(n);
    s.entry_slots.clear();
    double x = 0;
    double tallest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        s.entry_labels[i].refresh(r.entries[i].label, {"", default_text_size, false},
                                  LineHeightSpec::relative(1.3), measurer);
        // Each slot leaves 10 pixels at either side of the label and 5 above and below, and starts
        // 4 below the bar's top. A label 16 high makes a slot of 26 and, where the limits allow
        // it, a bar of 34.
        const Box slot{x, 4, s.entry_labels[i].width() + 20, s.entry_labels[i].height() + 10};
        s.entry_slots.push_back(slot);
        x += slot.w;
        tallest = std::max(tallest, slot.h);
    }
    const double h = std::max(std::min(tallest, limits.max.h), limits.min.h) + 8;
    s.size = {limits.max.w, h};
}

void menu_list_layout(MenuState& s, const MenuRecord& r, const Box& bar, Size window,
                      const ui::TextMeasurer& measurer) {
    MenuListState& l = s.list;
    // With nothing open, boxes and bounds are emptied so that no pointer test hits a list that is
    // gone.
    if (!s.open_entry || *s.open_entry >= s.entry_slots.size()) {
        l.items.clear();
        l.bounds = {};
        return;
    }
    const Box anchor = s.entry_slots[*s.open_entry].translated(bar.x, bar.y);
    const double top = anchor.y + anchor.h;
    // The list starts at its entry's left edge and is cut at the window's right edge; an entry
    // beyond that edge gives width 0.
    const double w = non_negative(std::min(menu_list_width, window.w - anchor.x));
    const std::vector<MenuItem>& items = r.entries[*s.open_entry].items;
    l.labels.resize(items.size());
    l.shortcuts.resize(items.size());
    l.items.clear();
    if (l.hovered_item && *l.hovered_item >= items.size())
        l.hovered_item.reset();
    double y = list_padding;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // Separators get blank labels and shortcuts so that the vectors keep the item's index.
        // Their box spans the full list width, without the side padding.
        if (item.separator) {
            l.labels[i] = {};
            l.shortcuts[i] = {};
            l.items.push_back({anchor.x, top + y, w, separator_height});
            y += separator_height;
            continue;
        }
        l.labels[i].refresh(item.label, {"", default_text_size, false},
                            LineHeightSpec::relative(1.3), measurer);
        if (item.shortcut)
            l.shortcuts[i].refresh(*item.shortcut, {"", shortcut_size, false},
                                   LineHeightSpec::relative(1.3), measurer);
        else
            l.shortcuts[i] = {};
        const double h = l.labels[i].height() + 10;
        l.items.push_back(
            {anchor.x + list_padding, top + y, non_negative(w - 2 * list_padding), h});
        y += h;
    }
    // For two items 26 high with a separator between them this is 3 + 26 + 11 + 26 + 3 = 69.
    l.content_height = y + list_padding;
    const double h = std::clamp(l.content_height, 0.0, non_negative(window.h - top));
    l.bounds = {anchor.x, top, w, h};
    // Done last, once the new height is known: a scroll kept from a smaller window is pulled back
    // into range.
    l.scroll = std::clamp(l.scroll, 0.0, l.max_scroll());
}

Reaction menu_update(MenuState& s, const MenuRecord& r, const CoreEvent& event,
                     const Cursor& cursor, const Box& bar) {
    if (const auto* key = std::get_if<ui::KeyPress>(&event))
        return menu_key(s, r, *key);
    Reaction out;
    const auto* p = pointer(event);
    if (!p)
        return out;
    using Kind = ui::PointerEvent::Kind;
    MenuListState& l = s.list;

    if (s.open_entry && *s.open_entry >= r.entries.size())
        s.open_entry.reset();
    // The open list takes precedence over the bar: pointer events over it are captured and end
    // here, whether or not they change anything.
    if (s.open_entry && is_over(cursor, l.bounds)) {
        out.capture();
        const std::vector<MenuItem>& items = r.entries[*s.open_entry].items;
        if (p->kind == Kind::Moved) {
            const auto hit = item_at(l, *cursor);
            if (hit != l.hovered_item) {
                l.hovered_item = hit;
                out.redraw.next_frame();
            }
        } else if (p->kind == Kind::Wheel && l.max_scroll() > 0) {
            // A line counts as 30 pixels. A wheel_dy of -2 lines makes step -60 and so raises the
            // scroll by 60.
            const double step = p->wheel_in_lines ? p->wheel_dy * 30 : p->wheel_dy;
            l.scroll = std::clamp(l.scroll - step, 0.0, l.max_scroll());
            // The content moved under a resting pointer, so another item may now be hovered.
            l.hovered_item = item_at(l, *cursor);
            out.redraw.next_frame();
        } else if (is_left_press(event)) {
            const auto hit = item_at(l, *cursor);
            // A press on a separator or a disabled item is captured without closing the list.
            if (hit && *hit < items.size() && items[*hit].enabled()) {
                std::any message = items[*hit].message;
                l.hovered_item.reset();
                s.open_entry.reset();
                s.hovered_entry.reset();
                out.publish(std::move(message));
                toggled(out, r, false);
                out.redraw.next_frame();
            }
        }
        return out;
    }

    const bool in_bar = is_over(cursor, Box{bar.x, bar.y, s.size.w, s.size.h});
    const std::optional<std::size_t> hit = cursor ? slot_at(s, bar, *cursor) : std::nullopt;
    if (is_left_press(event)) {
        if (hit) {
            out.capture();
            if (!s.open_entry) {
                s.open_entry = s.hovered_entry = s.key_entry = *hit;
                l.scroll = 0;
                l.hovered_item.reset();
                toggled(out, r, true);
            } else {
                // A press on any entry closes the open list, not just on its own; moving onto
                // another entry has normally switched the list to that one already.
                s.open_entry.reset();
                s.hovered_entry.reset();
                toggled(out, r, false);
            }
            out.redraw.next_frame();
        } else if (s.open_entry) {
            // A press outside bar entries and list closes the list but is left uncaptured.
            s.open_entry.reset();
            s.hovered_entry.reset();
            toggled(out, r, false);
            out.redraw.next_frame();
        }
    } else if (p->kind == Kind::Moved || p->kind == Kind::Entered) {
        if (in_bar && hit) {
            // With a list open, moving along the bar switches lists without a click and without an
            // on_toggle message.
            if (s.open_entry && *s.open_entry != *hit) {
                s.open_entry = s.key_entry = *hit;
                l.scroll = 0;
                l.hovered_item.reset();
                out.redraw.next_frame();
            }
            if (s.hovered_entry != hit) {
                s.hovered_entry = *hit;
                out.redraw.next_frame();
            }
        } else if (!s.open_entry && s.hovered_entry) {
            // While a list is open its entry keeps the highlight after the pointer leaves the bar.
            s.hovered_entry.reset();
            out.redraw.next_frame();
        }
    } else if (p->kind == Kind::Left && !s.open_entry && s.hovered_entry) {
        // Kind::Left is the counterpart of Entered here, not the left button, which is_left_press
        // tests.
        s.hovered_entry.reset();
        out.redraw.next_frame();
    }
    return out;
}

PaintList menu_paint(const MenuState& s, const MenuRecord& r, const Box& bar, const Box& viewport,
                     ui::Color text_color) {
    PaintList out;
    FillOp background;
    background.rect = {bar.x, bar.y, s.size.w, s.size.h};
    background.background = bar_background;
    out.emplace_back(background);
    // State and record can differ in length until the next layout, so only the part they share is
    // painted.
    const std::size_t n = std::min({r.entries.size(), s.entry_slots.size(), s.entry_labels.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const Box slot = s.entry_slots[i].translated(bar.x, bar.y);
        if (s.hovered_entry == i) {
            FillOp hl;
            hl.rect = slot;
            hl.background = entry_hovered;
            hl.radii = Radii::all(5);
            out.emplace_back(hl);
        }
        out.emplace_back(TextOp{s.entry_labels[i].text(), s.entry_labels[i].font(), slot,
                                ui::Align::Center, ui::Align::Center, text_color, viewport});
    }
    return out;
}

PaintList menu_list_paint(const MenuState& s, const MenuRecord& r, ui::Color text_color) {
    PaintList out;
    if (!s.open_entry || *s.open_entry >= r.entries.size())
        return out;
    const MenuListState& l = s.list;
    const std::vector<MenuItem>& items = r.entries[*s.open_entry].items;
    FillOp frame;
    frame.rect = l.bounds;
    frame.background = list_background;
    frame.border_color = list_border;
    frame.border_width = 1;
    frame.radii = Radii::all(5);
    out.emplace_back(frame);
    out.emplace_back(ClipPush{l.bounds});
    const std::size_t n = std::min({items.size(), l.items.size(), l.labels.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // The scroll is applied at painting time, just as in item_at, so picture and hit test
        // agree.
        const Box node = l.items[i].translated(0, -l.scroll);
        if (!node.intersects(l.bounds))
            continue;
        const MenuItem& item = items[i];
        if (item.separator) {
            FillOp line;
            // The 1 pixel line sits in the middle of the 11 pixel box, with 5 above and 5 below.
            line.rect = {node.x, node.y + 5, node.w, 1};
            line.background = list_border;
            out.emplace_back(line);
            continue;
        }
        // hovered_item may name a disabled item, which gets no highlight.
        if (l.hovered_item == i && item.enabled()) {
            FillOp hl;
            hl.rect = node;
            hl.background = item_hovered;
            hl.radii = Radii::all(5);
            out.emplace_back(hl);
        }
        const ui::Color label = item.enabled() ? text_color : scale_alpha(text_color, 0.75F);
        out.emplace_back(
            TextOp{l.labels[i].text(),
                   l.labels[i].font(),
                   {node.x + 10, node.y + 5, non_negative(node.w - 20), l.labels[i].height()},
                   ui::Align::Start,
                   ui::Align::Center,
                   label,
                   l.bounds});
        // The shortcut dims the label's color once more: for a disabled item 0.75 * 0.75 leaves
        // 0.5625 of the text's alpha.
        if (item.shortcut) {
            const CachedText& sc = l.shortcuts[i];
            // Its right edge 10 pixels inside the list's right edge.
            const double x = l.bounds.x + l.bounds.w - sc.width() - 10;
            out.emplace_back(TextOp{sc.text(),
                                    sc.font(),
                                    {x, node.y + 5, sc.width(), sc.height()},
                                    ui::Align::End,
                                    ui::Align::Center,
                                    scale_alpha(label, 0.75F),
                                    l.bounds});
        }
    }
    out.emplace_back(ClipPop{});
    return out;
}

PointerShape menu_list_pointer(const MenuState& s, const MenuRecord& r, const Cursor& cursor) {
    // Past this test the cursor holds a point and an entry is open, which the two lookups below
    // rely on.
    if (!s.open_entry || !is_over(cursor, s.list.bounds))
        return PointerShape::None;
    const auto hit = item_at(s.list, *cursor);
    const std::vector<MenuItem>& items = r.entries[*s.open_entry].items;
    if (hit && *hit < items.size() && items[*hit].enabled())
        return PointerShape::Hand;
    return PointerShape::Idle;
}

} // namespace gui_widget
