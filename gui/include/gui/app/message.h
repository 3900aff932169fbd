// Message: every user action, subscription item and finished task reaches
// the application as one of these.
#pragma once

#include "ui/window.h"

#include <cstdint>
#include <variant>

namespace merovane::app {

using WindowChange = std::variant<ui::window_event::Moved, ui::window_event::Resized,
                                  ui::window_event::CloseRequested, ui::window_event::Closed>;

struct WindowChanged {
    ui::WindowId window;
    WindowChange change;
    friend bool operator==(const WindowChanged&, const WindowChanged&) = default;
};

enum class ShortcutAction : std::uint8_t { ZoomIn, ZoomOut, Escape };

struct Shortcut {
    ShortcutAction action = ShortcutAction::ZoomIn;
    // The window that had the keyboard focus.
    ui::WindowId window;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The 250 ms tick while a window move or resize waits to be saved.
struct GeometryTick {
    friend bool operator==(const GeometryTick&, const GeometryTick&) = default;
};

// The main window the boot asked for is open.
struct MainWindowOpened {
    ui::WindowId window;
    friend bool operator==(const MainWindowOpened&, const MainWindowOpened&) = default;
};

using Message = std::variant<MainWindowOpened, WindowChanged, Shortcut, GeometryTick>;

} // namespace merovane::app
