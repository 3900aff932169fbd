// One toast's card, Qt-free: a dark card 300 px wide with the message on the
// left, a close glyph "x" on the right and a strip along the bottom that
// fills while the toast's time runs; it slides in from the left during its
// first second and out during its last. Timing out is the toast layer's
// business; the card only publishes its close message when "x" is pressed.
#pragma once

#include "gui_widget/cached_text.h"
#include "gui_widget/paint_list.h"
#include "gui_widget/widget_core.h"

#include <any>
#include <chrono>
#include <string>

namespace gui_widget {

inline constexpr ui::Duration toast_default_timeout = std::chrono::seconds(5);
inline constexpr ui::Duration toast_min_timeout = std::chrono::seconds(1);
inline constexpr double toast_card_width = 300;
inline constexpr double toast_slide_distance = 325;

// The time-out a toast is shown for: 5 s when it names none, and never under
// 1 s, since the strip fills during the time-out less the 1 s slide-out.
[[nodiscard]] ui::Duration effective_toast_timeout(std::optional<ui::Duration> timeout);

struct ToastCardRecord {
    std::string text;
    ui::Duration timeout = toast_default_timeout; // effective, at least 1 s
    std::any close_message;
};

// A one-shot animation from its start instant: running while less than its
// duration has passed since then (also before it starts, at progress 0).
struct CardAnimation {
    ui::TimePoint start{};
    ui::Duration duration{};
    [[nodiscard]] bool running(ui::TimePoint t) const;
    [[nodiscard]] double progress(ui::TimePoint t) const; // 0..1
};

// 1 - 2^(-10 p) for p < 1, exactly 1 at p = 1.
[[nodiscard]] double ease_out_expo(double p);

struct ToastCardState {
    CardAnimation progress;  // strip width, linear over the time-out less 1 s
    CardAnimation slide_in;  // from creation, 1 s
    CardAnimation slide_out; // the last second
    ui::TimePoint now{};     // the instant layout and drawing evaluate at
    CachedText glyph;
    // The message broken into lines for `wrapped_width`.
    std::string wrapped_text;
    double wrapped_width = -1;
    std::vector<std::string> lines;
};

[[nodiscard]] ToastCardState toast_card_state(const ToastCardRecord& record, ui::TimePoint now);

// The card's geometry with its top-left corner at (slide offset, 0); the
// toast layer moves it into the window.
struct ToastCardLayout {
    Box card;
    Box message_box;
    Box close_box;
    Box glyph;
    Box strip;
    double message_line_height = 0;
    [[nodiscard]] ToastCardLayout translated(double dx, double dy) const;
};

// The horizontal slide offset at the state's `now`.
[[nodiscard]] double toast_card_offset(const ToastCardState& state);
// The strip's share of the full width at the state's `now`, 0..1.
[[nodiscard]] double toast_card_strip_fraction(const ToastCardState& state);

// Lays the card out within a window of `window` logical pixels.
[[nodiscard]] ToastCardLayout toast_card_layout(ToastCardState& state,
                                                const ToastCardRecord& record, Size window,
                                                const ui::TextMeasurer& measurer);

[[nodiscard]] Reaction toast_card_update(ToastCardState& state, const ToastCardRecord& record,
                                         const ToastCardLayout& layout, const CoreEvent& event,
                                         const Cursor& cursor);

[[nodiscard]] PointerShape toast_card_pointer(const ToastCardLayout& layout, const Cursor& cursor);

void toast_card_paint(PaintList& out, const ToastCardState& state, const ToastCardLayout& layout,
                      ui::Color text_color);

// The card's fonts: the message at 14 px, the glyph at the default 15 px.
[[nodiscard]] ui::FontSpec toast_message_font();
[[nodiscard]] ui::FontSpec toast_glyph_font();

} // namespace gui_widget
