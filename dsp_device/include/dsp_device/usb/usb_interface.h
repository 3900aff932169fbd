// The seam under the transport: one claimed interface of an opened device,
// its vendor control transfers and its bulk endpoints.
#pragma once

#include "base/result.h"
#include "dsp_device/usb/host_error.h"
#include "dsp_device/usb/speed.h"
#include "dsp_device/usb/transfer.h"

#include <memory>
#include <optional>

namespace dsp_device::usb {

// One opened bulk endpoint. Only one opener may hold an endpoint at a time;
// destroying it cancels whatever it still has in flight (the completions still
// run) and frees the endpoint for the next opener. Never blocks.
class BulkEndpoint {
public:
    virtual ~BulkEndpoint() = default;
    [[nodiscard]] virtual std::uint8_t address() const = 0;
    [[nodiscard]] virtual std::uint16_t max_packet_size() const = 0;
    // IN endpoints only: one transfer reading at most `length` bytes.
    virtual std::shared_ptr<Transfer> submit_in(std::size_t length, TransferCompletion done) = 0;
    // OUT endpoints only: one transfer carrying `data`, sent as it is (the
    // host adds no zero-length packet).
    virtual std::shared_ptr<Transfer> submit_out(base::Bytes data, TransferCompletion done) = 0;
};

// A claimed interface of an opened device. The interface is released and the
// device closed when the last holder drops it. Submissions are thread-safe
// and never block; an immediate failure (the device has gone) is reported
// through the completion like any other.
class UsbInterface {
public:
    virtual ~UsbInterface() = default;
    [[nodiscard]] virtual std::uint8_t number() const = 0;
    // The link speed, when the host reports it.
    [[nodiscard]] virtual std::optional<UsbSpeed> speed() const = 0;
    // A control transfer with no time-out of its own: the caller cancels it.
    // `out_data` is the data stage of an OUT transfer (empty for IN).
    virtual std::shared_ptr<Transfer>
    submit_control(const ControlSetup& setup, base::Bytes out_data, TransferCompletion done) = 0;
    // Opens a bulk endpoint of this interface by address. Fails with `NotFound`
    // for an endpoint that does not exist or is not of bulk type, `Busy` when
    // it is already open, `NoDevice` when the device has gone.
    virtual base::Result<std::unique_ptr<BulkEndpoint>, HostError>
    open_bulk_endpoint(std::uint8_t address) = 0;
};

} // namespace dsp_device::usb
