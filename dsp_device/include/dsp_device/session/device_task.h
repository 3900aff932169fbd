// The device task: serves one opened unit. It settles an upgrade found in
// progress, loads the unit, then waits in a fixed order on its commands, a
// due background profile read, the retry deadline of a stalled read, the
// telemetry tick and the loss of the event receiver.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/device/device.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/session_event.h"

#include <asio/awaitable.hpp>

namespace dsp_device::session {

// Runs until the command channel has closed and its queued commands have
// run, or until the session's event receiver is gone.
[[nodiscard]] asio::awaitable<void> run_device_task(device::Device device,
                                                    base::mpsc::Sender<SessionEvent> events,
                                                    base::mpsc::Receiver<CommandEnvelope> commands);

} // namespace dsp_device::session
