// Window identities, the settings a window opens with, and its events.
#pragma once

#include "ui/pixels.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace ui {

// Names one window for the whole run; ids are never reused.
struct WindowId {
    std::uint64_t value = 0;
    friend auto operator<=>(const WindowId&, const WindowId&) = default;
};

// Window ids an application reserves before it opens a window, kept in its
// state so update stays pure. They never meet the ids the runtime chooses
// for windows opened without one.
class WindowIds {
public:
    static constexpr std::uint64_t first = std::uint64_t{1} << 32;
    WindowId reserve() { return WindowId{first + next_++}; }
    friend bool operator==(const WindowIds&, const WindowIds&) = default;

private:
    std::uint64_t next_ = 0;
};

// Whether the window system tells a client where its windows lie and lets
// it place them. Wayland does neither: there a window's place is the
// compositor's alone, and what Qt reports for it is no place on any screen.
enum class WindowPositions : std::uint8_t { Given, NotGiven };

// How a window opens. A window never closes by itself: a close request from
// the window system arrives as WindowEvent CloseRequested, and only the
// CloseWindow effect closes it.
// Its geometry is in screen pixels: a window opens where and as large as it
// was reported, at any zoom. Where the window system gives no positions,
// the position is not asked for.
struct WindowSettings {
    ScreenSize size{1024, 768};
    std::optional<ScreenPoint> position;
    ScreenSize min_size{0, 0};
    std::optional<ScreenSize> max_size;
    bool resizable = true;
    bool decorated = true;
    bool visible = true;

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

namespace window_event {
// The frame's top-left corner. Never reported where the window system
// gives no positions (WindowPositions::NotGiven).
struct Moved {
    ScreenPoint position;
    friend bool operator==(const Moved&, const Moved&) = default;
};
// The client area's size.
struct Resized {
    ScreenSize size;
    friend bool operator==(const Resized&, const Resized&) = default;
};
struct CloseRequested {
    friend bool operator==(const CloseRequested&, const CloseRequested&) = default;
};
struct Closed {
    friend bool operator==(const Closed&, const Closed&) = default;
};
struct Focused {
    friend bool operator==(const Focused&, const Focused&) = default;
};
struct Unfocused {
    friend bool operator==(const Unfocused&, const Unfocused&) = default;
};
} // namespace window_event

// Positions and sizes are screen pixels, as the window system reports them.
using WindowEvent =
    std::variant<window_event::Moved, window_event::Resized, window_event::CloseRequested,
                 window_event::Closed, window_event::Focused, window_event::Unfocused>;

} // namespace ui

template <>
struct std::hash<ui::WindowId> {
    std::size_t operator()(const ui::WindowId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};
