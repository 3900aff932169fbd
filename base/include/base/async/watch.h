// Latest-value channel: senders replace one shared value, receivers wait for
// it to change and always read the newest (intermediate values may be
// skipped, never required).
//
// The value is kept with a version; a receiver remembers the version it last
// saw. Sending with no receiver still stores the value, so receivers that
// subscribe later start from it. When the last sender is dropped the channel
// is closed and every waiting receiver resumes.
//
// Thread-safety: both ends may be used from any thread and copied (copies
// count as separate senders or receivers); awaited calls run on a base::Runtime.
// T must be copyable: receivers get copies.
#pragma once

#include "base/async/detail/channel_end.h"
#include "base/async/detail/wake.h"
#include "base/panic.h"

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace base::watch {

namespace detail {

using base::detail::SlotPtr;
using base::detail::WaitList;
using base::detail::wake_all;

template <class T>
class Shared {
public:
    explicit Shared(T initial) : value_(std::move(initial)) {}

    // Runs `modify` on the value under the lock; publishes when it returns true.
    template <class F>
    bool modify(F&& modify) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            if (!modify(value_))
                return false;
            ++version_;
            woken = changed_waiters_.take();
        }
        wake_all(woken);
        return true;
    }
    // The value if its version is newer than `seen` (which is updated).
    std::optional<T> take_newer(std::uint64_t& seen) {
        std::lock_guard lock(mutex_);
        if (version_ == seen)
            return std::nullopt;
        seen = version_;
        return value_;
    }
    T get(std::uint64_t* seen) {
        std::lock_guard lock(mutex_);
        if (seen)
            *seen = version_;
        return value_;
    }
    std::uint64_t version() {
        std::lock_guard lock(mutex_);
        return version_;
    }
    bool closed() {
        std::lock_guard lock(mutex_);
        return senders_ == 0;
    }
    void arm_changed(const SlotPtr& slot, std::uint64_t seen) {
        std::unique_lock lock(mutex_);
        changed_waiters_.add_unless_ready(lock, version_ != seen || senders_ == 0, slot);
    }
    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }
    void drop_sender() {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            if (--senders_ == 0)
                woken = changed_waiters_.take();
        }
        wake_all(woken);
    }
    void add_receiver() {
        std::lock_guard lock(mutex_);
        ++receivers_;
    }
    void drop_receiver() {
        std::lock_guard lock(mutex_);
        --receivers_;
    }
    std::size_t receivers() {
        std::lock_guard lock(mutex_);
        return receivers_;
    }

private:
    std::mutex mutex_;
    T value_;
    std::uint64_t version_ = 0;
    std::size_t senders_ = 1;
    std::size_t receivers_ = 0;
    WaitList changed_waiters_;
};

} // namespace detail

// A receiving end. Starts having seen the value current when it was made.
// Copies are receivers of their own, starting from what the original has
// seen; a moved-from receiver is empty (it no longer counts as a receiver).
template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared)
        : end_(End::joining(std::move(shared))), seen_(checked().version()) {}

    // The current value, marking it seen.
    [[nodiscard]] T get() { return checked().get(&seen_); }
    // The current value, leaving what was seen unchanged.
    [[nodiscard]] T peek() const { return checked().get(nullptr); }
    [[nodiscard]] bool has_changed() const { return checked().version() != seen_; }
    [[nodiscard]] bool is_closed() const { return checked().closed(); }

    // Waits for a value newer than the last seen one and returns it (marking
    // it seen); nullopt once every sender is gone and nothing new is left.
    // Cancel-safe.
    asio::awaitable<std::optional<T>> changed() {
        auto shared = end_.checked_shared(misuse);
        for (;;) {
            if (auto v = shared->take_newer(seen_))
                co_return v;
            if (shared->closed())
                co_return std::nullopt;
            co_await base::detail::wait_for_wake(
                [s = shared.get(), seen = seen_](detail::SlotPtr slot) {
                    s->arm_changed(slot, seen);
                });
        }
    }

    // For select (see select.h).
    [[nodiscard]] detail::Shared<T>& shared_state() const { return checked(); }
    [[nodiscard]] std::uint64_t& seen_version() { return seen_; }

private:
    using End = base::detail::ChannelEnd<detail::Shared<T>, base::detail::CountedReceiver>;
    static constexpr std::string_view misuse = "watch::Receiver used after move";
    detail::Shared<T>& checked() const { return end_.checked(misuse); }
    End end_;
    std::uint64_t seen_;
};

// A sending end. Copies share the channel; the last one dropped closes it.
template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : end_(std::move(shared)) {}

    // Replaces the value and wakes the receivers, even when it is equal.
    void send(T value) {
        checked().modify([&](T& current) {
            current = std::move(value);
            return true;
        });
    }
    // Replaces the value only when it differs; returns whether it did.
    // Never blocks beyond the channel's lock, never fails.
    bool publish(const T& value) {
        return checked().modify([&](T& current) {
            if (current == value)
                return false;
            current = value;
            return true;
        });
    }
    // Runs `modify(T&)` under the channel's lock and wakes the receivers only
    // when it returns true. `modify` must not touch this channel.
    template <class F>
    bool send_if_modified(F&& modify) {
        return checked().modify(std::forward<F>(modify));
    }

    [[nodiscard]] T get() const { return checked().get(nullptr); }
    [[nodiscard]] Receiver<T> subscribe() const { return Receiver<T>(end_.shared()); }
    [[nodiscard]] std::size_t receiver_count() const { return checked().receivers(); }

private:
    static constexpr std::string_view misuse = "watch::Sender used after move";
    detail::Shared<T>& checked() const { return end_.checked(misuse); }
    base::detail::ChannelEnd<detail::Shared<T>, base::detail::CountedSender> end_;
};

template <class T>
using Channel = base::detail::ChannelEnds<Sender<T>, Receiver<T>>;

template <class T>
[[nodiscard]] Channel<T> channel(T initial) {
    auto shared = std::make_shared<detail::Shared<T>>(std::move(initial));
    return Channel<T>{Sender<T>(shared), Receiver<T>(shared)};
}

} // namespace base::watch
