/*
 * Turns transport errors into text and unsuccessful USB completions into transport errors.
 */
#include "dsp_device/transport/transport_error.h"

#include "base/panic.h"

namespace dsp_device::transport {

std::string TransportError::to_string() const {
    std::string text(transport::to_string(kind_));
    // Only an I/O error adds its own text after the name of its kind.
    if (kind_ == Kind::Io)
        text += ": " + io_.text;
    return text;
}

// Callers must rule out Completed first, since it ends in the panic below. Cancelled becomes a
// time-out.
TransportError transport_error_from(const usb::TransferResult& result) {
    switch (result.status) {
    case usb::TransferStatus::Cancelled:
        return TransportError::timed_out();
    case usb::TransferStatus::Stalled:
        return TransportError::stalled();
    case usb::TransferStatus::NoDevice:
        return TransportError::disconnected();
    case usb::TransferStatus::Error:
        return TransportError::io(IoErrorKind::Other, result.error_text);
    case usb::TransferStatus::Completed:
        break;
    }
    base::panic("a completed transfer carries no transport error");
}

} // namespace dsp_device::transport
