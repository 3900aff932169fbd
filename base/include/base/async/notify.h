// Notify: wakes tasks without carrying data, with one stored permit.
//
// notify_one stores a permit (at most one; repeated calls do not add up) and
// wakes the waiters; the first task to take the permit returns from
// notified(), so a notify_one with no task waiting is not lost: the next
// notified() returns at once. notify_waiters wakes every task waiting at that
// moment and stores no permit.
//
// Thread-safety: every call from any thread; notified() runs on a
// base::Runtime. Neither copyable nor movable: share it by reference or
// shared_ptr, and keep it alive while tasks wait on it.
#pragma once

#include "base/async/detail/wake.h"

#include <asio/awaitable.hpp>
#include <cstdint>
#include <mutex>

namespace base {

class Notify {
public:
    Notify() = default;
    Notify(const Notify&) = delete;
    Notify& operator=(const Notify&) = delete;

    void notify_one();
    void notify_waiters();

    // Returns once the permit is taken or notify_waiters is called after the
    // call began. Cancel-safe: an abort takes no permit.
    asio::awaitable<void> notified();

    // For select: takes the permit, or reports a notify_waiters newer than
    // `since` (a value from generation()).
    [[nodiscard]] bool try_take(std::uint64_t since);
    [[nodiscard]] std::uint64_t generation();
    void arm(const detail::SlotPtr& slot, std::uint64_t since);

private:
    std::mutex mutex_;
    bool permit_ = false;
    std::uint64_t generation_ = 0;
    detail::WaitList waiters_;
};

} // namespace base
