#include "dsp_device/session/default_session.h"

#include "dsp_device/session/device_task.h"
#include "dsp_device/usb/libusb_host.h"

namespace dsp_device::session {

base::Result<SessionDeps, usb::HostError> default_session_deps() {
    auto host = usb::make_libusb_host();
    if (!host)
        return base::Err(std::move(host).error());
    // Not a coroutine itself: it returns the task's body, which owns its
    // arguments.
    DeviceTaskStarter device_task = [](device::Device unit, base::mpsc::Sender<SessionEvent> events,
                                       base::mpsc::Receiver<CommandEnvelope> commands) {
        return run_device_task(std::move(unit), std::move(events), std::move(commands));
    };
    return SessionDeps{std::move(host).value(), std::move(device_task)};
}

} // namespace dsp_device::session
