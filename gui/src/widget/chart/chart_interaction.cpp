/*
 * Turns pointer events into requests for a new frequency view or an emphasised curve, and keeps
 * the hover readout current. The chart state is read but not changed here: a request is written to
 * the pointer record with a number, and stays open while that number differs from the one the
 * state has applied. chart_update runs the event's handler first, then updates the hover, then
 * looks for a curve under the pointer. Drags, wheel zooms and double clicks all change the view
 * through set_bounds.
 */
#include "gui/widget/chart/chart_interaction.h"

#include "dsp/numeric.h"
#include "gui/widget/chart/frequency_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace merovane::chart {

namespace {

// Left and top edges count as inside, right and bottom edges do not, so two rectangles sharing an
// edge never both claim a point on it.
bool inside(const LayoutRect& r, PlotPoint p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// Finds the segment's nearest point to the pointer and compares squared distances, which saves a
// root. From (0,0) to (10,0) with the pointer at (12,1), t is 1.2, clamped to 1; the nearest point
// is (10,0) and the squared distance 5.
bool segment_hit(PlotPoint from, PlotPoint to, float cx, float cy) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length2 = dx * dx + dy * dy;
    float t = 0.0F;
    // A segment of no length keeps t at 0 and is tested as a single point, which avoids dividing
    // by zero.
    if (length2 > 0.0F)
        t = std::clamp(((cx - from.x) * dx + (cy - from.y) * dy) / length2, 0.0F, 1.0F);
    const float px = from.x + t * dx - cx;
    const float py = from.y + t * dy - cy;
    return px * px + py * py <= hit_distance * hit_distance;
}

// Points [begin, end) of `curve` as one polyline; `point_at` gives point m.
// Only segments near the pointer in x get their y computed.
template <typename PointAt>
bool polyline_hit(const CurvePoints& curve, std::size_t begin, std::size_t end, PointAt point_at,
                  float cx, float cy) {
    // Where x never falls, a segment more than the hit distance (and a pixel
    // for rounding) left or right of the pointer cannot be hit: only those
    // within that reach are looked at, found by halving.
    const bool ascending = curve.x_ascending();
    const float reach = ascending ? hit_distance + 1.0F : hit_margin;
    // i names the end point of a segment whose start is i - 1, so a range with fewer than two
    // points has no segment and cannot be hit.
    std::size_t i = begin + 1;
    if (ascending) {
        std::size_t after = end;
        while (i < after) {
            const std::size_t mid = i + (after - i) / 2;
            // Narrows towards the first end point that is not left of the pointer's reach. If
            // every point lies to the left, i arrives at end and the loop below does not run.
            if (cx > curve.x(mid) + reach)
                i = mid + 1;
            else
                after = mid;
        }
    }
    for (; i < end; ++i) {
        if (cx > curve.x(i) + reach)
            continue;
        // On an ascending curve, a start point right of the reach means every later segment is
        // too, so the search can stop.
        if (curve.x(i - 1) - reach > cx)
            return false;
        if (segment_hit(point_at(i - 1), point_at(i), cx, cy))
            return true;
    }
    return false;
}

// The bounds the widget shows, or the ones it last asked for while the
// application has not shown them yet.
Bounds shown_bounds(const ChartState& state, const ChartPointer& pointer) {
    // Building on an open request lets several quick wheel steps add up, instead of each starting
    // again from the bounds still on display.
    return pointer.view_request != state.applied_view ? pointer.view : state.frequency_bounds;
}

// Asks for `bounds`; the application's trace refresh shows them (the
// transform follows, the paths are rebuilt and every layer drawn again).
void set_bounds(const ChartState& state, ChartPointer& pointer, Bounds bounds,
                ChartReaction& reaction) {
    if (bounds == shown_bounds(state, pointer))
        return;
    pointer.view = bounds;
    // Going one above the larger number keeps the new request distinct from both: with 3 requested
    // and 5 applied it becomes 6, which cannot pass for one already applied.
    pointer.view_request = std::max(pointer.view_request, state.applied_view) + 1;
    reaction.redraw = true;
    reaction.view_changed = true;
}

struct Emphasised {
    std::int64_t kind = highlight_none;
    std::uint64_t index = 0;
};

// Where curves overlap the first hit wins: enabled rows in index order, then the total, then the
// new filter.
Emphasised curve_under_pointer(const ChartState& state, const HoverReadout& hover) {
    if (!hover.in_plot)
        return {};
    const float x = hover.in_plot->x;
    const float y = hover.in_plot->y;
    std::vector<float> scratch;
    const auto hit = [&](const Trace& trace, const TracePath& path) {
        const CurvePoints curve(path, trace, curve_x(state, trace, path, scratch));
        return curve_hit_test(curve, x, y, state.show_phase);
    };
    if (state.show_all_traces) {
        const std::size_t n = std::min(state.traces.size(), state.trace_paths.size());
        for (std::size_t i = 0; i < n; ++i)
            if (state.traces[i].enabled && hit(state.traces[i], state.trace_paths[i]))
                return {highlight_item, i};
    }
    if (const Trace* total = total_trace(state); total != nullptr && hit(*total, state.total_path))
        return {highlight_total, 0};
    if (state.new_filter_path && state.new_filter_trace &&
        hit(*state.new_filter_trace, *state.new_filter_path))
        return {highlight_new_filter, 0};
    return {};
}

// Pans by moving both ends equally in log frequency, which keeps their ratio until clamping. Each
// move works from the bounds saved at the press, so rounding does not build up and returning to
// the anchor restores the starting view. The pointer may leave the plot area during a drag.
void handle_move(const ChartState& state, ChartPointer& pointer, const ChartLayout& layout,
                 const ChartEvent& event, ChartReaction& reaction) {
    if (!event.pointer || pointer.interaction == ChartInteraction::Idle)
        return;
    const float x = event.pointer->x - layout.plot_area.x;
    // The threshold applies until the drag begins; after that even a move back close to the anchor
    // is followed.
    if (pointer.interaction == ChartInteraction::Pressed &&
        std::fabs(x - pointer.drag_anchor_x) < drag_threshold)
        return;
    // Written as a negation so that a NaN width is turned away as well as zero or less.
    if (!(state.width > 0.0F))
        return;
    const Bounds start = pointer.drag_start_bounds;
    // Dragging right brings lower frequencies into view. With 20 to 20000 on a width of 400,
    // moving 100 right gives a shift of -0.25 * ln 1000, about -1.727, so the ends become about
    // 3.56 and 3557 before clamping.
    const double shift = (static_cast<double>(pointer.drag_anchor_x) - x) / state.width *
                         std::log(static_cast<double>(start.hi) / start.lo);
    const double ln_lo = std::log(static_cast<double>(start.lo)) + shift;
    const double ln_hi = std::log(static_cast<double>(start.hi)) + shift;
    const Bounds result =
        std::isfinite(ln_lo) && std::isfinite(ln_hi)
            ? clamp_frequency_window(start, ln_lo, ln_hi, nyquist_frequency(state.rate_flag()))
            : start;
    pointer.interaction = ChartInteraction::Dragging;
    set_bounds(state, pointer, result, reaction);
}

// A press close enough in time and place to the last one resets the view; any other press in the
// plot area arms a drag and is remembered as the first half of a possible double click.
void handle_press(const ChartState& state, ChartPointer& pointer, const ChartLayout& layout,
                  const ChartEvent& event, bool popup_open, ChartReaction& reaction) {
    if (!event.pointer || popup_open || !inside(layout.plot_area, *event.pointer))
        return;
    reaction.captured = true;
    const PlotPoint p = *event.pointer;
    if (pointer.last_click) {
        auto elapsed = event.now - pointer.last_click->at;
        // An event stamped earlier than the last click counts as simultaneous, so it can still
        // complete a double click.
        if (elapsed < std::chrono::steady_clock::duration::zero())
            elapsed = std::chrono::steady_clock::duration::zero();
        const float dx = p.x - pointer.last_click->x;
        const float dy = p.y - pointer.last_click->y;
        if (elapsed <= double_click_time && std::sqrt(dx * dx + dy * dy) <= double_click_distance) {
            // Forgetting the click makes a third quick press start a new pair instead of resetting
            // the view again.
            pointer.last_click.reset();
            pointer.interaction = ChartInteraction::Idle;
            set_bounds(state, pointer, default_view_bounds(state), reaction);
            return;
        }
    }
    pointer.last_click = LastClick{event.now, p.x, p.y};
    pointer.drag_anchor_x = p.x - layout.plot_area.x;
    const Bounds shown = shown_bounds(state, pointer);
    // The anchor and these bounds belong together: handle_move measures its shift from the one and
    // applies it to the other.
    pointer.drag_start_bounds = clamp_frequency_window(
        shown, std::log(static_cast<double>(shown.lo)), std::log(static_cast<double>(shown.hi)),
        nyquist_frequency(state.rate_flag()));
    pointer.interaction = ChartInteraction::Pressed;
}

void handle_wheel(const ChartState& state, ChartPointer& pointer, const ChartLayout& layout,
                  const ChartEvent& event, bool popup_open, ChartReaction& reaction) {
    if (!event.pointer || popup_open || !inside(layout.plot_area, *event.pointer))
        return;
    const double steps =
        event.wheel_in_lines ? event.wheel_dy : event.wheel_dy / wheel_pixels_per_line;
    // Returning before the event is captured leaves a wheel event without usable vertical movement
    // to others.
    if (steps == 0.0 || std::isnan(steps))
        return;
    reaction.captured = true;
    const Bounds b = shown_bounds(state, pointer);
    // Without a positive width no position can be worked out, so the zoom is anchored at the lower
    // bound.
    float anchor = b.lo;
    if (state.width > 0.0F) {
        const double x = event.pointer->x - layout.plot_area.x;
        // Takes the frequency under the pointer by interpolating in logarithms: halfway across 20
        // to 20000 it is about 632, not 10010.
        anchor = dsp::saturating_f32(
            std::exp(std::log(static_cast<double>(b.lo)) +
                     x / state.width * std::log(static_cast<double>(b.hi) / b.lo)));
    }
    // As a power of the step count, one step up and one step down give factors that multiply back
    // to 1.
    const float factor = dsp::saturating_f32(std::pow(zoom_base, steps));
    set_bounds(state, pointer, zoom_frequency_bounds(b, state.rate_flag(), anchor, factor),
               reaction);
}

} // namespace

// Fills the readout in stages: the raw position, then in_widget, then in_plot with both value
// pairs. The later fields stay empty when the pointer is outside, and in_plot is relative to the
// plot area's corner.
HoverReadout compute_hover_readout(const std::optional<PlotPoint>& pointer,
                                   const ChartLayout& layout, const ChartState& state) {
    HoverReadout hover;
    if (!pointer)
        return hover;
    hover.pointer = pointer;
    if (0.0F <= pointer->x && pointer->x < layout.width && 0.0F <= pointer->y &&
        pointer->y < layout.height)
        hover.in_widget = pointer;
    if (!inside(layout.plot_area, *pointer))
        return hover;
    const PlotPoint in_plot{pointer->x - layout.plot_area.x, pointer->y - layout.plot_area.y};
    hover.in_plot = in_plot;
    hover.frequency_magnitude = state.transform.screen_to_magnitude(in_plot.x, in_plot.y);
    hover.frequency_phase = state.transform.screen_to_phase(in_plot.x, in_plot.y);
    return hover;
}

bool curve_hit_test(const CurvePoints& curve, float x, float y, bool phase) {
    const auto magnitude = [&](std::size_t m) { return curve.magnitude(m); };
    if (polyline_hit(curve, 0, curve.magnitude_count(), magnitude, x, y))
        return true;
    // Each phase run is tested as its own polyline, so the gap between two runs cannot be hit as
    // though a line joined them.
    if (phase) {
        const auto phase_at = [&](std::size_t m) { return curve.phase(m); };
        for (const PointRun run : curve.phase_runs())
            if (polyline_hit(curve, run.begin, run.end, phase_at, x, y))
                return true;
    }
    return false;
}

Bounds default_view_bounds(const ChartState& state) {
    if (state.range_full)
        return {20.0F, nyquist_frequency(state.rate_flag()), 0};
    return {10.0F, 200.0F, 0};
}

// Returns false and keeps the hover when the default bounds are already shown or requested.
// Otherwise the readout is cleared, since its values were worked out under the view being
// replaced.
bool reset_chart_view(ChartStore& store) {
    auto state = store.state.borrow();
    auto pointer = store.pointer.borrow_mut();
    ChartReaction reaction;
    set_bounds(*state, *pointer, default_view_bounds(*state), reaction);
    if (reaction.view_changed) {
        pointer->hover = HoverReadout{};
        ++pointer->readout_revision;
    }
    return reaction.view_changed;
}

// Works the readout out again from the last known pointer position, for when the layout or
// transform changed under a pointer that did not move. The revision rises, and true is returned,
// when a compared field differs.
bool follow_chart_view(ChartStore& store, const ChartLayout& layout) {
    auto state = store.state.borrow();
    auto pointer = store.pointer.borrow_mut();
    const HoverReadout hover = compute_hover_readout(pointer->hover.pointer, layout, *state);
    const auto same = [](const std::optional<PlotPoint>& a, const std::optional<PlotPoint>& b) {
        // Two empty points are equal; the values are read once both are known to be present.
        return a.has_value() == b.has_value() && (!a || *a == *b);
    };
    const HoverReadout& was = pointer->hover;
    if (same(hover.in_widget, was.in_widget) && same(hover.in_plot, was.in_plot) &&
        same(hover.frequency_magnitude, was.frequency_magnitude) &&
        same(hover.frequency_phase, was.frequency_phase))
        return false;
    pointer->hover = hover;
    ++pointer->readout_revision;
    return true;
}

ChartReaction chart_update(ChartStore& store, const ChartLayout& layout, const ChartEvent& event,
                           bool popup_open) {
    ChartReaction reaction;
    auto state = store.state.borrow();
    auto pointer = store.pointer.borrow_mut();
    HoverReadout hover = compute_hover_readout(event.pointer, layout, *state);

    switch (event.kind) {
    case ChartEventKind::PointerMoved:
        handle_move(*state, *pointer, layout, event, reaction);
        break;
    case ChartEventKind::LeftPressed:
        handle_press(*state, *pointer, layout, event, popup_open, reaction);
        break;
    case ChartEventKind::LeftReleased:
        // Read before the reset to Idle: releasing after a drag is captured, while releasing after
        // a plain click is not.
        reaction.captured = pointer->interaction == ChartInteraction::Dragging;
        pointer->interaction = ChartInteraction::Idle;
        break;
    case ChartEventKind::Wheel:
        handle_wheel(*state, *pointer, layout, event, popup_open, reaction);
        break;
    case ChartEventKind::WindowUnfocused:
        pointer->interaction = ChartInteraction::Idle;
        // A press made after focus returns then cannot pair with one made before it was lost.
        pointer->last_click.reset();
        break;
    }

    const bool was_in = pointer->hover.in_plot.has_value();
    // The first test settles the case where one side is empty, so the second can read both points.
    // Movement outside the plot area does not count as a change.
    const bool hover_changed = was_in != hover.in_plot.has_value() ||
                               (hover.in_plot && *hover.in_plot != *pointer->hover.in_plot);
    if (hover_changed) {
        ++pointer->readout_revision;
        reaction.redraw = true;
    }
    // Stored after the comparison with the old hover, and before curve_under_pointer reads the new
    // one.
    pointer->hover = hover;
    // After a view change the curves are drawn anew before one is looked for.
    if (!state->paths_stale && !reaction.view_changed && hover_changed) {
        const Emphasised e = curve_under_pointer(*state, pointer->hover);
        // While a request is open the comparison is with what was asked for, not with what is
        // drawn, so resting on one curve does not repeat the request.
        const bool asked = pointer->emphasis_request != state->applied_emphasis;
        const std::int64_t kind = asked ? pointer->emphasis_kind : state->highlight_kind;
        const std::uint64_t index = asked ? pointer->emphasis_index : state->highlight_index;
        // The index matters for rows alone; the total and the new filter are told apart by kind.
        const bool same = e.kind == kind && (e.kind != highlight_item || e.index == index);
        if (!same) {
            pointer->emphasis_kind = e.kind;
            pointer->emphasis_index = e.index;
            pointer->emphasis_request =
                std::max(pointer->emphasis_request, state->applied_emphasis) + 1;
            reaction.redraw = true;
            reaction.asked = true;
        }
    }
    if (reaction.view_changed)
        reaction.asked = true;
    return reaction;
}

} // namespace merovane::chart
