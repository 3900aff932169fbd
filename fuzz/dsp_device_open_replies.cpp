// Feeds arbitrary bytes to the decoders of the open's own replies: UsbGetMode
// and UsbGetSelfResetRecord. Neither may crash or read out of bounds.
#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/mode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const base::ByteSpan bytes(data, size);
    const auto mode = dsp_device::device::decode_mode_reply(bytes);
    if (mode && (mode->mode > 2 || size < 2))
        __builtin_trap();
    const auto record = dsp_device::capability::decode_self_reset_record(bytes);
    if (record && (size < 16 || record->raw_kind == 0))
        __builtin_trap();
    return 0;
}
