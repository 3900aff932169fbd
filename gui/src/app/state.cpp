/*
 * Gives each default-constructed AppState a filter chart model of its own, and compares update
 * dialogs by content.
 */
#include "gui/app/state.h"

#include "dsp_device/session/session_event.h"
#include "gui/app/filter_chart.h"
#include "gui/devices/devices.h"
#include "gui/self_update/hand_off.h"
#include "gui/widget/chart/chart_model.h"

namespace merovane::app {

AppState::AppState() : filter_chart(std::make_shared<chart::ChartModel>()) {}

namespace modal {
bool operator==(const ApplicationUpdate& a, const ApplicationUpdate& b) {
    // Compares what the dialogs hold, so neither may be empty.
    return *a.dialog == *b.dialog;
}
} // namespace modal

} // namespace merovane::app
