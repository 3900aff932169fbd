#include "gui/app/state.h"

#include "dsp_device/session/session_event.h"
#include "gui/devices/devices.h"

namespace merovane::app {

AppState::AppState() = default;

} // namespace merovane::app
