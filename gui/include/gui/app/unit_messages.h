// The one way a message reaches a unit's screen inside the application's
// update: the devices' routing hands it to the unit at once, what the unit
// asks of the application is carried out, and a unit whose last profile
// read has landed gets its connect notices.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/vocabulary/app_action.h"
#include "gui/vocabulary/message.h"

namespace merovane::app {

// The task a handler returned, or the one its action replaced it with; a
// command's sending goes beside the handler's own task.
[[nodiscard]] Task carry_out_handler_result(AppState& state, const AppContext& context,
                                            HandlerResult result);

// Hands `message` to its unit now (dropped when the unit has gone).
[[nodiscard]] Task hand_to_unit(AppState& state, const AppContext& context,
                                const ForDevice& message);

} // namespace merovane::app
