// The tooltip's Qt-free core: when the tip shows over a wrapped content
// (after the pointer rested on it strictly longer than the delay, never after
// a press until the pointer left, never while the content shows an overlay of
// its own) and where its frame goes in the window.
#pragma once

#include "gui_widget/widget_core.h"

#include <chrono>
#include <cstdint>

namespace gui_widget {

// Where the tip goes relative to its content.
enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

struct TooltipConfig {
    ui::Duration delay = std::chrono::seconds(1);
    double gap = 0;
    double padding = 5;
    bool snap_within_viewport = true;
    TooltipPosition position = TooltipPosition::Top;
    friend bool operator==(const TooltipConfig&, const TooltipConfig&) = default;
};

// The tooltip's persistent state. A fresh state is Idle.
struct TooltipState {
    enum class Phase : std::uint8_t {
        Idle,       // the pointer is not resting on the content
        Hovered,    // over the content since `since`; `cursor` is its last position
        Suppressed, // the content was pressed: no tip until the pointer leaves
    };
    Phase phase = Phase::Idle;
    Point cursor;
    ui::TimePoint since{};
};

// One event over a content laid out at `content`. Captures nothing: the
// content gets every event after this.
[[nodiscard]] Reaction tooltip_update(TooltipState& state, const TooltipConfig& config,
                                      const CoreEvent& event, const Cursor& cursor,
                                      const Box& content, ui::TimePoint now);

// Whether the tip is shown now: hovered strictly longer than the delay, and
// the content shows no overlay of its own.
[[nodiscard]] bool tooltip_shows(const TooltipState& state, const TooltipConfig& config,
                                 bool content_has_overlay, ui::TimePoint now);

// The largest size the tip element may take in a window of `window`
// (unbounded, as a very large size, when snapping is off).
[[nodiscard]] Size tooltip_tip_limits(const TooltipConfig& config, Size window);

// The tip's frame (the tip element sits `padding` inside it) for a tip
// element of size `tip`, next to content at `content` (window coordinates)
// with the pointer last recorded at `cursor`.
[[nodiscard]] Box tooltip_frame(const TooltipConfig& config, const Box& content, Point cursor,
                                Size tip, Size window);

} // namespace gui_widget
