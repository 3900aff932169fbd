/*
 * Builds transfer results holding either a bare status or received bytes with their count.
 */
#include "dsp_device/emulator/transfer_results.h"

namespace dsp_device::emulator {

usb::TransferResult status_only(usb::TransferStatus status) {
    usb::TransferResult r;
    r.status = status;
    return r;
}

usb::TransferResult received(base::Bytes data) {
    usb::TransferResult r;
    // Counted before the move empties data.
    r.actual = data.size();
    r.data = std::move(data);
    return r;
}

} // namespace dsp_device::emulator
