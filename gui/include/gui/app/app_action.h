// AppAction: what the device handlers hand back for the application to
// carry out (windows, dialogs, toasts, settings, commands), and
// perform_app_action, which carries it out against AppState.
#pragma once

#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/session/command.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/app/context.h"
#include "gui/app/menu_action.h"
#include "gui/app/message.h"
#include "gui/app/state.h"
#include "gui/config/chart_settings.h"
#include "gui/devices/device_identity.h"
#include "ui/task.h"

#include <optional>
#include <string>
#include <variant>

namespace dsp_device::session {
struct SessionEvent;
}

namespace merovane::app {

using Task = ui::Task<Message>;

namespace app_action {
struct Menu {
    MenuAction action;
};
struct CopySupportAddress {};
struct Notify {
    std::string text;
};
struct ShowFilterEditor {};
struct ShowTelemetry {};
struct SaveChartOptions {
    config::ChartSettings options;
};
struct SendCommand {
    dsp_device::session::Command command;
    dsp_protocol::SerialNumber serial;
};
struct UnitConnected {
    // The unit's record of restarting itself; none when none was recorded.
    std::optional<dsp_device::capability::SelfResetRecord> self_reset;
    dsp_protocol::FwVersion firmware;
    devices::DeviceIdentity identity;
};
struct UnitDisconnected {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    // What the user must know of a command the unit left unfinished.
    std::optional<std::string> interrupted;
};
struct UnitRestartingForUpgrade {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::SerialNumber serial;
};
struct UnitLoadFailed {
    dsp_device::device::DeviceError error;
    dsp_protocol::SerialNumber serial;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
};
struct ProfileReadsRefused {
    std::string text;
};
struct UpdateInProgressAtAttach {
    dsp_protocol::SerialNumber serial;
};
struct UpgradeNoticeResolved {
    dsp_protocol::SerialNumber serial;
};
} // namespace app_action

using AppAction =
    std::variant<app_action::Menu, app_action::CopySupportAddress, app_action::Notify,
                 app_action::ShowFilterEditor, app_action::ShowTelemetry,
                 app_action::SaveChartOptions, app_action::SendCommand, app_action::UnitConnected,
                 app_action::UnitDisconnected, app_action::UnitRestartingForUpgrade,
                 app_action::UnitLoadFailed, app_action::ProfileReadsRefused,
                 app_action::UpdateInProgressAtAttach, app_action::UpgradeNoticeResolved>;

// What a device handler returns: an optional action and the task whose
// messages come back addressed to the unit.
struct HandlerResult {
    std::optional<AppAction> action;
    Task task;
};

// The minimum sizes of the secondary windows, also the least size they
// open with.
inline constexpr ui::Size filter_editor_min_size{1024, 768};
inline constexpr ui::Size telemetry_min_size{800, 500};

// How a secondary window opens: its saved position (coordinates at least
// 0), its saved size (at least its minimum) and its minimum size.
[[nodiscard]] ui::WindowSettings filter_editor_window_settings(const config::Config& config);
[[nodiscard]] ui::WindowSettings telemetry_window_settings(const config::Config& config);

// Carries the action out; a returned task replaces the handler's own.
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
