/*
 * Decodes the mode reply strictly: short replies and unknown values are errors, while bytes past
 * the second are ignored.
 */
#include "dsp_device/device/mode.h"

#include <fmt/format.h>

namespace dsp_device::device {

base::Result<ModeReply, std::string> decode_mode_reply(base::ByteSpan reply) {
    if (reply.size() < 2)
        return base::Err(fmt::format("UsbGetMode expects at least 2 bytes, got {}", reply.size()));
    if (reply[0] > 2)
        return base::Err(fmt::format("unrecognised operating mode byte {}", reply[0]));
    if (reply[1] > 1)
        return base::Err(fmt::format("unrecognised requires_restart byte {}", reply[1]));
    // A reply of 02 01 gives mode 2 with a restart required.
    return ModeReply{reply[0], reply[1] == 1};
}

} // namespace dsp_device::device
