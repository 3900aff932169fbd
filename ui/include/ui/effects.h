// The effect kinds the runtime carries out itself: windows, the clipboard,
// file dialogs, URLs, system information and exiting.
#pragma once

#include "base/result.h"
#include "ui/services.h"
#include "ui/window.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ui::effect {

// Opens a window; the output is its id. With `id` (reserved by update
// from its WindowIds) the state knows the window before it appears, so its
// first frame already has its title and view. The window shows once its
// first view is realised.
struct OpenWindow {
    using Output = WindowId;
    static constexpr std::string_view name = "open window";
    WindowSettings settings;
    std::optional<WindowId> id = std::nullopt;
    friend bool operator==(const OpenWindow&, const OpenWindow&) = default;
};
// Closes a window; window-event subscriptions then see Closed.
struct CloseWindow {
    using Output = base::Unit;
    static constexpr std::string_view name = "close window";
    WindowId window;
    friend bool operator==(const CloseWindow&, const CloseWindow&) = default;
};
struct FocusWindow {
    using Output = base::Unit;
    static constexpr std::string_view name = "focus window";
    WindowId window;
    friend bool operator==(const FocusWindow&, const FocusWindow&) = default;
};
struct MoveWindow {
    using Output = base::Unit;
    static constexpr std::string_view name = "move window";
    WindowId window;
    ScreenPoint position;
    friend bool operator==(const MoveWindow&, const MoveWindow&) = default;
};
struct ResizeWindow {
    using Output = base::Unit;
    static constexpr std::string_view name = "resize window";
    WindowId window;
    ScreenSize size;
    friend bool operator==(const ResizeWindow&, const ResizeWindow&) = default;
};

// Screen pixels; `scale_factor` is the window system's own, not the zoom.
struct WindowMetrics {
    ScreenSize window_size;
    double scale_factor = 1.0;
    std::optional<ScreenSize> monitor_size;
    friend bool operator==(const WindowMetrics&, const WindowMetrics&) = default;
};
// Asks for a window's size, its scale factor and its monitor's size; none
// when the window does not exist.
struct QueryWindowMetrics {
    using Output = std::optional<WindowMetrics>;
    static constexpr std::string_view name = "query window metrics";
    WindowId window;
    friend bool operator==(const QueryWindowMetrics&, const QueryWindowMetrics&) = default;
};

// Gives the keyboard focus to the element keyed `key` in `window`; the
// output says whether there was one.
struct FocusElement {
    using Output = bool;
    static constexpr std::string_view name = "focus element";
    WindowId window;
    std::string key;
    friend bool operator==(const FocusElement&, const FocusElement&) = default;
};
// Scrolls every scroll area around the element keyed `key` so that it is
// in view; the output says whether there was one. It acts on the views as
// the update that asked for it leaves them, laid out, so an element that
// update adds can be brought into view. Without a window: the first window
// that holds the key.
struct ScrollTo {
    using Output = bool;
    static constexpr std::string_view name = "scroll to element";
    std::optional<WindowId> window;
    std::string key;
    friend bool operator==(const ScrollTo&, const ScrollTo&) = default;
};

struct WriteClipboard {
    using Output = base::Result<void, std::string>;
    static constexpr std::string_view name = "write clipboard";
    std::string text;
    friend bool operator==(const WriteClipboard&, const WriteClipboard&) = default;
};
struct ReadClipboard {
    using Output = std::optional<std::string>;
    static constexpr std::string_view name = "read clipboard";
    friend bool operator==(const ReadClipboard&, const ReadClipboard&) = default;
};

// The output is none when the user cancelled.
struct PickFile {
    using Output = std::optional<std::filesystem::path>;
    static constexpr std::string_view name = "file dialog";
    FileDialogRequest request;
    friend bool operator==(const PickFile&, const PickFile&) = default;
};

struct OpenUrl {
    using Output = bool;
    static constexpr std::string_view name = "open url";
    std::string url;
    friend bool operator==(const OpenUrl&, const OpenUrl&) = default;
};

// Runs on the background executor.
struct QuerySystemInfo {
    using Output = SystemInfo;
    static constexpr std::string_view name = "system information";
    friend bool operator==(const QuerySystemInfo&, const QuerySystemInfo&) = default;
};

// Closes every file dialog still open (each answers its PickFile with none,
// as if cancelled): the work it was asked for has gone.
struct CloseFileDialogs {
    using Output = base::Unit;
    static constexpr std::string_view name = "close file dialogs";
    friend bool operator==(const CloseFileDialogs&, const CloseFileDialogs&) = default;
};

// Stops the runtime with `status` once the current batch is finished.
struct Exit {
    using Output = base::Unit;
    static constexpr std::string_view name = "exit";
    int status = 0;
    friend bool operator==(const Exit&, const Exit&) = default;
};

} // namespace ui::effect
