// The USB host access on libusb 1.0: asynchronous transfers completed on a
// dedicated USB event thread, hotplug notices, listing and opening devices.
#pragma once

#include "base/result.h"
#include "dsp_device/usb/usb_host.h"

#include <memory>

namespace dsp_device::usb {

// Initialises libusb and starts its event thread. Fails with the library's
// own error (for example where the machine offers no USB device access) and
// never crashes for that. Transfer completions and hotplug notices run on the
// host's own threads; the host and everything opened through it may be used
// from any thread. The event thread stops once the host and every interface
// and transfer made through it are gone. Letting go of the host waits until
// the completions the event thread is running have returned, so that the
// runtime whose tasks they woke may end after it.
[[nodiscard]] base::Result<std::shared_ptr<UsbHost>, HostError> make_libusb_host();

} // namespace dsp_device::usb
