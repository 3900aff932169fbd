// One-shot channel: carries one value from one sender to one receiver, or
// tells the receiver that the sender was dropped without sending.
//
// Thread-safety: either end may be used from any thread; awaited calls must
// run on a base::Runtime. Both ends are move-only.
#pragma once

#include "base/async/detail/channel_end.h"
#include "base/async/detail/wake.h"
#include "base/enum_text.h"
#include "base/panic.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace base::oneshot {

enum class RecvFailure { Empty, SenderDropped };
inline constexpr std::array<EnumText<RecvFailure>, 2> recv_failure_texts = {{
    {RecvFailure::Empty, "no value yet"},
    {RecvFailure::SenderDropped, "the sender was dropped without sending"},
}};
static_assert(tabled_in_order(recv_failure_texts, RecvFailure::SenderDropped));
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
    Result<void, T> send(T&& value) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_alive_)
                return Err(std::move(value));
            value_.emplace(std::move(value));
            sender_done_ = true;
            woken = recv_waiters_.take();
        }
        wake_all(woken);
        return {};
    }
    void drop_sender() {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            sender_done_ = true;
            woken = recv_waiters_.take();
        }
        wake_all(woken);
    }
    void drop_receiver() {
        std::optional<T> dropped; // destroyed after unlocking
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            receiver_alive_ = false;
            dropped.swap(value_);
            woken = closed_waiters_.take();
        }
        wake_all(woken);
    }
    Result<T, RecvFailure> try_recv() {
        std::lock_guard lock(mutex_);
        if (value_)
            return std::exchange(value_, std::nullopt).value();
        return Err(sender_done_ ? RecvFailure::SenderDropped : RecvFailure::Empty);
    }
    void arm_recv(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        recv_waiters_.add_unless_ready(lock, value_ || sender_done_, slot);
    }
    void arm_closed(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        closed_waiters_.add_unless_ready(lock, !receiver_alive_, slot);
    }
    bool receiver_alive() {
        std::lock_guard lock(mutex_);
        return receiver_alive_;
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
    bool sender_done_ = false;
    bool receiver_alive_ = true;
    WaitList recv_waiters_;
    WaitList closed_waiters_;
};

} // namespace detail

// The sending end; spent by its one send. Dropping it unsent tells the
// receiver that no value will come.
template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : end_(std::move(shared)) {}

    // Delivers the value; never waits. Hands it back when the receiver is
    // gone. The sender is spent afterwards either way.
    Result<void, T> send(T value) {
        if (!end_.valid())
            panic(misuse);
        // A sent value ends the sender's part itself, so the place is not
        // given up as a drop.
        auto shared = end_.take();
        return shared->send(std::move(value));
    }

    // Whether the receiver is gone (a value sent now would come back).
    [[nodiscard]] bool is_closed() const {
        return !end_.valid() || !end_.shared()->receiver_alive();
    }
    // Completes when the receiver is gone.
    asio::awaitable<void> closed() {
        auto shared = end_.checked_shared(misuse);
        while (shared->receiver_alive())
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_closed(slot); });
    }
    [[nodiscard]] bool valid() const { return end_.valid(); }

private:
    static constexpr std::string_view misuse = "oneshot::Sender used after send or move";
    base::detail::ChannelEnd<detail::Shared<T>, base::detail::SoleSender> end_;
};

// The receiving end. Dropping it hands a sent value nowhere: the sender's
// send gives it back.
template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : end_(std::move(shared)) {}

    // The value if it has come; Empty while the sender may still send;
    // SenderDropped when it never will (also after the value was taken).
    Result<T, RecvFailure> try_recv() { return checked().try_recv(); }

    // Waits for the value; SenderDropped when the sender went without sending.
    asio::awaitable<Result<T, RecvFailure>> recv() {
        auto shared = end_.checked_shared(misuse);
        for (;;) {
            auto r = shared->try_recv();
            if (r || r.error() == RecvFailure::SenderDropped)
                co_return r;
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_recv(slot); });
        }
    }
    [[nodiscard]] bool valid() const { return end_.valid(); }

    // For select: the receive source (see select.h).
    [[nodiscard]] detail::Shared<T>& shared_state() const { return checked(); }

private:
    static constexpr std::string_view misuse = "oneshot::Receiver used after move";
    detail::Shared<T>& checked() const { return end_.checked(misuse); }
    base::detail::ChannelEnd<detail::Shared<T>, base::detail::SoleReceiver> end_;
};

template <class T>
using Channel = base::detail::ChannelEnds<Sender<T>, Receiver<T>>;

template <class T>
[[nodiscard]] Channel<T> channel() {
    auto shared = std::make_shared<detail::Shared<T>>();
    return Channel<T>{Sender<T>(shared), Receiver<T>(shared)};
}

} // namespace base::oneshot
