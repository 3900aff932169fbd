// What a production session runs on: the libusb host access and the real
// device task.
#pragma once

#include "base/result.h"
#include "dsp_device/session/session_stream.h"
#include "dsp_device/usb/host_error.h"

namespace dsp_device::session {

// Fails when the USB host access cannot start (no libusb context).
[[nodiscard]] base::Result<SessionDeps, usb::HostError> default_session_deps();

} // namespace dsp_device::session
