// One submitted USB transfer: how it completes and how it is cancelled.
#pragma once

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dsp_device::usb {

// How a transfer ended, as the host layer reports it.
enum class TransferStatus : std::uint8_t {
    Completed, // success, with a byte count (zero included)
    Cancelled, // cancelled by `Transfer::cancel` or by the end of its endpoint
    Stalled,   // the device answered with a STALL handshake
    NoDevice,  // the device has gone
    Error,     // any other failure; `error_text` describes it
};

struct TransferResult {
    TransferStatus status = TransferStatus::Completed;
    // IN transfers: the bytes received (never more than asked for). OUT: empty.
    base::Bytes data;
    // Bytes moved: the received length for IN, the accepted length for OUT.
    std::size_t actual = 0;
    // The host layer's description of an `Error`.
    std::string error_text;
};

// Called exactly once per submitted transfer. It may run synchronously inside
// the submit or `cancel` call, or later on the host's completion thread; it
// must not block.
using TransferCompletion = std::function<void(TransferResult)>;

// A transfer in flight. The host keeps the transfer and its buffer alive until
// the completion has run, whether or not anyone still holds this handle.
class Transfer {
public:
    virtual ~Transfer() = default;
    // Asks the host to cancel; the completion still comes (as `Cancelled`, or
    // with its real outcome if it had already finished). Idempotent.
    virtual void cancel() = 0;
};

// The 8-byte setup packet of a control transfer.
struct ControlSetup {
    std::uint8_t request_type = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;

    // The packet as it goes on the wire, multi-byte fields little-endian.
    [[nodiscard]] std::array<std::uint8_t, 8> bytes() const {
        return {request_type,
                request,
                static_cast<std::uint8_t>(value & 0xFF),
                static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(index & 0xFF),
                static_cast<std::uint8_t>(index >> 8),
                static_cast<std::uint8_t>(length & 0xFF),
                static_cast<std::uint8_t>(length >> 8)};
    }
    [[nodiscard]] bool is_in() const { return (request_type & 0x80) != 0; }
    friend bool operator==(const ControlSetup&, const ControlSetup&) = default;
};

} // namespace dsp_device::usb
