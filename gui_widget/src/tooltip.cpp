#include "gui_widget/tooltip.h"

#include <limits>

namespace gui_widget {

Reaction tooltip_update(TooltipState& state, const TooltipConfig& config, const CoreEvent& event,
                        const Cursor& cursor, const Box& content, ui::TimePoint now) {
    using Phase = TooltipState::Phase;
    Reaction r;
    const bool over = is_over(cursor, content);
    if (over && is_any_press(event)) {
        if (state.phase == Phase::Hovered)
            r.redraw.next_frame();
        state.phase = Phase::Suppressed;
    }
    switch (state.phase) {
    case Phase::Idle:
        if (over) {
            r.redraw.at_instant(now + config.delay);
            state = {Phase::Hovered, *cursor, now};
        }
        break;
    case Phase::Hovered:
        if (!over) {
            r.redraw.next_frame();
            state.phase = Phase::Idle;
            break;
        }
        {
            // A clock that went back counts as no time at all.
            const ui::Duration elapsed = std::max(ui::Duration::zero(), now - state.since);
            if (elapsed < config.delay) {
                r.redraw.at_instant(now + config.delay - elapsed);
                state.cursor = *cursor;
            } else if (config.position == TooltipPosition::FollowCursor) {
                r.redraw.next_frame();
                state.cursor = *cursor;
            }
        }
        break;
    case Phase::Suppressed:
        if (!over)
            state.phase = Phase::Idle;
        break;
    }
    return r;
}

bool tooltip_shows(const TooltipState& state, const TooltipConfig& config, bool content_has_overlay,
                   ui::TimePoint now) {
    if (state.phase != TooltipState::Phase::Hovered || content_has_overlay)
        return false;
    if (now < state.since)
        return false;
    return now - state.since > config.delay;
}

Size tooltip_tip_limits(const TooltipConfig& config, Size window) {
    if (!config.snap_within_viewport) {
        constexpr double unbounded = std::numeric_limits<float>::max();
        return {unbounded, unbounded};
    }
    return {std::max(0.0, window.w - 2 * config.padding),
            std::max(0.0, window.h - 2 * config.padding)};
}

Box tooltip_frame(const TooltipConfig& config, const Box& content, Point cursor, Size tip,
                  Size window) {
    const double pad = config.padding;
    const double gap = config.gap;
    const double xc = content.x + (content.w - tip.w) / 2;
    const double yc = content.y + (content.h - tip.h) / 2;
    Point offset;
    switch (config.position) {
    case TooltipPosition::Top:
        offset = {xc, content.y - tip.h - gap - pad};
        break;
    case TooltipPosition::Bottom:
        offset = {xc, content.y + content.h + gap + pad};
        break;
    case TooltipPosition::Left:
        offset = {content.x - tip.w - gap - pad, yc};
        break;
    case TooltipPosition::Right:
        offset = {content.x + content.w + gap + pad, yc};
        break;
    case TooltipPosition::FollowCursor:
        // The cursor is recorded in the same window coordinates as `content`.
        offset = {cursor.x, cursor.y - tip.h};
        break;
    }
    Box frame{offset.x - pad, offset.y - pad, tip.w + 2 * pad, tip.h + 2 * pad};
    if (config.snap_within_viewport) {
        if (frame.x < 0)
            frame.x = 0;
        else if (frame.right() > window.w)
            frame.x = window.w - frame.w;
        if (frame.y < 0)
            frame.y = 0;
        else if (frame.bottom() > window.h)
            frame.y = window.h - frame.h;
    }
    return frame;
}

} // namespace gui_widget
