// The busy indicator's Qt-free core: one dot travelling clockwise along a
// circle, one revolution per cycle, advanced by the real time between frames.
#pragma once

#include "gui_widget/paint_list.h"
#include "gui_widget/widget_core.h"

#include <chrono>

namespace gui_widget {

struct SpinnerRecord {
    ui::Duration cycle = std::chrono::seconds(1);
    double width = 20;
    double height = 20;
    double dot_radius = 2;
    friend bool operator==(const SpinnerRecord&, const SpinnerRecord&) = default;
};

// How often a visible spinner asks to be drawn again.
inline constexpr ui::Duration spinner_frame_interval = std::chrono::milliseconds(16);

struct SpinnerState {
    ui::TimePoint last_tick{};
    // A fraction of a revolution; one revolution is taken off whenever an
    // advance passes 1, so after a long stall it comes back gradually.
    float phase = 0;
};

[[nodiscard]] inline SpinnerState spinner_state(ui::TimePoint now) {
    return {now, 0.0F};
}

// Only frames over a spinner with an area advance it; each such frame asks
// for the next one 16 ms later and is captured.
[[nodiscard]] Reaction spinner_update(SpinnerState& state, const SpinnerRecord& record,
                                      const CoreEvent& event, const Box& bounds);

// The dot's centre, or none when nothing is drawn.
[[nodiscard]] std::optional<Point>
spinner_dot_centre(const SpinnerState& state, const SpinnerRecord& record, const Box& bounds);

[[nodiscard]] PaintList spinner_paint(const SpinnerState& state, const SpinnerRecord& record,
                                      const Box& bounds, ui::Color text_color);

} // namespace gui_widget
