// perform_app_action, which carries out what the device handlers hand back
// against AppState, and the secondary windows' opening sizes.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/config/config.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/app_action.h"
#include "gui/vocabulary/message.h"
#include "ui/task.h"
#include "ui/window.h"

#include <optional>

namespace dsp_device::session {
struct SessionEvent;
}

namespace merovane::app {

// The minimum sizes of the secondary windows, also the least size they
// open with.
inline constexpr ui::ScreenSize filter_editor_min_size{1024, 768};
inline constexpr ui::ScreenSize telemetry_min_size{800, 500};

// How a secondary window opens: its saved position (coordinates at least
// 0), its saved size (at least its minimum) and its minimum size.
[[nodiscard]] ui::WindowSettings filter_editor_window_settings(const config::Config& config);
[[nodiscard]] ui::WindowSettings telemetry_window_settings(const config::Config& config);

// Carries the action out; a returned task replaces the handler's own, but
// for a UnitCommand, whose sending goes beside it.
[[nodiscard]] std::optional<Task> perform_app_action(AppState& state, const AppContext& context,
                                                     AppAction action);

// A session event the application makes itself, delivered as a later
// message of its own so that it never depends on room in the event channel.
[[nodiscard]] Task deliver_session_event(dsp_device::session::SessionEvent event);

// The unit is ready to be announced: it has no normal-mode state, or its
// state may be announced without its profiles, or no slot is still read.
[[nodiscard]] bool unit_is_ready(const AppState& state, const devices::DeviceIdentity& identity);

// The connect notices of a unit that has become ready: "Kestavo-8
// connected" and the selection of the unit when none is selected. Given
// once per connection.
void on_unit_ready(AppState& state, const AppContext& context,
                   const devices::DeviceIdentity& identity);

// After a unit left the list: the telemetry cache is cleared and the first
// unit of the selector's order selected; with no unit left, an open
// filter-editor window is closed (the returned task).
[[nodiscard]] Task selection_fallback(AppState& state);

} // namespace merovane::app
