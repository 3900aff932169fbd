// Demo units and the selected unit: creating and closing a demo unit of
// either model (it lives in the map of units like a connected one and never
// talks to the device session), and selecting the unit the windows show.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/vocabulary/message.h"
#include "ui/task.h"

namespace merovane::app {

// "Demo Kestavo-8 created": replaces a demo unit of that model, edits and
// all, and selects it.
void create_demo_device(AppState& state, const AppContext& context, dsp_protocol::Model model);

// Closes the demo unit, or first asks through DeviceModified when one of its
// profiles holds unsaved edits.
[[nodiscard]] ui::Task<Message> request_close_demo(AppState& state, const AppContext& context,
                                                   dsp_protocol::Model model);

// "Demo Kestavo-8 closed" (also when there was none); a closed selected unit
// hands the selection to the first unit left; with none left an open
// filter-editor window is closed (the returned task).
[[nodiscard]] ui::Task<Message> close_demo_device(AppState& state, const AppContext& context,
                                                  dsp_protocol::Model model);

// Selects the unit, lowering the filter editor's channel to the last output
// of its model, and refreshes the telemetry window's cache while it is open.
void select_device(AppState& state, const devices::DeviceIdentity& identity);

// The selection and the channel lowering alone: every path that selects a
// unit (a click, a new demo, the unit left when the shown one goes) must
// lower it, or the filter editor shows a channel the unit has not got.
void show_device(AppState& state, const devices::DeviceIdentity& identity);

} // namespace merovane::app
