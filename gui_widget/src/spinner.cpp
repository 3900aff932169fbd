/*
 * Animates a dot that circles inside a box. Each frame event advances the phase, counted in turns,
 * and asks for the next frame; painting places the dot from that phase alone.
 */
#include "gui_widget/spinner.h"

#include <cmath>
#include <numbers>

namespace gui_widget {

Reaction spinner_update(SpinnerState& state, const SpinnerRecord& record, const CoreEvent& event,
                        const Box& bounds) {
    Reaction r;
    const auto* frame = std::get_if<FrameEvent>(&event);
    // Other events change nothing. An empty box also requests no further frame, which stops the
    // animation.
    if (!frame || bounds.w <= 0 || bounds.h <= 0)
        return r;
    // A frame time earlier than the last tick counts as no time passed, so the dot doesn't run
    // backwards.
    const ui::Duration elapsed = std::max(ui::Duration::zero(), frame->at - state.last_tick);
    // A zero cycle would divide by zero; the phase then stays as it is.
    if (record.cycle != ui::Duration::zero()) {
        const auto seconds = [](ui::Duration d) { return std::chrono::duration<float>(d).count(); };
        state.phase += seconds(elapsed) / seconds(record.cycle);
        // Drops a finished turn: a phase of 0.9 plus a quarter cycle gives 1.15 and goes on at
        // 0.15.
        if (state.phase > 1.0F)
            state.phase -= 1.0F;
    }
    state.last_tick = frame->at;
    r.redraw.at_instant(frame->at + spinner_frame_interval);
    r.capture();
    return r;
}

std::optional<Point> spinner_dot_centre(const SpinnerState& state, const SpinnerRecord& record,
                                        const Box& bounds) {
    if (bounds.w <= 0 || bounds.h <= 0 || record.dot_radius <= 0)
        return std::nullopt;
    const double angle = static_cast<double>(state.phase) * 2.0 * std::numbers::pi;
    // The dot's radius comes off so that it touches the edge without crossing it. A box of 100 by
    // 60 with radius 5 gives an orbit of 25; at phase 0.25 the centre is at (50, 55), the bottom,
    // as y grows downwards.
    const double orbit = std::min(bounds.w, bounds.h) * 0.5 - record.dot_radius;
    return Point{bounds.x + bounds.w * 0.5 + orbit * std::cos(angle),
                 bounds.y + bounds.h * 0.5 + orbit * std::sin(angle)};
}

PaintList spinner_paint(const SpinnerState& state, const SpinnerRecord& record, const Box& bounds,
                        ui::Color text_color) {
    PaintList out;
    const auto centre = spinner_dot_centre(state, record, bounds);
    if (!centre)
        return out;
    const double r = record.dot_radius;
    FillOp dot;
    dot.rect = {centre->x - r, centre->y - r, 2 * r, 2 * r};
    dot.background = text_color;
    // Corner radii of half the side turn the square into a circle.
    dot.radii = Radii::all(r);
    out.emplace_back(dot);
    return out;
}

} // namespace gui_widget
