// AppContext: the services the update and the subscriptions use besides the
// state: the monotonic clock for messages that carry no time of their own,
// the id source of toasts, the background-panic notice and the device
// layer. Kept out of AppState so that the update is a function of state,
// context and message, and a message can be replayed in a test.
#pragma once

#include "gui/vocabulary/toast.h"
#include "ui/services.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::logger {
class PanicNotifier;
}

namespace merovane::app {

class DeviceLayer;

// The address the recovery screen's notice names (a build setting).
inline constexpr std::string_view default_support_address = "support@velmora.example";

struct AppContext {
    std::function<ui::TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<ToastId()> new_toast_id = random_toast_id;
    // Wakes the application when a background thread has panicked; none
    // where nothing is watched.
    logger::PanicNotifier* panic_notice = nullptr;
    // Where the device session runs; none in tests and when the USB host
    // access could not start, in which case no session runs.
    std::shared_ptr<DeviceLayer> device_layer;
    // Applies a log level to the running filters: the level's filter name,
    // or none for the environment's level. Empty: nothing is applied.
    std::function<void(std::optional<std::string_view>)> apply_log_level;
    // The address CopySupportAddress puts on the clipboard.
    std::string support_address = std::string(default_support_address);
};

// The context of the program: the steady clock, random toast ids, the
// process's background-panic notice and no device layer.
[[nodiscard]] AppContext default_context();

} // namespace merovane::app
