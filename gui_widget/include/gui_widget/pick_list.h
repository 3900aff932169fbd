// The drop-down selector's Qt-free core: a field showing the current
// option's text (cut with "..." where it would run under the handle) and a
// down-arrow handle; a press opens a list of all options below or above the
// field, a press on an entry publishes that option's message, and the wheel
// over the field steps through the options while the list is open or the
// user gave the field the focus (else it scrolls the page); with the focus
// the keyboard opens the list and chooses. The application
// holds the value; the pick list shows it and reports choices.
#pragma once

#include "gui_widget/cached_text.h"
#include "gui_widget/paint_list.h"
#include "gui_widget/style.h"
#include "gui_widget/widget_core.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_widget {

// The handle glyph: a chevron of the icon font.
inline constexpr char32_t pick_list_handle_code_point = 0xE800;
inline constexpr const char* icon_font_family = "icons";

// The options as texts; comparisons with the selected value are made by the
// typed builder (make_pick_list), which records where the value stands.
struct PickListRecord {
    std::vector<std::string> options;
    std::optional<std::string> selected_text;  // the selected value's text form
    std::optional<std::size_t> selected_first; // first option equal to the value
    std::optional<std::size_t> selected_last;  // last option equal to the value
    std::optional<std::string> placeholder;
    std::any on_open;  // empty: nothing published
    std::any on_close; // when the field closes the list (not on a choice)
    std::function<std::any(std::size_t)> on_select; // the message for option i
    std::string font_family;                        // empty: the default font
    std::optional<double> text_size;
    LineHeightSpec text_line_height = LineHeightSpec::relative(1.3);
    ui::Length width = ui::Length::shrink();
    // With a Shrink width: the field is at least this wide (padding
    // included), and wider where its longest option needs it.
    double min_width = 0;
    ui::Padding padding{5, 10, 5, 10};
    std::function<PickListStyle(const Theme&, PickListStatus)> style = pick_list_default_style;

    [[nodiscard]] double size() const { return text_size.value_or(default_text_size); }
    [[nodiscard]] ui::FontSpec font() const { return {font_family, size(), false}; }
};

// Builds a record from typed options: `text` gives each option's text form,
// `on_select` the message for a chosen option.
template <class T, class Text, class OnSelect>
[[nodiscard]] PickListRecord make_pick_list(std::vector<T> options, std::optional<T> selected,
                                            Text text, OnSelect on_select) {
    PickListRecord r;
    for (std::size_t i = 0; i < options.size(); ++i) {
        r.options.push_back(text(options[i]));
        if (selected && options[i] == *selected) {
            if (!r.selected_first)
                r.selected_first = i;
            r.selected_last = i;
        }
    }
    if (selected)
        r.selected_text = text(*selected);
    r.on_select = [opts = std::move(options), on_select](std::size_t i) -> std::any {
        if (i >= opts.size())
            return {};
        return on_select(opts[i]);
    };
    return r;
}

// Whether two records draw and measure alike, field and list: the same
// options, choice, texts, room and colours in every status (handlers aside).
[[nodiscard]] bool pick_list_draws_same(const PickListRecord& a, const PickListRecord& b);

// The drop-down list's persistent state.
struct DropDownState {
    std::optional<std::size_t> hovered;
    double scroll = 0; // logical pixels scrolled down
};

// Where the open list lies in the window.
struct DropDownLayout {
    Box bounds;
    double entry_height = 0;
    double content_height = 0;
    std::size_t count = 0;
    [[nodiscard]] double max_scroll() const { return std::max(0.0, content_height - bounds.h); }
    // The entry under `p` (window coordinates) at the given scroll.
    [[nodiscard]] std::optional<std::size_t> entry_at(Point p, double scroll) const;
};

struct PickListState {
    DropDownState menu;
    std::vector<CachedText> option_paragraphs;
    CachedText label;
    CachedText ellipsis;
    CachedText displayed;
    CachedText handle;
    double menu_width = 0;
    double displayed_for_width = -1; // the text width `displayed` was cut for
    ui::Modifiers modifiers;
    bool is_open = false;
    bool focused = false;      // the field has the keyboard focus
    bool focus_chosen = false; // the user gave it (a click or Tab)
    std::optional<PickListStatus> last_status;
    // Set by layout, relative to the field's top left.
    Size size;
    Box text_area;
    Box handle_area;
    DropDownLayout list; // set by pick_list_list_layout while open
};

void pick_list_layout(PickListState& state, const PickListRecord& record, const Limits& limits,
                      const ui::TextMeasurer& measurer);

// Places the open list for a field at `field` (window coordinates) in a
// window of `window`: below when there is more room below than above, else
// above; no taller than that room, no wider than the room right of it.
void pick_list_list_layout(PickListState& state, const PickListRecord& record, const Box& field,
                           Size window);

// One event: the open list sees it first, then the field.
[[nodiscard]] Reaction pick_list_update(PickListState& state, const PickListRecord& record,
                                        const CoreEvent& event, const Cursor& cursor,
                                        const Box& field);

[[nodiscard]] PickListStatus pick_list_status(const PickListState& state, const Cursor& cursor,
                                              const Box& field);

[[nodiscard]] PaintList pick_list_paint(const PickListState& state, const PickListRecord& record,
                                        const Theme& theme, const Box& field, const Box& viewport);

// The open list: entries, the highlighted one and the border.
[[nodiscard]] PaintList pick_list_list_paint(const PickListState& state,
                                             const PickListRecord& record, const Theme& theme);

// The field text cut to `available` pixels: the whole text when it fits,
// else the text up to the character 1.25 widths of "..." before the limit,
// without trailing spaces, commas and full stops, followed by "...".
[[nodiscard]] std::string truncate_field_text(const CachedText& label, double available,
                                              double ellipsis_width,
                                              const ui::TextMeasurer& measurer);

} // namespace gui_widget
