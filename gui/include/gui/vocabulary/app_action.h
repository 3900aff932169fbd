// AppAction: what the device handlers hand back for the application to
// carry out (windows, dialogs, toasts, settings, commands), with the task
// whose messages come back addressed to the unit.
#pragma once

#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/session/command.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/config/chart_settings.h"
#include "gui/devices/device_identity.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/message.h"
#include "ui/task.h"

#include <optional>
#include <string>
#include <variant>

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

} // namespace merovane::app
