// What the application does with the device session: the source that runs
// it, and the handling of its session-wide events (the handle of each
// SessionReady, the warnings of what the session could not do).
#pragma once

#include "gui/app/context.h"
#include "gui/app/device_layer.h"
#include "gui/app/state.h"
#include "gui/app/update.h"
#include "gui/vocabulary/message.h"
#include "ui/subscription.h"

#include <memory>

namespace merovane::app {

// "Couldn't watch for device connections directly - checking periodically instead"
inline constexpr std::string_view hotplug_unavailable_toast =
    "Couldn't watch for device connections directly - checking periodically instead";

// Handles a copy of the held event; a holder without an event is a broken
// invariant and stops the program. Per-unit events go to the units'
// bookkeeping, whose action is carried out here.
[[nodiscard]] Task session_event(AppState& state, const AppContext& context,
                                 const Session& message);

// Starts the device session on `layer` when the source joins the set and
// turns each event into a Session message; stopping the source drops the
// session's stream, which ends the session.
[[nodiscard]] ui::Subscription<Message> device_session(const std::shared_ptr<DeviceLayer>& layer);

} // namespace merovane::app
