#include "gui/app/state.h"

#include "dsp_device/session/session_event.h"
#include "gui/devices/devices.h"
#include "gui/update/hand_off.h"

namespace merovane::app {

AppState::AppState() = default;

namespace modal {
bool operator==(const ApplicationUpdate& a, const ApplicationUpdate& b) {
    return *a.dialog == *b.dialog;
}
} // namespace modal

} // namespace merovane::app
