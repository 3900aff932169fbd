/*
 * Delays transfer completions and the leave notice by a configured latency, using detached tasks
 * on its executor. With no latency set, both go through directly.
 */
#include "base/async/task.h"
#include "base/async/time.h"
#include "dsp_device/emulator/bus.h"

namespace dsp_device::emulator {
namespace {

// Arguments are taken by value because the coroutine outlives the call that started it.
asio::awaitable<void> complete_after(base::Duration latency, usb::TransferCompletion done,
                                     usb::TransferResult result) {
    co_await base::sleep(latency);
    done(std::move(result));
}

asio::awaitable<void> run_after(base::Duration latency, std::function<void()> fn) {
    co_await base::sleep(latency);
    fn();
}

} // namespace

void LatencyCell::set(std::optional<TransferLatency> latency) {
    std::lock_guard lock(mutex_);
    latency_ = std::move(latency);
}

std::optional<TransferLatency> LatencyCell::get() const {
    std::lock_guard lock(mutex_);
    return latency_;
}

usb::TransferCompletion LatencyCell::delayed(usb::TransferCompletion done) const {
    // The latency is read when the completion is wrapped, so a later set() does not affect
    // transfers already wrapped.
    auto latency = get();
    if (!latency)
        return done;
    return [latency = std::move(*latency), done = std::move(done)](usb::TransferResult result) {
        base::spawn(latency.executor, complete_after(latency.per_transfer, done, std::move(result)))
            .detach();
    };
}

void LatencyCell::leave_later(std::function<void()> fn) const {
    auto latency = get();
    if (!latency) {
        fn();
        return;
    }
    base::spawn(latency->executor,
                run_after(latency->per_transfer + latency->leave_after, std::move(fn)))
        .detach();
}

void Bus::set_transfer_latency(std::optional<TransferLatency> latency) {
    latency_->set(std::move(latency));
}

} // namespace dsp_device::emulator
