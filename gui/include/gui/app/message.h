// Message: every user action, subscription item and finished task reaches
// the application as one of these.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/app/response_calculations.h"
#include "gui/app/toast.h"
#include "ui/effects.h"
#include "ui/services.h"
#include "ui/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace merovane::app {

using WindowChange = std::variant<ui::window_event::Moved, ui::window_event::Resized,
                                  ui::window_event::CloseRequested, ui::window_event::Closed>;

struct WindowChanged {
    ui::WindowId window;
    WindowChange change;
    friend bool operator==(const WindowChanged&, const WindowChanged&) = default;
};

// The system report the About menu entry asked for; opens the About dialog.
struct ShowAbout {
    ui::SystemInfo system;
    friend bool operator==(const ShowAbout&, const ShowAbout&) = default;
};

// The 3 s tick while the About dialog is open: asks for a new system report.
struct RefreshSystemInformation {
    friend bool operator==(const RefreshSystemInformation&,
                           const RefreshSystemInformation&) = default;
};

// A system report, from the start-up query or a refresh.
struct SystemInformation {
    ui::SystemInfo system;
    friend bool operator==(const SystemInformation&, const SystemInformation&) = default;
};

// The answer to the display query that follows the opening of the main
// window. `metrics` is none when the window no longer exists; its monitor
// size is none while the window system does not know it yet.
struct DisplayMetrics {
    ui::WindowId window;
    std::optional<ui::effect::WindowMetrics> metrics;
    friend bool operator==(const DisplayMetrics&, const DisplayMetrics&) = default;
};

// The answer to the filter-editor window's question whether to close it
// despite unapplied changes: 0 closes the window, any other value keeps it.
struct FilterEditorCloseChoice {
    std::uint8_t choice = 0;
    friend bool operator==(const FilterEditorCloseChoice&,
                           const FilterEditorCloseChoice&) = default;
};

// The page the telemetry window shows, 0 to 5.
struct TelemetryTab {
    std::uint8_t index = 0;
    friend bool operator==(const TelemetryTab&, const TelemetryTab&) = default;
};

// The user closed a toast.
struct DismissToast {
    ToastId id{};
    friend bool operator==(const DismissToast&, const DismissToast&) = default;
};

enum class ShortcutAction : std::uint8_t { ZoomIn, ZoomOut, Escape };

struct Shortcut {
    ShortcutAction action = ShortcutAction::ZoomIn;
    // The window that had the keyboard focus.
    ui::WindowId window;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The 16 ms tick while a unit animates its operation overlay.
struct AnimationTick {
    friend bool operator==(const AnimationTick&, const AnimationTick&) = default;
};

// The 250 ms tick while a window move or resize waits to be saved.
struct GeometryTick {
    friend bool operator==(const GeometryTick&, const GeometryTick&) = default;
};

// The 1 s tick while a unit restarting into its upgrade is awaited.
struct ReconnectTick {
    ui::TimePoint now;
    friend bool operator==(const ReconnectTick&, const ReconnectTick&) = default;
};

// The program was asked to end (SIGTERM, SIGINT): close as the main
// window's close request would, without questions, and exit with 0.
struct TerminationRequested {
    friend bool operator==(const TerminationRequested&, const TerminationRequested&) = default;
};

// A thread other than the GUI thread panicked; the run ends.
struct BackgroundPanic {
    friend bool operator==(const BackgroundPanic&, const BackgroundPanic&) = default;
};

// The FFT plans and frequency grid the start-up prepared in the background.
struct ResponsesPrepared {
    ResponseCalculations responses;
    friend bool operator==(const ResponsesPrepared&, const ResponsesPrepared&) = default;
};

// One event of the device session, in a holder made for this one message:
// the update takes the event out of it.
struct Session {
    std::shared_ptr<dsp_device::session::SessionEvent> event;
    friend bool operator==(const Session& a, const Session& b) { return a.event == b.event; }
};

// The main window the boot asked for is open.
struct MainWindowOpened {
    ui::WindowId window;
    friend bool operator==(const MainWindowOpened&, const MainWindowOpened&) = default;
};

using Message =
    std::variant<MainWindowOpened, ResponsesPrepared, WindowChanged, ShowAbout,
                 RefreshSystemInformation, SystemInformation, DisplayMetrics,
                 FilterEditorCloseChoice, TelemetryTab, DismissToast, Shortcut, AnimationTick,
                 GeometryTick, ReconnectTick, BackgroundPanic, TerminationRequested, Session>;

} // namespace merovane::app
