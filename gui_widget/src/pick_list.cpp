/*
 * Lays out, drives and paints a drop-down field with its option list. The field layout measures
 * the texts and fixes the list's width, which the list layout then needs to place the list above
 * or below the field. Update offers an event to the open list first, then the field, then the
 * keyboard; a stage that consumes it marks it captured so that later ones leave it alone. Painting
 * only reads the state. Choices are reported through the record's callbacks, and the selection
 * itself is never written here.
 */
#include "gui_widget/pick_list.h"

#include "non_negative.h"

#include <cmath>

namespace gui_widget {

namespace {

// Six payload bits go into each trailing byte and the rest into the lead byte: U+20AC takes the
// three-byte branch and becomes E2 82 AC.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool is_trimmed(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(std::string s) {
    std::size_t b = 0;
    while (b < s.size() && is_trimmed(s[b]))
        ++b;
    std::size_t e = s.size();
    while (e > b && is_trimmed(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The entry highlight and list frame of the drop-down, from the palette.
struct ListLook {
    ui::Color background;
    ui::Color text;
    ui::Color border;
    ui::Color selected_background;
    ui::Color selected_text;
};

ListLook list_look(const Theme& theme) {
    const ExtendedPalette& p = theme.extended();
    return {p.shade(Shade::S10).color, p.shade(Shade::S10).text, p.shade(Shade::S20).color,
            p.primary_strong.color, p.primary_strong.text};
}

} // namespace

// Adding the scroll turns the pointer's offset into one within the whole content: 15 below the
// top, scrolled by 30, is 45, and at 20 per entry that is index 2.
std::optional<std::size_t> DropDownLayout::entry_at(Point p, double scroll) const {
    if (!bounds.contains(p) || entry_height <= 0)
        return std::nullopt;
    const double y = p.y - bounds.y + scroll;
    // A negative offset has no entry and must not reach the unsigned cast below.
    if (y < 0)
        return std::nullopt;
    const auto i = static_cast<std::size_t>(y / entry_height);
    if (i >= count)
        return std::nullopt;
    return i;
}

// The first hit test only decides whether a cut is needed. The second finds the cut 1.25 ellipsis
// widths further left, which leaves the dots some slack.
std::string truncate_field_text(const CachedText& label, double available, double ellipsis_width,
                                const ui::TextMeasurer& measurer) {
    const std::string& text = label.text();
    const double x = std::min(label.width(), available);
    const auto first = label.hit_test(x, measurer);
    if (!first || *first >= text.size())
        return text;
    const auto second = label.hit_test(x - 1.25 * ellipsis_width, measurer);
    const std::size_t cut = second.value_or(*first);
    std::string kept = trim(text.substr(0, cut));
    // Keeps the dots from following other punctuation: "Size, M" cut after the space becomes
    // "Size..." and not "Size,...".
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == ',' || kept.back() == '.'))
        kept.pop_back();
    return kept + "...";
}

// Widths and heights are worked out inside the padding, which is added back for the outer size.
// Handle and label are refreshed first, since the sizes and the room for the text depend on them.
void pick_list_layout(PickListState& s, const PickListRecord& r, const Limits& limits,
                      const ui::TextMeasurer& measurer) {
    const std::string field_text =
        r.selected_text ? *r.selected_text : r.placeholder.value_or(std::string());
    const ui::FontSpec font = r.font();

    // One cached paragraph per option. The widest option, not the selected one, sets the natural
    // width.
    s.option_paragraphs.resize(r.options.size());
    double widest = 0;
    for (std::size_t i = 0; i < r.options.size(); ++i) {
        s.option_paragraphs[i].refresh(r.options[i], font, r.text_line_height, measurer);
        widest = std::max(widest, s.option_paragraphs[i].width());
    }
    s.handle.refresh(utf8(pick_list_handle_code_point), {icon_font_family, r.size(), false},
                     r.text_line_height, measurer);
    const double hw = s.handle.width();
    const double hh = s.handle.height();
    const bool label_changed = s.label.refresh(field_text, font, r.text_line_height, measurer);

    // The text and the handle are kept 8 apart: a widest option of 100 and a handle of 12 need
    // 120.
    const double needed = widest + 8 + hw;
    const ui::Padding& pad = r.padding;
    const double min_w = non_negative(limits.min.w - pad.left - pad.right);
    const double max_w = non_negative(limits.max.w - pad.left - pad.right);
    const double min_h = non_negative(limits.min.h - pad.top - pad.bottom);
    const double max_h = non_negative(limits.max.h - pad.top - pad.bottom);
    double w = 0;
    switch (r.width.kind) {
    case ui::Length::Kind::Fixed:
        // A fixed width is an outer one, so it is clamped to the outer limits before the padding
        // comes off. The std::max keeps the upper bound from falling below the lower, which
        // std::clamp does not allow.
        w = non_negative(
            std::clamp(r.width.value, limits.min.w, std::max(limits.min.w, limits.max.w)) -
            pad.left - pad.right);
        break;
    case ui::Length::Kind::Fill:
    case ui::Length::Kind::FillPortion:
        // Fill takes all the room, unless the limits ask for a compressed width; then it takes
        // what the contents need.
        w = limits.compress_width ? std::clamp(needed, min_w, std::max(min_w, max_w)) : max_w;
        break;
    case ui::Length::Kind::Shrink:
        // The record's min_width is an outer width, so the padding comes off before it is compared
        // with the inner need.
        w = std::clamp(std::max(needed, r.min_width - pad.left - pad.right), min_w,
                       std::max(min_w, max_w));
        break;
    }
    const double h = std::clamp(s.label.height(), min_h, std::max(min_h, max_h));
    s.size = {w + pad.left + pad.right, h + pad.top + pad.bottom};
    // A field too narrow for its contents still gets a list that fits the options. With a need of
    // 120, a widest option of 100, an inner width of 90 and 10 of padding on each side, the field
    // is 110 wide and the list 120.
    s.menu_width = w >= needed ? s.size.w : widest + pad.left + pad.right;

    // The field text is cut wherever it would run under the handle: also a
    // placeholder or a value that is not among the options, and again
    // whenever the width changes.
    const double available = non_negative(w - hw - 8);
    if (label_changed || available != s.displayed_for_width) {
        s.ellipsis.refresh("...", font, r.text_line_height, measurer);
        const std::string shown =
            truncate_field_text(s.label, available, s.ellipsis.width(), measurer);
        s.displayed.refresh(shown, font, r.text_line_height, measurer);
        s.displayed_for_width = available;
    }
    s.text_area = {pad.left, pad.top, s.label.width(), s.label.height()};
    s.handle_area = {s.size.w - hw - pad.right, (s.size.h - hh) * 0.5, hw, hh};
    // A highlight left from options that have since changed is dropped.
    if (s.menu.hovered && *s.menu.hovered >= r.options.size())
        s.menu.hovered.reset();
}

// Relies on the menu width left by pick_list_layout. The list goes to the side with more room,
// above on a tie, and shrinks to that room. With a window 600 high, a field from 400 to 430 and
// 250 of content, above has 400 against 170, so the list runs from 150 down to the field's top.
void pick_list_list_layout(PickListState& s, const PickListRecord& r, const Box& field,
                           Size window) {
    DropDownLayout& l = s.list;
    l.count = r.options.size();
    l.entry_height = 1.3 * r.size() + r.padding.top + r.padding.bottom;
    l.content_height = l.entry_height * static_cast<double>(l.count);
    const double below = non_negative(window.h - field.bottom());
    const double above = non_negative(field.y);
    const double room = std::max(below, above);
    const double h = std::min(l.content_height, room);
    const double w = std::min(s.menu_width, non_negative(window.w - field.x));
    const double y = below > above ? field.bottom() : field.y - h;
    l.bounds = {field.x, y, w, h};
    // Clamped last, against the bounds and content height just set, as a shorter option list may
    // no longer reach the old scroll.
    s.menu.scroll = std::clamp(s.menu.scroll, 0.0, l.max_scroll());
}

// The callbacks are not compared, so a true result speaks for the picture only and not for how the
// two records react to events.
bool pick_list_draws_same(const PickListRecord& a, const PickListRecord& b) {
    if (a.options != b.options || a.selected_text != b.selected_text ||
        a.selected_first != b.selected_first || a.selected_last != b.selected_last ||
        a.placeholder != b.placeholder || a.font_family != b.font_family ||
        a.text_size != b.text_size || a.text_line_height != b.text_line_height ||
        a.width != b.width || a.min_width != b.min_width || a.padding != b.padding)
        return false;
    // Style functions are built anew by every view: compare what they give.
    using Kind = PickListStatus::Kind;
    const Theme& theme = Theme::dark();
    // These four are the very statuses pick_list_status can return: the flag is passed on only
    // with Opened.
    for (const PickListStatus status :
         {PickListStatus{Kind::Active, false}, PickListStatus{Kind::Hovered, false},
          PickListStatus{Kind::Opened, false}, PickListStatus{Kind::Opened, true}}) {
        const auto style_of = [&](const PickListRecord& r) {
            return r.style ? r.style(theme, status) : pick_list_default_style(theme, status);
        };
        if (style_of(a) != style_of(b))
            return false;
    }
    return true;
}

PickListStatus pick_list_status(const PickListState& s, const Cursor& cursor, const Box& field) {
    const bool over = is_over(cursor, field);
    if (s.is_open)
        return {PickListStatus::Kind::Opened, over};
    return {over ? PickListStatus::Kind::Hovered : PickListStatus::Kind::Active, false};
}

namespace {

// The highlighted entry kept in the open list's view.
void scroll_to_highlight(PickListState& s) {
    if (!s.menu.hovered || s.list.entry_height <= 0)
        return;
    // Scrolls by the least amount that shows the whole entry. With entries of 20 in a view of 100,
    // entry 7 spans 140 to 160, so a scroll of 0 becomes 60.
    const double top = static_cast<double>(*s.menu.hovered) * s.list.entry_height;
    const double bottom = top + s.list.entry_height;
    if (top < s.menu.scroll)
        s.menu.scroll = top;
    else if (bottom > s.menu.scroll + s.list.bounds.h)
        s.menu.scroll = bottom - s.list.bounds.h;
    s.menu.scroll = std::clamp(s.menu.scroll, 0.0, s.list.max_scroll());
}

// The keyboard, as a desktop drop-down: a focused closed field opens on
// Space, Enter, Up, Down or Alt+Down; in the open list Up, Down, Home, End,
// Page Up and Page Down move the highlight, Enter or Space choose it, and
// Escape or Tab close the list without a choice.
void pick_list_key(PickListState& s, const PickListRecord& r, const ui::KeyPress& k,
                   Reaction& out) {
    using ui::NamedKey;
    const bool space = k.named == NamedKey::None && k.text == " ";
    const std::size_t n = r.options.size();
    if (!s.is_open) {
        if (!s.focused || k.modifiers.ctrl)
            return;
        if (space || k.named == NamedKey::Enter || k.named == NamedKey::Up ||
            k.named == NamedKey::Down) {
            s.is_open = true;
            s.menu.hovered = r.selected_first;
            s.menu.scroll = 0;
            out.publish(r.on_open);
            out.redraw.next_frame();
            out.capture();
        }
        return;
    }
    // Whole entries that fit in the view, at least 1 so that paging still moves in a tiny list: a
    // view of 100 with entries of 30 gives 3.
    const auto page = static_cast<std::size_t>(
        s.list.entry_height > 0 ? std::max(1.0, std::floor(s.list.bounds.h / s.list.entry_height))
                                : 1.0);
    std::optional<std::size_t> to;
    switch (k.named) {
    case NamedKey::Down:
        to = !s.menu.hovered ? 0 : std::min(*s.menu.hovered + 1, n - 1);
        break;
    case NamedKey::Up:
        to = !s.menu.hovered ? n - 1 : (*s.menu.hovered == 0 ? 0 : *s.menu.hovered - 1);
        break;
    case NamedKey::Home:
        to = 0;
        break;
    case NamedKey::End:
        to = n - 1;
        break;
    case NamedKey::PageDown:
        // Without a highlight the jump lands on the last entry of the first page: in a long enough
        // list a page of 3 gives index 2, and the next press gives 5.
        to = !s.menu.hovered ? std::min(page, n) - 1 : std::min(*s.menu.hovered + page, n - 1);
        break;
    case NamedKey::PageUp:
        // Compared before subtracting, since an unsigned index smaller than the page would wrap.
        to = !s.menu.hovered || *s.menu.hovered < page ? 0 : *s.menu.hovered - page;
        break;
    case NamedKey::Escape:
    case NamedKey::Tab:
        s.is_open = false;
        out.publish(r.on_close);
        out.redraw.next_frame();
        // Tab goes on to move the focus.
        if (k.named == NamedKey::Escape)
            out.capture();
        return;
    case NamedKey::Enter:
        break;
    default:
        // Space has no key name and so lands here; other keys stay uncaptured.
        if (!space)
            return;
        break;
    }
    if (k.named == NamedKey::Enter || space) {
        s.is_open = false;
        // A choice publishes on_select alone; on_close is sent when there is no highlight or no
        // handler.
        if (s.menu.hovered && *s.menu.hovered < n && r.on_select)
            out.publish(r.on_select(*s.menu.hovered));
        else
            out.publish(r.on_close);
        out.redraw.next_frame();
        out.capture();
        return;
    }
    // With no options the n - 1 above wraps to the largest index, and testing n keeps that from
    // being stored.
    if (n > 0 && to) {
        s.menu.hovered = to;
        scroll_to_highlight(s);
        out.redraw.next_frame();
    }
    out.capture();
}

} // namespace

Reaction pick_list_update(PickListState& s, const PickListRecord& r, const CoreEvent& event,
                          const Cursor& cursor, const Box& field) {
    Reaction out;
    // The options may have shrunk since the highlight was set, so a stale index is dropped before
    // the keyboard code can step from it.
    if (s.menu.hovered && *s.menu.hovered >= r.options.size())
        s.menu.hovered.reset();
    const auto* p = pointer(event);

    // The open list first: it takes what happens over it.
    if (s.is_open && p && is_over(cursor, s.list.bounds)) {
        switch (p->kind) {
        case ui::PointerEvent::Kind::Moved: {
            // Only a move picks the entry under the pointer: a list the
            // keyboard opened over a still pointer keeps the chosen entry.
            const auto hit = s.list.entry_at(*cursor, s.menu.scroll);
            if (hit && hit != s.menu.hovered) {
                s.menu.hovered = hit;
                out.redraw.next_frame();
            }
            break;
        }
        case ui::PointerEvent::Kind::Pressed:
            if (p->button == ui::PointerButton::Left) {
                const auto hit = s.list.entry_at(*cursor, s.menu.scroll);
                if (hit) {
                    s.is_open = false;
                    if (r.on_select)
                        out.publish(r.on_select(*hit));
                    out.redraw.next_frame();
                }
                // Captured even when no entry was hit, or the field code below would take the
                // press as one outside and close the list.
                out.capture();
            }
            break;
        case ui::PointerEvent::Kind::Wheel:
            if (s.list.max_scroll() > 0) {
                // A wheel given in lines moves one entry per line; otherwise the delta is used as
                // it is. A positive delta scrolls towards the start: at 50, a delta of -1 line
                // with entries of 20 gives 70, if the limit allows.
                const double step =
                    p->wheel_in_lines ? p->wheel_dy * s.list.entry_height : p->wheel_dy;
                s.menu.scroll = std::clamp(s.menu.scroll - step, 0.0, s.list.max_scroll());
                out.redraw.next_frame();
                out.capture();
            }
            break;
        default:
            break;
        }
    }

    const bool over = is_over(cursor, field);
    if (const auto* key = std::get_if<ui::KeyPress>(&event);
        key && key->named == ui::NamedKey::Escape && s.is_open) {
        // Escape closes the open list and goes no further: the window or the
        // dialog holding the list stays.
        s.is_open = false;
        out.publish(r.on_close);
        out.capture();
        out.redraw.next_frame();
    } else if (!out.captured && is_left_press(event)) {
        // Only a press the list did not claim gets here. After a choice is_open is already false,
        // so without the captured test the same press could open the list again where the two
        // overlap.
        if (s.is_open) {
            s.is_open = false;
            out.publish(r.on_close);
            out.capture();
        } else if (over) {
            s.is_open = true;
            s.menu.hovered = r.selected_first;
            s.menu.scroll = 0;
            out.publish(r.on_open);
            out.capture();
        }
    } else if (!out.captured && p && p->kind == ui::PointerEvent::Kind::Wheel &&
               p->wheel_in_lines && over && (s.is_open || s.focus_chosen)) {
        // A closed field the user has not chosen lets a wheel meant for the
        // page pass: it is no request to change the value.
        const double y = p->wheel_dy;
        std::optional<std::size_t> found;
        const std::size_t n = r.options.size();
        if (y != 0 && n > 0) {
            // With nothing selected, down takes the first option and up the last. Otherwise the
            // wheel moves one along and stops at the ends: with only index 2 of 5 selected, down
            // gives 3 and up gives 1. A selected text without an index finds nothing.
            if (!r.selected_text) {
                found = y < 0 ? 0 : n - 1;
            } else if (y < 0 && r.selected_first && *r.selected_first + 1 < n) {
                found = *r.selected_first + 1;
            } else if (y > 0 && r.selected_last && *r.selected_last > 0) {
                found = *r.selected_last - 1;
            }
        }
        if (found) {
            // The highlight goes to the first option equal to the new value.
            std::size_t first = *found;
            for (std::size_t i = 0; i < *found; ++i)
                if (r.options[i] == r.options[*found]) {
                    first = i;
                    break;
                }
            s.menu.hovered = first;
            if (r.on_select)
                out.publish(r.on_select(*found));
        }
        // Captured at either end too, so the page does not start to scroll when the options run
        // out.
        out.capture();
    }
    if (p &&
        (p->kind == ui::PointerEvent::Kind::Pressed ||
         p->kind == ui::PointerEvent::Kind::Released || p->kind == ui::PointerEvent::Kind::Moved))
        s.modifiers = p->modifiers;
    if (const auto* key = std::get_if<ui::KeyPress>(&event)) {
        s.modifiers = key->modifiers;
        if (!out.captured)
            pick_list_key(s, r, *key, out);
    }

    // Taken after all the changes above. Paint uses the status stored at a frame, so another event
    // that alters it has to ask for a frame.
    const PickListStatus status = pick_list_status(s, cursor, field);
    if (is_frame(event))
        s.last_status = status;
    else if (s.last_status && *s.last_status != status)
        out.redraw.next_frame();
    return out;
}

PaintList pick_list_paint(const PickListState& s, const PickListRecord& r, const Theme& theme,
                          const Box& field, const Box& viewport) {
    PaintList out;
    // The status of the last frame event, or a default one before the first frame.
    const PickListStatus status = s.last_status.value_or(PickListStatus{});
    const PickListStyle style =
        r.style ? r.style(theme, status) : pick_list_default_style(theme, status);
    FillOp box;
    box.rect = {field.x, field.y, s.size.w, s.size.h};
    box.background = style.background;
    box.border_color = style.border.color;
    box.border_width = style.border.width;
    box.radii = style.border.radius;
    out.emplace_back(box);
    out.emplace_back(TextOp{s.displayed.text(), s.displayed.font(),
                            s.text_area.translated(field.x, field.y), ui::Align::Start,
                            ui::Align::Center, style.text, viewport});
    out.emplace_back(TextOp{s.handle.text(), s.handle.font(),
                            s.handle_area.translated(field.x, field.y), ui::Align::Start,
                            ui::Align::Center, style.text, viewport});
    return out;
}

PaintList pick_list_list_paint(const PickListState& s, const PickListRecord& r,
                               const Theme& theme) {
    PaintList out;
    const DropDownLayout& l = s.list;
    const ListLook look = list_look(theme);
    FillOp frame;
    frame.rect = l.bounds;
    frame.background = look.background;
    frame.border_color = look.border;
    frame.border_width = 1;
    out.emplace_back(frame);
    // Cuts entries that are partly scrolled out. It has to stay paired with the pop at the end, or
    // later drawing would be clipped to the list as well.
    out.emplace_back(ClipPush{l.bounds});
    // The count dates from the last list layout, so the smaller of the two keeps the index within
    // the present options.
    const std::size_t n = std::min(r.options.size(), l.count);
    for (std::size_t i = 0; i < n; ++i) {
        // The reverse of entry_at: index 3 at 20 per entry, scrolled by 30, starts 30 below the
        // list's top.
        const Box entry{l.bounds.x,
                        l.bounds.y + static_cast<double>(i) * l.entry_height - s.menu.scroll,
                        l.bounds.w, l.entry_height};
        if (!entry.intersects(l.bounds))
            continue;
        const bool hovered = s.menu.hovered == i;
        if (hovered) {
            FillOp hl;
            hl.rect = entry;
            hl.background = look.selected_background;
            out.emplace_back(hl);
        }
        const Box text{entry.x + r.padding.left, entry.y + r.padding.top,
                       non_negative(entry.w - r.padding.left - r.padding.right),
                       non_negative(entry.h - r.padding.top - r.padding.bottom)};
        out.emplace_back(TextOp{r.options[i], r.font(), text, ui::Align::Start, ui::Align::Center,
                                hovered ? look.selected_text : look.text, l.bounds});
    }
    out.emplace_back(ClipPop{});
    return out;
}

} // namespace gui_widget
