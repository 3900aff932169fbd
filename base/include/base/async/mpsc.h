// Bounded multi-producer, single-consumer channel.
//
// Unlike Asio's channels, nothing queued is lost when the senders go: the
// receiver takes every queued item and only then sees the end of the stream.
// When the receiver goes, queued items are destroyed, every send fails with
// Closed (handing the item back) and senders awaiting closed() resume.
//
// Thread-safety: every call may be made from any thread; awaited calls must
// run on a base::Runtime. try_send/try_recv never block or wait.
#pragma once

#include "base/async/detail/channel_end.h"
#include "base/async/detail/core.h"
#include "base/async/detail/wake.h"
#include "base/enum_text.h"
#include "base/panic.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace base::mpsc {

enum class SendFailure { Full, Closed };
inline constexpr std::array<EnumText<SendFailure>, 2> send_failure_texts = {{
    {SendFailure::Full, "channel is full"},
    {SendFailure::Closed, "receiver is gone"},
}};
static_assert(tabled_in_order(send_failure_texts, SendFailure::Closed));
[[nodiscard]] constexpr std::string_view to_string(SendFailure f) {
    return text_in(send_failure_texts, f);
}

// A refused send: why, and the item handed back.
template <class T>
struct SendError {
    SendFailure reason;
    T item;
};

enum class RecvFailure { Empty, Closed };
inline constexpr std::array<EnumText<RecvFailure>, 2> recv_failure_texts = {{
    {RecvFailure::Empty, "channel is empty"},
    {RecvFailure::Closed, "every sender is gone and the channel is drained"},
}};
static_assert(tabled_in_order(recv_failure_texts, RecvFailure::Closed));
[[nodiscard]] constexpr std::string_view to_string(RecvFailure f) {
    return text_in(recv_failure_texts, f);
}

namespace detail {

using base::detail::SlotPtr;
using base::detail::WaitList;
using base::detail::wake_all;

template <class T>
class Shared {
public:
    explicit Shared(std::size_t capacity) : capacity_(capacity) {}

    Result<void, SendError<T>> try_send(T&& item) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_alive_)
                return Err(SendError<T>{SendFailure::Closed, std::move(item)});
            if (queue_.size() >= capacity_)
                return Err(SendError<T>{SendFailure::Full, std::move(item)});
            queue_.push_back(std::move(item));
            woken = recv_waiters_.take();
        }
        wake_all(woken);
        return {};
    }

    Result<T, RecvFailure> try_recv() {
        std::vector<SlotPtr> woken;
        std::optional<T> item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return Err(senders_ == 0 ? RecvFailure::Closed : RecvFailure::Empty);
            item.emplace(std::move(queue_.front()));
            queue_.pop_front();
            woken = send_waiters_.take();
        }
        wake_all(woken);
        return std::move(*item);
    }

    void arm_recv(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        recv_waiters_.add_unless_ready(lock, !queue_.empty() || senders_ == 0, slot);
    }

    void arm_send(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        send_waiters_.add_unless_ready(lock, queue_.size() < capacity_ || !receiver_alive_, slot);
    }

    void arm_closed(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        closed_waiters_.add_unless_ready(lock, !receiver_alive_, slot);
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
                woken = recv_waiters_.take();
        }
        wake_all(woken);
    }

    void drop_receiver() {
        std::deque<T>
            dropped; // destroyed after unlocking: an item may own a sender of this channel
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            receiver_alive_ = false;
            dropped.swap(queue_);
            woken = send_waiters_.take();
            auto closed = closed_waiters_.take();
            woken.insert(woken.end(), closed.begin(), closed.end());
        }
        wake_all(woken);
    }

    bool receiver_alive() {
        std::lock_guard lock(mutex_);
        return receiver_alive_;
    }
    bool ended() {
        std::lock_guard lock(mutex_);
        return queue_.empty() && senders_ == 0;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    std::size_t capacity() const { return capacity_; }

private:
    std::mutex mutex_;
    const std::size_t capacity_;
    std::deque<T> queue_;
    std::size_t senders_ = 1;
    bool receiver_alive_ = true;
    WaitList recv_waiters_;
    WaitList send_waiters_;
    WaitList closed_waiters_;
};

} // namespace detail

// A sending end. Copies share the channel; the channel ends for the receiver
// when the last copy is dropped. A moved-from sender is empty and must not be used.
template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : end_(std::move(shared)) {}

    // Queues the item if there is room; never waits. Full or Closed hand the item back.
    Result<void, SendError<T>> try_send(T item) { return checked().try_send(std::move(item)); }

    // Waits for room, then queues the item; fails only with Closed (item handed
    // back). Aborting the awaiting task drops the item.
    asio::awaitable<Result<void, SendError<T>>> send(T item) {
        auto shared = end_.checked_shared(misuse);
        for (;;) {
            auto r = shared->try_send(std::move(item));
            if (r || r.error().reason == SendFailure::Closed)
                co_return r;
            item = std::move(r.error().item);
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_send(slot); });
        }
    }

    // Completes when the receiver is gone (at once if it already is).
    asio::awaitable<void> closed() {
        auto shared = end_.checked_shared(misuse);
        while (shared->receiver_alive())
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_closed(slot); });
    }

    [[nodiscard]] bool is_closed() const { return !checked().receiver_alive(); }
    [[nodiscard]] bool valid() const { return end_.valid(); }
    // Whether both senders feed the same channel.
    [[nodiscard]] bool same_channel(const Sender& other) const {
        return end_.shared() == other.end_.shared();
    }

    // For select: the receiver-gone source (see select.h).
    [[nodiscard]] detail::Shared<T>& shared_state() const { return checked(); }

private:
    static constexpr std::string_view misuse = "mpsc::Sender used after move";
    detail::Shared<T>& checked() const { return end_.checked(misuse); }
    base::detail::ChannelEnd<detail::Shared<T>, base::detail::CountedSender> end_;
};

// The receiving end. Move-only; dropping it closes the channel for every sender.
template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : end_(std::move(shared)) {}

    // The next item; Empty while senders remain, Closed once they are all gone
    // and the queue is drained. Never waits.
    Result<T, RecvFailure> try_recv() { return checked().try_recv(); }

    // The next item, waiting for one; nullopt is the end of the stream (every
    // sender gone, every queued item taken). Cancel-safe: an abort while
    // waiting takes nothing.
    asio::awaitable<std::optional<T>> recv() {
        auto shared = end_.checked_shared(misuse);
        for (;;) {
            auto r = shared->try_recv();
            if (r)
                co_return std::optional<T>(std::move(r).value());
            if (r.error() == RecvFailure::Closed)
                co_return std::nullopt;
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_recv(slot); });
        }
    }

    // Every sender gone and nothing left to take; once true, stays true.
    [[nodiscard]] bool is_ended() const { return checked().ended(); }
    [[nodiscard]] std::size_t size() const { return checked().size(); }
    [[nodiscard]] std::size_t capacity() const { return checked().capacity(); }
    [[nodiscard]] bool valid() const { return end_.valid(); }

    // For select: the receive source (see select.h).
    [[nodiscard]] detail::Shared<T>& shared_state() const { return checked(); }

private:
    static constexpr std::string_view misuse = "mpsc::Receiver used after move";
    detail::Shared<T>& checked() const { return end_.checked(misuse); }
    base::detail::ChannelEnd<detail::Shared<T>, base::detail::SoleReceiver> end_;
};

template <class T>
using Channel = base::detail::ChannelEnds<Sender<T>, Receiver<T>>;

// A channel holding at most `capacity` items (at least 1).
template <class T>
[[nodiscard]] Channel<T> channel(std::size_t capacity) {
    if (capacity == 0)
        panic("mpsc::channel needs a capacity of at least 1");
    auto shared = std::make_shared<detail::Shared<T>>(capacity);
    return Channel<T>{Sender<T>(shared), Receiver<T>(shared)};
}

} // namespace base::mpsc
