/*
 * Lays out, drives and paints a group of equal segments joined in a row or a column. The layout
 * fills the state's labels, segment boxes and size, which the update and the painting then read,
 * so it has to run first whenever the record or the limits change. Segment boxes are relative to
 * the group's corner; the update adds the bounds to them and the painting translates them.
 * Hovered, pressed and keyed are optional indices into the options, kept in the state from one
 * event to the next.
 */
#include "gui_widget/button_group.h"

#include <algorithm>

namespace gui_widget {

namespace {

const ui::Color selected_fill = ui::Color::rgb8(88, 101, 242);
const ui::Color selected_hovered_fill = ui::Color::rgb8(50, 66, 239);
constexpr double corner = 5;

// Every segment gets this one width. For three options in a row, max_w 302 and a widest label of
// 60, available is (302 - 2) / 3 = 100 and natural is 80: Shrink gives 80, Fill gives 100, and a
// Fixed 150 is cut to 100. The 2 taken off is the one-unit frame on both sides.
double segment_width(const ButtonGroupRecord& record, const Limits& limits, std::size_t n,
                     double widest) {
    const double max_w = limits.max.w;
    double available = 0;
    double natural = widest; // a stacked group adds no side padding
    if (record.horizontal) {
        // No options: no segments, and nothing to divide.
        available = n == 0 ? 0.0 : std::max(0.0, std::min(max_w, (max_w - 2) / double(n)));
        natural = widest + 20;
    } else {
        available = std::max(0.0, max_w - 2);
    }
    double w = 0;
    switch (record.width.kind) {
    case ui::Length::Kind::Fill:
    case ui::Length::Kind::FillPortion:
        // With compress_width a filling segment falls back to its natural width. Measuring relies
        // on this: its limits are huge, and a plain fill would report nearly all of that as the
        // wanted size.
        w = limits.compress_width ? std::min(natural, available) : available;
        break;
    case ui::Length::Kind::Fixed:
        w = std::min(record.width.value, available);
        break;
    case ui::Length::Kind::Shrink:
        w = std::min(natural, available);
        break;
    }
    // A negative fixed width ends as zero here, so no box gets a negative extent.
    return std::max(0.0, w);
}

} // namespace

// Compares what the layout and the painting take from a record. An option's message is left out,
// so records that differ only in messages count as drawing the same.
bool button_group_draws_same(const ButtonGroupRecord& old, const ButtonGroupRecord& next) {
    if (old.width != next.width || old.horizontal != next.horizontal ||
        old.options.size() != next.options.size())
        return false;
    // This form of std::equal walks the second range by the length of the first, so the size check
    // above must come before it.
    return std::equal(old.options.begin(), old.options.end(), next.options.begin(),
                      [](const ButtonGroupOption& a, const ButtonGroupOption& b) {
                          return a.label == b.label && a.selected == b.selected;
                      });
}

// Sizes all segments by the widest and the tallest label, then places them one after another. A
// row of three with ws 80 and hs 30 gets boxes at x = 1, 81 and 161, and a group size of 242 by
// 32.
void button_group_layout(ButtonGroupState& state, const ButtonGroupRecord& record,
                         const Limits& limits, const ui::TextMeasurer& measurer) {
    const std::size_t n = record.options.size();
    // Resizing keeps the labels already there, so refresh can skip measuring those whose text has
    // not changed.
    state.labels.resize(n);
    double widest = 0;
    double tallest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        state.labels[i].refresh(record.options[i].label, {"", default_text_size, false},
                                LineHeightSpec::relative(1.3), measurer);
        widest = std::max(widest, state.labels[i].width());
        tallest = std::max(tallest, state.labels[i].height());
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A label gets 10 units of height beyond its own, unless the limit is smaller.
    const double hs = std::clamp(tallest + 10, 0.0, std::max(0.0, limits.max.h));
    const double ws = segment_width(record, limits, n, widest);
    state.segments.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // The leading 1 in each box leaves room for the frame; only the axis the segments run
        // along depends on k.
        const double k = static_cast<double>(i);
        state.segments.push_back(record.horizontal ? Box{1 + k * ws, 1, ws, hs}
                                                   : Box{1, 1 + k * hs, ws, hs});
    }
    const double nn = static_cast<double>(n);
    state.size = record.horizontal ? Size{nn * ws + 2, hs + 2} : Size{ws + 2, nn * hs + 2};
    // A pressed or hovered segment that no longer exists is forgotten.
    if (state.hovered && *state.hovered >= n)
        state.hovered.reset();
    if (state.pressed && *state.pressed >= n)
        state.pressed.reset();
    if (state.keyed && *state.keyed >= n)
        state.keyed.reset();
}

// Picks the segment the keys act on: the one last reached by key or click, else the first selected
// one, else 0. It also returns 0 when there are no options, so callers check for that before using
// the index. The focus ring asks this same function, which keeps the ring and the keys in
// agreement.
std::size_t button_group_key_segment(const ButtonGroupState& state,
                                     const ButtonGroupRecord& record) {
    const std::size_t n = record.options.size();
    if (state.keyed && *state.keyed < n)
        return *state.keyed;
    for (std::size_t i = 0; i < n; ++i)
        if (record.options[i].selected)
            return i;
    return 0;
}

// Hover is worked out anew from the cursor on every event, before keys and buttons are looked at,
// so the press and release branches can rely on state.hovered. A click publishes on release, and
// only if it ends on the segment where it began.
Reaction button_group_update(ButtonGroupState& state, const ButtonGroupRecord& record,
                             const CoreEvent& event, const Cursor& cursor, const Box& bounds) {
    Reaction r;
    const bool over = is_over(cursor, bounds);
    // The smaller count keeps the indices valid in both lists, should the segments come from a
    // layout of another record.
    const std::size_t n = std::min(record.options.size(), state.segments.size());
    if (over && n > 0) {
        // The first segment whose far edge reaches the pointer is hit. With bounds.x 10 and three
        // segments of width 80 the far edges lie at 91, 171 and 251: a pointer at 100 hits segment
        // 1, and one at 251.5 passes them all and keeps the last. The frame before the first
        // segment counts as the first.
        std::size_t hit = n - 1; // the frame strip after the last segment
        for (std::size_t i = 0; i < n; ++i) {
            const Box& s = state.segments[i];
            const double far = record.horizontal ? bounds.x + s.right() : bounds.y + s.bottom();
            // Reading the cursor here depends on is_over being false when there is no pointer.
            const double at = record.horizontal ? cursor->x : cursor->y;
            if (far >= at) {
                hit = i;
                break;
            }
        }
        // An empty hovered differs from any index, so entering the group asks for a redraw as
        // well.
        if (state.hovered != hit) {
            state.hovered = hit;
            r.redraw.next_frame();
        }
    } else if (state.hovered) {
        // Only hovered is cleared. A press dragged off the group and back onto its segment still
        // counts on release.
        state.hovered.reset();
        r.redraw.next_frame();
    }

    // Arrows move among the segments without pressing any (a group may hold
    // toggles, not only one choice); Space or Enter presses the one reached.
    if (const auto* key = std::get_if<ui::KeyPress>(&event); key && !record.options.empty()) {
        const std::size_t at = button_group_key_segment(state, record);
        const bool back = key->named == ui::NamedKey::Left || key->named == ui::NamedKey::Up;
        const bool on = key->named == ui::NamedKey::Right || key->named == ui::NamedKey::Down;
        // Space arrives as text with no named key, so it is matched by its text.
        const bool press = key->named == ui::NamedKey::Enter ||
                           (key->named == ui::NamedKey::None && key->text == " ");
        if (back || on) {
            // The ends do not wrap: Right on the last segment changes nothing, yet the key is
            // still captured.
            if (back && at > 0)
                state.keyed = at - 1;
            else if (on && at + 1 < record.options.size())
                state.keyed = at + 1;
            r.redraw.next_frame();
            r.capture();
        } else if (press) {
            state.keyed = at;
            r.publish(record.options[at].message);
            r.redraw.next_frame();
            r.capture();
        }
        // Key events end here, captured or not, and the button handling below does not see them.
        return r;
    }

    if (is_left_press(event)) {
        if (over) {
            // The hover step above has already found the segment under the pointer, so it is
            // copied, not searched for again.
            state.pressed = state.hovered;
            r.redraw.next_frame();
            r.capture();
        }
    } else if (is_left_release(event)) {
        if (state.pressed) {
            const std::size_t p = *state.pressed;
            // Any left release ends the press, also one outside the group, which then publishes
            // nothing but is still captured.
            state.pressed.reset();
            r.redraw.next_frame();
            if (over && state.hovered == p && p < record.options.size()) {
                r.publish(record.options[p].message);
                // The keys go on from the segment clicked.
                state.keyed = p;
            }
            r.capture();
        }
    }
    return r;
}

// Paints in order: the frame, then each segment with its label, then the separators, which thus
// lie over the fills.
PaintList button_group_paint(const ButtonGroupState& state, const ButtonGroupRecord& record,
                             const Box& bounds, const Box& viewport, ui::Color text_color,
                             ui::Scale scale) {
    PaintList out;
    // The drawn size is the one the layout found; bounds gives only the position.
    const Box group{bounds.x, bounds.y, state.size.w, state.size.h};
    if (!group.intersects(viewport))
        return out;
    FillOp frame;
    frame.rect = group;
    frame.border_color = {0, 0, 0, 1};
    frame.border_width = 1;
    frame.radii = Radii::all(corner);
    out.emplace_back(frame);

    const std::size_t n =
        std::min({record.options.size(), state.labels.size(), state.segments.size()});
    const std::size_t last = state.labels.empty() ? 0 : state.labels.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const bool h = state.hovered == i;
        const bool p = state.pressed == i;
        const bool s = record.options[i].selected;
        FillOp seg;
        seg.rect = state.segments[i].translated(group.x, group.y);
        // Unselected segments get no background set. Pressing a selected segment brings back its
        // plain fill even under the pointer.
        if (s)
            seg.background = (h && !p) ? selected_hovered_fill : selected_fill;
        // Only the group's outer corners are rounded: all four for a lone segment, the outer pair
        // for the first and last, none in between.
        if (state.labels.size() == 1) {
            seg.radii = Radii::all(corner);
        } else if (i == 0) {
            seg.radii =
                record.horizontal ? Radii{corner, 0, 0, corner} : Radii{corner, corner, 0, 0};
        } else if (i == last) {
            seg.radii =
                record.horizontal ? Radii{0, corner, corner, 0} : Radii{0, 0, corner, corner};
        }
        out.emplace_back(seg);
        // An unselected label fades to three quarters of its alpha while hovered, and returns to
        // full while pressed.
        const ui::Color label = (h && !p && !s) ? scale_alpha(text_color, 0.75F) : text_color;
        out.emplace_back(TextOp{state.labels[i].text(), state.labels[i].font(), seg.rect,
                                ui::Align::Center, ui::Align::Center, label, viewport});
    }

    const double thin = std::max(1.0, scale.view(1));
    // Starting at 1 puts a line at the leading edge of every segment but the first, so three
    // segments 80 wide get lines at 81 and 161. The lines run across the whole group, frame
    // included.
    for (std::size_t i = 1; i < state.segments.size(); ++i) {
        FillOp sep;
        sep.background = ui::Color{0, 0, 0, 1};
        const Box& c = state.segments[i];
        sep.rect = record.horizontal ? Box{group.x + c.x, group.y, thin, std::max(thin, group.h)}
                                     : Box{group.x, group.y + c.y, std::max(thin, group.w), thin};
        out.emplace_back(sep);
    }
    return out;
}

} // namespace gui_widget
