// The segmented control's Qt-free core: a row or column of text segments in
// one rounded frame. A click (press and release on the same segment)
// publishes that segment's message; the application decides what is
// selected.
#pragma once

#include "gui_widget/cached_text.h"
#include "gui_widget/paint_list.h"
#include "gui_widget/widget_core.h"
#include "ui/metrics.h"

#include <any>
#include <string>
#include <vector>

namespace gui_widget {

struct ButtonGroupOption {
    std::string label;
    std::any message; // a copy is published on each click
    bool selected = false;
};

struct ButtonGroupRecord {
    std::vector<ButtonGroupOption> options; // display order
    ui::Length width = ui::Length::shrink();
    bool horizontal = true;
};

struct ButtonGroupState {
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> pressed;
    std::vector<CachedText> labels;
    // Set by layout: each segment relative to the group's top left, and the
    // group's size (one pixel of frame around the segments).
    std::vector<Box> segments;
    Size size;
    // The segment the arrow keys moved to or a click pressed last; none:
    // the selected one.
    std::optional<std::size_t> keyed;
};

// Whether `next` draws as `old` does: the same segments, selections and
// shape. The messages are not drawn (every view builds them anew), so a
// group whose record differs only in them is neither measured nor redrawn.
[[nodiscard]] bool button_group_draws_same(const ButtonGroupRecord& old,
                                           const ButtonGroupRecord& next);

void button_group_layout(ButtonGroupState& state, const ButtonGroupRecord& record,
                         const Limits& limits, const ui::TextMeasurer& measurer);

// `bounds` is the group's laid-out rectangle in window coordinates.
[[nodiscard]] Reaction button_group_update(ButtonGroupState& state, const ButtonGroupRecord& record,
                                           const CoreEvent& event, const Cursor& cursor,
                                           const Box& bounds);

// The segment Space and Enter press: the one the arrows moved to, else the
// first selected, else the first. Only meaningful with options.
[[nodiscard]] std::size_t button_group_key_segment(const ButtonGroupState& state,
                                                   const ButtonGroupRecord& record);

// `scale` is the zoom it is drawn at: separators stay one screen pixel thick.
[[nodiscard]] PaintList button_group_paint(const ButtonGroupState& state,
                                           const ButtonGroupRecord& record, const Box& bounds,
                                           const Box& viewport, ui::Color text_color,
                                           ui::Scale scale);

} // namespace gui_widget
