// The application's update: what every Message does to AppState, and the
// task it returns.
#pragma once

#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/message.h"
#include "ui/task.h"

#include <chrono>

namespace merovane::app {

using Task = ui::Task<Message>;

inline constexpr float zoom_step = 0.05F;
inline constexpr float zoom_min = config::min_scale_factor;
inline constexpr float zoom_max = config::max_scale_factor;
// Moves and resizes are saved once the windows have been still this long.
inline constexpr std::chrono::seconds geometry_quiet_period{3};
// How long a unit restarting into its upgrade is awaited before the dialog
// says it has not come back.
inline constexpr std::chrono::seconds reconnect_timeout{60};
// The wait before the display is asked again for an unknown monitor size.
inline constexpr std::chrono::milliseconds display_metrics_retry{250};

// A function of the state, the context's services and the message: the
// same message on equal states with the same context gives the same result.
[[nodiscard]] Task update(AppState& state, const AppContext& context, Message message);

// The application menu's entries and the welcome panel's pop-up.
[[nodiscard]] Task handle_menu_action(AppState& state, const AppContext& context,
                                      MenuAction action);

enum class ZoomDirection : std::uint8_t { In, Out };
// Steps the zoom by 0.05 within 0.1 to 3.0, logs it and saves the settings.
[[nodiscard]] Task change_zoom(AppState& state, ZoomDirection direction);

// The close request of a window: windows never close by themselves.
[[nodiscard]] Task request_close(AppState& state, const AppContext& context, ui::WindowId window);

// A background save of a copy of the settings, numbered now; no task when
// there is no settings path.
[[nodiscard]] Task save_config_task(AppState& state);

// Asks for the size, scale factor and monitor size of `window`; the answer
// arrives as DisplayMetrics.
[[nodiscard]] Task query_display_metrics(ui::WindowId window);

// The system report, answered as SystemInformation.
[[nodiscard]] Task query_system_information();

} // namespace merovane::app
