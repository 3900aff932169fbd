// One-shot channel: carries one value from one sender to one receiver, or
// tells the receiver that the sender was dropped without sending.
//
// Thread-safety: either end may be used from any thread; awaited calls must
// run on a base::Runtime. Both ends are move-only.
#pragma once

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
        if (value_ || sender_done_) {
            lock.unlock();
            slot->wake();
            return;
        }
        recv_waiters_.add(slot);
    }
    void arm_closed(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        if (!receiver_alive_) {
            lock.unlock();
            slot->wake();
            return;
        }
        closed_waiters_.add(slot);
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

template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Delivers the value; never waits. Hands it back when the receiver is
    // gone. The sender is spent afterwards either way.
    Result<void, T> send(T value) {
        if (!shared_)
            panic("oneshot::Sender used after send or move");
        auto shared = std::exchange(shared_, nullptr);
        return shared->send(std::move(value));
    }

    // Whether the receiver is gone (a value sent now would come back).
    [[nodiscard]] bool is_closed() const { return !shared_ || !shared_->receiver_alive(); }
    // Completes when the receiver is gone.
    asio::awaitable<void> closed() {
        auto shared = shared_;
        if (!shared)
            panic("oneshot::Sender used after send or move");
        while (shared->receiver_alive())
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_closed(slot); });
    }
    [[nodiscard]] bool valid() const { return shared_ != nullptr; }

private:
    void release() {
        if (shared_) {
            shared_->drop_sender();
            shared_.reset();
        }
    }
    std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Receiver() { release(); }

    // The value if it has come; Empty while the sender may still send;
    // SenderDropped when it never will (also after the value was taken).
    Result<T, RecvFailure> try_recv() { return checked().try_recv(); }

    // Waits for the value; SenderDropped when the sender went without sending.
    asio::awaitable<Result<T, RecvFailure>> recv() {
        auto shared = shared_;
        if (!shared)
            panic("oneshot::Receiver used after move");
        for (;;) {
            auto r = shared->try_recv();
            if (r || r.error() == RecvFailure::SenderDropped)
                co_return r;
            co_await base::detail::wait_for_wake(
                [s = shared.get()](detail::SlotPtr slot) { s->arm_recv(slot); });
        }
    }
    [[nodiscard]] bool valid() const { return shared_ != nullptr; }

    // For select: the receive source (see select.h).
    [[nodiscard]] detail::Shared<T>& shared_state() const { return checked(); }

private:
    detail::Shared<T>& checked() const {
        if (!shared_)
            panic("oneshot::Receiver used after move");
        return *shared_;
    }
    void release() {
        if (shared_) {
            shared_->drop_receiver();
            shared_.reset();
        }
    }
    std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
struct Channel {
    Sender<T> sender;
    Receiver<T> receiver;
};

template <class T>
[[nodiscard]] Channel<T> channel() {
    auto shared = std::make_shared<detail::Shared<T>>();
    return Channel<T>{Sender<T>(shared), Receiver<T>(shared)};
}

} // namespace base::oneshot
