// The unit's operating mode as UsbGetMode (vendor request 0x01) reports it.
#pragma once

#include "base/bytes.h"
#include "base/result.h"

#include <cstdint>
#include <string>

namespace dsp_device::device {

struct ModeReply {
    std::uint8_t mode = 0; // the operating mode byte, 0 to 2
    bool requires_restart = false;
    friend bool operator==(ModeReply, ModeReply) = default;
};

// Decodes the reply; bytes after the second are ignored. Fails with "UsbGetMode
// expects at least 2 bytes, got {}", "unrecognised operating mode byte {}" or
// "unrecognised requires_restart byte {}", checked in that order.
[[nodiscard]] base::Result<ModeReply, std::string> decode_mode_reply(base::ByteSpan reply);

} // namespace dsp_device::device
