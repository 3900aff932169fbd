#include "base/async/notify.h"

namespace base {

void Notify::notify_one() {
    std::vector<detail::SlotPtr> woken;
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
        // Every waiter is woken and they race for the one permit: a waiter
        // woken alone could be taken by another branch of its select and
        // leave the permit unclaimed while others sleep.
        woken = waiters_.take();
    }
    detail::wake_all(woken);
}

void Notify::notify_waiters() {
    std::vector<detail::SlotPtr> woken;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        woken = waiters_.take();
    }
    detail::wake_all(woken);
}

bool Notify::try_take(std::uint64_t since) {
    std::lock_guard lock(mutex_);
    if (generation_ != since)
        return true;
    if (!permit_)
        return false;
    permit_ = false;
    return true;
}

std::uint64_t Notify::generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

void Notify::arm(const detail::SlotPtr& slot, std::uint64_t since) {
    std::unique_lock lock(mutex_);
    if (permit_ || generation_ != since) {
        lock.unlock();
        slot->wake();
        return;
    }
    waiters_.add(slot);
}

asio::awaitable<void> Notify::notified() {
    const std::uint64_t since = generation();
    while (!try_take(since))
        co_await detail::wait_for_wake([this, since](detail::SlotPtr slot) { arm(slot, since); });
}

} // namespace base
