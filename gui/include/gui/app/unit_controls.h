// The unit bar's controls carried out for their unit: the value is taken
// into the unit's state and the setting is sent (a demo unit confirms it
// itself).
#pragma once

#include "gui/app/update.h"

namespace merovane::app {

[[nodiscard]] Task handle_unit_control(AppState& state, const AppContext& context,
                                       const UnitControl& message);

} // namespace merovane::app
