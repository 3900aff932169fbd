// The application's message sources besides views and tasks: the timers
// that run while something needs them, the background-panic notice, the
// keyboard shortcuts and the window events.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/vocabulary/message.h"
#include "ui/input.h"
#include "ui/subscription.h"

#include <chrono>
#include <optional>

namespace merovane::app {

inline constexpr std::chrono::milliseconds animation_tick_period{16};
inline constexpr std::chrono::seconds reconnect_tick_period{1};
inline constexpr std::chrono::seconds system_information_period{3};
inline constexpr std::chrono::milliseconds geometry_tick_period{250};

[[nodiscard]] ui::Subscription<Message> subscription(const AppState& state,
                                                     const AppContext& context);

// Whether any unit shows an animated operation overlay. No unit's screen
// animates yet (the operations in flight bring their overlays).
[[nodiscard]] bool any_unit_animating(const AppState& state);

// Ctrl with "=" or "+" zooms in, Ctrl with "-" zooms out, Escape asks to
// close the focused window; every other key gives nothing.
[[nodiscard]] std::optional<Message> shortcut_filter(const ui::KeyPress& key, ui::WindowId window);

// Moves, resizes, close requests and closes; other window events give nothing.
[[nodiscard]] std::optional<Message> window_event_filter(ui::WindowId window,
                                                         const ui::WindowEvent& event);

} // namespace merovane::app
