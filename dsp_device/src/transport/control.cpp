/*
 * Runs single control requests, one kind that reads from the unit and one that writes to it. Both
 * fill a setup packet, turn the time-out into a deadline and leave waiting and cancelling to
 * submit_and_wait. The passed deadline is tested before the completion's status, so a transfer
 * that finishes while it is being cancelled still counts as timed out.
 */
#include "base/async/time.h"
#include "base/panic.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/transport.h"
#include "transfer_wait.h"

#include <limits>

namespace dsp_device::transport {
namespace {

// A control transfer is cancelled by its own time-out, so a cancelled
// completion maps to TimedOut like every other cancellation.
base::Result<base::Bytes, TransportError> mapped(usb::TransferResult result) {
    if (result.status != usb::TransferStatus::Completed)
        return base::Err(transport_error_from(result));
    return std::move(result.data);
}

} // namespace

// `length` is an upper bound: a unit that answers with fewer bytes gives a shorter result, not an
// error.
asio::awaitable<base::Result<base::Bytes, TransportError>>
control_in(InterfaceHandle interface, std::uint8_t request, std::uint16_t value,
           std::uint16_t length, base::Duration timeout) {
    const usb::ControlSetup setup{request_type_in, request, value, request_index, length};
    const auto deadline = co_await base::now() + timeout;
    const detail::Submit submit = [&](usb::TransferCompletion done) {
        return interface->submit_control(setup, {}, std::move(done));
    };
    auto outcome = co_await detail::submit_and_wait(submit, deadline);
    if (outcome.deadline_passed)
        co_return base::Err(TransportError::timed_out());
    co_return mapped(std::move(outcome.result));
}

asio::awaitable<base::Result<void, TransportError>>
control_out(InterfaceHandle interface, std::uint8_t request, std::uint16_t value,
            base::ByteSpan data, base::Duration timeout) {
    // The setup packet has 16 bits for the length. 65535 bytes pass, but 65536 would be cast to 0
    // below and announce no data at all.
    if (data.size() > std::numeric_limits<std::uint16_t>::max())
        base::panic("length must fit in u16");
    const usb::ControlSetup setup{request_type_out, request, value, request_index,
                                  static_cast<std::uint16_t>(data.size())};
    const base::Bytes stage(data.begin(), data.end());
    const auto deadline = co_await base::now() + timeout;
    const detail::Submit submit = [&](usb::TransferCompletion done) {
        return interface->submit_control(setup, stage, std::move(done));
    };
    auto outcome = co_await detail::submit_and_wait(submit, deadline);
    if (outcome.deadline_passed)
        co_return base::Err(TransportError::timed_out());
    if (outcome.result.status != usb::TransferStatus::Completed)
        co_return base::Err(transport_error_from(outcome.result));
    co_return detail::success();
}

} // namespace dsp_device::transport
