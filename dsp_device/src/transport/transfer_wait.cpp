#include "transfer_wait.h"

#include "base/async/time.h"

namespace dsp_device::transport::detail {
namespace {

// Cancels the transfer unless the wait saw its completion: so that an aborted
// wait leaves nothing in flight.
class CancelUnlessDone {
public:
    explicit CancelUnlessDone(std::shared_ptr<usb::Transfer> transfer)
        : transfer_(std::move(transfer)) {}
    ~CancelUnlessDone() {
        if (transfer_)
            transfer_->cancel();
    }
    CancelUnlessDone(const CancelUnlessDone&) = delete;
    CancelUnlessDone& operator=(const CancelUnlessDone&) = delete;
    void done() { transfer_.reset(); }
    usb::Transfer& transfer() { return *transfer_; }

private:
    std::shared_ptr<usb::Transfer> transfer_;
};

usb::TransferResult dropped_by_host() {
    usb::TransferResult r;
    r.status = usb::TransferStatus::Error;
    r.error_text = "the USB host dropped a transfer without completing it";
    return r;
}

} // namespace

asio::awaitable<WaitOutcome> submit_and_wait(const Submit& submit, base::TimePoint deadline) {
    // Declared before the guard: a cancel in the guard's destructor completes
    // into a channel that still exists.
    auto channel = base::mpsc::channel<usb::TransferResult>(1);
    auto sender = std::move(channel.sender);
    CancelUnlessDone guard(submit([sender](usb::TransferResult result) mutable {
        (void)sender.try_send(std::move(result));
    }));
    sender = {};
    auto& receiver = channel.receiver;

    // Hosts that complete inline have already delivered.
    if (auto ready = receiver.try_recv()) {
        guard.done();
        co_return WaitOutcome{std::move(ready).value(), false};
    }
    const auto now = co_await base::now();
    if (now < deadline) {
        auto waited = co_await base::timeout(deadline - now, receiver.recv());
        if (waited) {
            guard.done();
            co_return WaitOutcome{waited->has_value() ? std::move(**waited) : dropped_by_host(),
                                  false};
        }
    }
    guard.transfer().cancel();
    auto after_cancel = co_await receiver.recv();
    guard.done();
    co_return WaitOutcome{after_cancel ? std::move(*after_cancel) : dropped_by_host(), true};
}

base::Result<void, TransportError> success() {
    return {};
}

} // namespace dsp_device::transport::detail
