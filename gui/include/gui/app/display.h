// Whether a window system can be reached, asked before Qt is started: Qt
// aborts the process when it cannot load a platform plugin.
#pragma once

#include "gui/config/environment.h"

namespace merovane::app {

// True when QT_QPA_PLATFORM names a platform, or DISPLAY or WAYLAND_DISPLAY
// is set and not empty.
[[nodiscard]] bool window_system_configured(const config::Environment& env);

} // namespace merovane::app
