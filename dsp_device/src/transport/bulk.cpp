/*
 * Moves bytes over the bulk endpoints of an interface: an exact-length read, a complete write, and
 * a probe that throws away one leftover IN transfer. Each call opens its endpoint for itself, sets
 * one deadline and passes its transfers one at a time to submit_and_wait, which returns a
 * completion or cancels at the deadline. Failures become TransportError values, which the read and
 * the write return and the probe only logs.
 */
#include "base/async/time.h"
#include "base/log.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/transport.h"
#include "transfer_wait.h"

#include <algorithm>

namespace dsp_device::transport {
namespace {

// An endpoint that cannot be opened (missing, not bulk, busy, or the unit
// already gone) is an I/O error with the host's text.
TransportError endpoint_error(const usb::HostError& error) {
    return TransportError::io(IoErrorKind::EndpointUnavailable, error.text);
}

} // namespace

// All or nothing: the caller gets exactly `length` bytes or an error, and bytes received before an
// error are dropped. A length of 0 gives an empty buffer without a transfer, though opening the
// endpoint can still fail.
asio::awaitable<base::Result<base::Bytes, TransportError>>
bulk_read(InterfaceHandle interface, std::size_t length, base::Duration timeout) {
    auto opened = interface->open_bulk_endpoint(bulk_in_endpoint);
    if (!opened)
        co_return base::Err(endpoint_error(opened.error()));
    // Closing the endpoint at the end, whatever the outcome, cancels a
    // transfer still in flight and discards what it had received.
    const std::unique_ptr<usb::BulkEndpoint> endpoint = std::move(opened).value();
    // Requested in full even when fewer bytes are missing, because a request smaller than the
    // packet the unit sends ends in an overflow error.
    const std::size_t transfer_size = bulk_transfer_size(endpoint->max_packet_size());

    base::Bytes buffer(length, 0);
    // One deadline for the whole read: with a time-out of 1 s and a first transfer of 700 ms, the
    // rest has 300 ms.
    const auto deadline = co_await base::now() + timeout;
    const detail::Submit submit = [&](usb::TransferCompletion done) {
        return endpoint->submit_in(transfer_size, std::move(done));
    };
    std::size_t filled = 0;
    while (filled < length) {
        auto outcome = co_await detail::submit_and_wait(submit, deadline);
        if (outcome.deadline_passed)
            co_return base::Err(TransportError::timed_out());
        auto& result = outcome.result;
        if (result.status != usb::TransferStatus::Completed)
            co_return base::Err(transport_error_from(result));
        // A zero-length packet completes without data. Without this exit a unit that kept sending
        // them would hold the loop until the deadline.
        if (result.data.empty())
            co_return base::Err(TransportError::io(IoErrorKind::UnexpectedEof, "early eof"));
        // For a length of 1000 and two transfers of 512 bytes, the first gives 512 and the second
        // 488; its last 24 bytes are dropped.
        const std::size_t take = std::min(result.data.size(), length - filled);
        std::copy_n(result.data.begin(), take, buffer.begin() + static_cast<long>(filled));
        filled += take;
    }
    co_return buffer;
}

// Reads `data` between suspensions, so the caller must keep the bytes alive until the coroutine
// ends. After an error the unit may already have taken a part. Empty data succeeds without a
// transfer.
asio::awaitable<base::Result<void, TransportError>>
bulk_write(InterfaceHandle interface, base::ByteSpan data, base::Duration timeout) {
    auto opened = interface->open_bulk_endpoint(bulk_out_endpoint);
    if (!opened)
        co_return base::Err(endpoint_error(opened.error()));
    const std::unique_ptr<usb::BulkEndpoint> endpoint = std::move(opened).value();
    // The writer's buffer is one transfer; pieces of at most 512 bytes fill
    // it, and a full buffer (or the last, partly filled one) is submitted.
    const std::size_t transfer_size = bulk_transfer_size(endpoint->max_packet_size());

    const auto deadline = co_await base::now() + timeout;
    std::size_t sent = 0;
    while (sent < data.size()) {
        const std::size_t count = std::min(transfer_size, data.size() - sent);
        base::Bytes chunk(data.begin() + static_cast<long>(sent),
                          data.begin() + static_cast<long>(sent + count));
        // Moves the chunk away, so it may be called only once; each round builds a new chunk and a
        // new submit.
        const detail::Submit submit = [&](usb::TransferCompletion done) {
            return endpoint->submit_out(std::move(chunk), std::move(done));
        };
        auto outcome = co_await detail::submit_and_wait(submit, deadline);
        if (outcome.deadline_passed)
            co_return base::Err(TransportError::timed_out());
        const auto& result = outcome.result;
        if (result.status != usb::TransferStatus::Completed)
            co_return base::Err(transport_error_from(result));
        // Zero accepted bytes would leave `sent` unchanged and offer the same chunk again until
        // the deadline.
        if (result.actual == 0)
            co_return base::Err(
                TransportError::io(IoErrorKind::WriteZero, "the unit accepted no bytes"));
        // A unit that takes part of a transfer gets the rest in the next one.
        sent += std::min(result.actual, count);
    }
    co_return detail::success();
}

asio::awaitable<void> drain_stale_bulk_in(InterfaceHandle interface,
                                          dsp_protocol::SerialNumber serial) {
    constexpr std::string_view target = "dsp_device::device";
    const std::string serial_text = dsp_protocol::format_serial_number(serial);
    auto opened = interface->open_bulk_endpoint(bulk_in_endpoint);
    if (!opened) {
        base::debug(target, "Could not check for a stale bulk IN packet",
                    base::field("serial", serial_text),
                    base::field("error", endpoint_error(opened.error()).to_string()));
        co_return;
    }
    const std::unique_ptr<usb::BulkEndpoint> endpoint = std::move(opened).value();
    const auto deadline = co_await base::now() + stale_probe_timeout;
    const detail::Submit submit = [&](usb::TransferCompletion done) {
        return endpoint->submit_in(bulk_transfer_bytes, std::move(done));
    };
    const auto outcome = co_await detail::submit_and_wait(submit, deadline);
    const auto& result = outcome.result;
    // The status decides here, not deadline_passed: a packet that arrives just before the cancel
    // takes effect still shows as Completed and has been consumed, while a quiet endpoint shows as
    // Cancelled.
    switch (result.status) {
    case usb::TransferStatus::Completed:
        base::warn(target, "Discarded a stale bulk IN packet an earlier host left armed",
                   base::field("serial", serial_text), base::field("bytes", result.actual));
        break;
    case usb::TransferStatus::Cancelled:
        base::debug(target, "No stale bulk IN packet was waiting",
                    base::field("serial", serial_text));
        break;
    default:
        base::debug(target, "Could not check for a stale bulk IN packet",
                    base::field("serial", serial_text),
                    base::field("error", transport_error_from(result).to_string()));
        break;
    }
}

} // namespace dsp_device::transport
