/*
 * Takes a window system as configured when any of three environment variables is non-empty.
 */
#include "gui/app/display.h"

namespace merovane::app {

bool window_system_configured(const config::Environment& env) {
    return env.non_empty("QT_QPA_PLATFORM") || env.non_empty("DISPLAY") ||
           env.non_empty("WAYLAND_DISPLAY");
}

} // namespace merovane::app
