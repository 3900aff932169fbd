// Toast: one notification of the application's list, shown at the bottom
// of the windows and dismissed by its id.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merovane::app {

// A random (version 4) UUID, the toast's identity for its whole life.
using ToastId = std::array<std::uint8_t, 16>;

enum class ToastKind : std::uint8_t {
    // Ordinary notices and errors, shown in the main and filter-editor windows.
    Notice = 0,
    // The application's unit notices (connected, disconnected, firmware
    // available, demo created or closed), shown in the main window only.
    Unit = 1,
};

struct Toast {
    std::string text;
    // None: the toast list's default time-out applies.
    std::optional<std::chrono::milliseconds> timeout;
    ToastId id{};
    ToastKind kind = ToastKind::Notice;
    friend bool operator==(const Toast&, const Toast&) = default;
};

// A new version 4 UUID from the system's random source.
[[nodiscard]] ToastId random_toast_id();

// Appends a toast of `kind` with `text` and a new id from `new_id`; returns
// the id.
ToastId push_toast(std::vector<Toast>& toasts, std::string text,
                   const std::function<ToastId()>& new_id, ToastKind kind = ToastKind::Notice);

// Removes the first toast with `id`, keeping the order of the others; false
// when there is none.
bool dismiss_toast(std::vector<Toast>& toasts, const ToastId& id);

} // namespace merovane::app
