// What a device task owns for its whole life and hands to the command
// executor. Touched only by that task; nothing here is locked.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/device/device.h"
#include "dsp_device/session/pending_settings.h"
#include "dsp_device/session/read_plan.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/types/serial_number.h"

namespace dsp_device::session {

struct TaskContext {
    device::Device unit; // its capabilities are unit.capabilities
    dsp_protocol::SerialNumber serial_number;
    base::mpsc::Sender<SessionEvent> events;
    PendingSettings pending{};
    bool polling_enabled = true; // switched by SetTelemetryPolling
    ReadPlan read_plan{};
};

} // namespace dsp_device::session
