// Waiting for one submitted transfer on the runtime, with a deadline, and
// cancelling it when the wait ends early.
#pragma once

#include "base/async/clock.h"
#include "base/async/mpsc.h"
#include "dsp_device/transport/transport_error.h"
#include "dsp_device/usb/transfer.h"

#include <asio/awaitable.hpp>
#include <functional>
#include <memory>

namespace dsp_device::transport::detail {

struct WaitOutcome {
    usb::TransferResult result;
    // The deadline passed first and the transfer was cancelled; `result` is
    // the completion that followed the cancel.
    bool deadline_passed = false;
};

using Submit = std::function<std::shared_ptr<usb::Transfer>(usb::TransferCompletion)>;

// Submits one transfer and waits for its completion or `deadline`. At the
// deadline it cancels the transfer and waits for the completion that the
// cancel brings. If the waiting task is aborted, the transfer is cancelled and
// its completion goes nowhere. The completion may arrive on any thread.
asio::awaitable<WaitOutcome> submit_and_wait(const Submit& submit, base::TimePoint deadline);

// A success made outside the coroutine: g++ 12 warns falsely about a fresh
// Result<void, E> temporary moved through co_return.
[[nodiscard]] base::Result<void, TransportError> success();

} // namespace dsp_device::transport::detail
