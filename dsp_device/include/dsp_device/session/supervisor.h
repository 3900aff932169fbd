// The supervisor: turns hotplug notices into background opens, retries
// failed opens with back-off, starts a device task for every opened unit and
// publishes its command channel, tears units down when they leave, and
// reports all of this as session events.
#pragma once

#include "base/async/mpsc.h"
#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/open_error.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_router.h"
#include "dsp_device/session/hotplug.h"
#include "dsp_device/session/registry.h"
#include "dsp_device/session/session_event.h"
#include "dsp_device/usb/usb_host.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <functional>
#include <memory>

namespace dsp_device::session {

// Starts the body of one opened unit's device task: it gets the unit, a
// sender of the event channel and the receiving end of the unit's command
// channel, and ends when that channel has closed or the event receiver is
// gone. Injected so that the session runs with the production device task or
// with a stand-in.
using DeviceTaskStarter = std::function<asio::awaitable<void>(
    device::Device, base::mpsc::Sender<SessionEvent>, base::mpsc::Receiver<CommandEnvelope>)>;

// What an open task sends back.
struct OpenOutcome {
    base::Result<device::Device, device::OpenError> result;
    std::uint64_t generation = 0;
    DeviceKey key;
};

// The supervisor's inputs, handed over by the session stream.
struct SupervisorInputs {
    RetryPolicy retry;
    base::mpsc::Sender<SessionEvent> events;
    base::mpsc::Receiver<dsp_protocol::SerialNumber> retry_requests;
    base::mpsc::Receiver<HotplugEvent> hotplug;
    std::shared_ptr<CommandRouter<CommandEnvelope>> command_senders;
};

// The supervisor task. Waits on the loss of the event receiver, the earliest
// retry deadline, hotplug notices, retry requests and open outcomes, from a
// random first input on every turn so that none has priority, and handles
// one input completely (including its awaited event send) before the next.
// Opens run as tasks of their own through `host` (the blocking open on the
// pool), at most one per unit; a unit that leaves aborts its open. Returns
// when the event receiver is gone; running opens then finish on their own and
// their units are dropped. Closed hotplug or retry-request channels are
// skipped. Never fails.
[[nodiscard]] asio::awaitable<void> supervisor_loop(SupervisorInputs inputs,
                                                    std::shared_ptr<usb::UsbHost> host,
                                                    DeviceTaskStarter start_device_task);

} // namespace dsp_device::session
