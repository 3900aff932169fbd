// AppAction: what the device handlers hand back for the application to
// carry out (windows, dialogs, toasts, settings, a unit's command), with the task
// whose messages come back addressed to the unit.
#pragma once

#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/session/command.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/config/chart_settings.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/message.h"
#include "gui/vocabulary/unit_command.h"
#include "ui/task.h"

#include <cstdint>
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
// What a unit reports at open of its own restarts and of the control
// transfers it abandoned: two independent facts, each logged on its own.
struct SelfResetSummary {
    std::uint32_t abandoned = 0;
    std::uint32_t uptime_ms = 0;
    std::uint8_t count = 0;
    // Absent when no restart was recorded.
    std::optional<dsp_device::capability::SelfResetKind> reason;
    // The reason's byte, named for an unrecognised kind.
    std::uint8_t raw_reason = 0;
    friend bool operator==(const SelfResetSummary&, const SelfResetSummary&) = default;
};

// The summary of the record read at open (all zero, no reason, without one).
[[nodiscard]] SelfResetSummary
self_reset_summary(const std::optional<dsp_device::capability::SelfResetRecord>& record);

struct UnitConnected {
    SelfResetSummary self_reset;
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
                 app_action::SaveChartOptions, UnitCommand, app_action::UnitConnected,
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
