// Wake-ups: the one waiting mechanism under every primitive of the async runtime.
//
// A coroutine that must wait creates one WakeSlot holding its completion
// handler and registers it with every source it waits on. The first wake (or
// a cancellation) posts the handler to the coroutine's executor; every later
// wake of the same slot does nothing. Sources keep slots in WaitLists under
// their own lock and wake them after unlocking. A woken coroutine re-checks
// its sources with non-blocking takes, so a wake is only a hint and an item
// is never taken on a coroutine's behalf and then lost.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace base::detail {

class Core;
Core& core_of(const asio::any_io_executor& executor);

class WakeSlot : public std::enable_shared_from_this<WakeSlot> {
public:
    explicit WakeSlot(Core& core) : core_(core) {}
    WakeSlot(const WakeSlot&) = delete;
    WakeSlot& operator=(const WakeSlot&) = delete;
    virtual ~WakeSlot() = default;

    // Resumes the waiting coroutine (once). Thread-safe; never runs it inline.
    void wake() { complete(std::error_code()); }
    // Resumes it with operation_aborted, which the coroutine sees as a throw.
    void cancel() { complete(asio::error::operation_aborted); }
    // At runtime shutdown: destroys the handler without resuming anyone.
    void discard();
    [[nodiscard]] bool done() const noexcept { return done_.load(std::memory_order_acquire); }

    std::uint64_t id = 0;

protected:
    virtual void post_completion(std::error_code ec) = 0;
    virtual void drop_handler() = 0;
    Core& core_;

private:
    void complete(std::error_code ec);
    std::atomic<bool> done_{false};
};

using SlotPtr = std::shared_ptr<WakeSlot>;

// The slots waiting on one source. Not locked itself: its owner's lock guards it.
class WaitList {
public:
    // Adds a slot, first dropping slots already woken elsewhere, so a list
    // never grows with the waits that other sources completed.
    void add(SlotPtr slot) {
        std::erase_if(slots_, [](const SlotPtr& s) { return s->done(); });
        slots_.push_back(std::move(slot));
    }
    // A source's arm step, under the source's lock that `lock` holds: a
    // source already `ready` wakes the slot at once (after unlocking, as every
    // wake happens), any other keeps it in this list.
    void add_unless_ready(std::unique_lock<std::mutex>& lock, bool ready, const SlotPtr& slot) {
        if (ready) {
            lock.unlock();
            slot->wake();
            return;
        }
        add(slot);
    }
    // Empties the list; the caller wakes the result after unlocking.
    [[nodiscard]] std::vector<SlotPtr> take() { return std::exchange(slots_, {}); }
    [[nodiscard]] bool empty() const noexcept { return slots_.empty(); }

private:
    std::vector<SlotPtr> slots_;
};

inline void wake_all(const std::vector<SlotPtr>& slots) {
    for (const auto& s : slots)
        s->wake();
}

template <class Handler>
class HandlerSlot final : public WakeSlot {
public:
    HandlerSlot(Core& core, Handler handler, asio::any_io_executor executor)
        : WakeSlot(core), handler_(std::move(handler)), executor_(std::move(executor)) {}

private:
    void post_completion(std::error_code ec) override {
        Handler h = std::move(*handler_);
        handler_.reset();
        asio::post(executor_, [h = std::move(h), ec]() mutable { h(ec); });
    }
    void drop_handler() override { handler_.reset(); }

    std::optional<Handler> handler_;
    asio::any_io_executor executor_;
};

struct CancelHook {
    std::weak_ptr<WakeSlot> slot;
    void operator()(asio::cancellation_type) const {
        if (auto s = slot.lock())
            s->cancel();
    }
};

void track(Core& core, const SlotPtr& slot);
[[nodiscard]] bool shutting_down(const Core& core);

// Suspends the calling coroutine until a slot handed to `arm` is woken.
// `arm(slot)` runs synchronously, before the coroutine suspends; it registers
// the slot with its sources, each under that source's lock, and wakes it at
// once when a source is already ready (so no wake is lost between a failed
// non-blocking take and the registration). Throws std::system_error
// (operation_aborted) when the task is aborted while it waits, or was aborted
// before the wake was handled.
//
// `arm` must be trivially destructible (capture pointers and references
// only): g++ 12 destroys a temporary inside a co_await expression twice, so a
// lambda capturing a shared_ptr there would drop its count twice. The same
// holds for any caller: name a capturing lambda before co_awaiting with it.
template <class Arm>
asio::awaitable<void> wait_for_wake(Arm arm) {
    static_assert(
        std::is_trivially_destructible_v<Arm>,
        "capture pointers or references only: g++ 12 destroys co_await temporaries twice");
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void(std::error_code)>(
        [](auto handler, Arm arm) {
            using H = decltype(handler);
            auto cancel_slot = asio::get_associated_cancellation_slot(handler);
            asio::any_io_executor ex = asio::get_associated_executor(handler);
            Core& core = core_of(ex);
            auto slot = std::make_shared<HandlerSlot<H>>(core, std::move(handler), ex);
            track(core, slot);
            if (cancel_slot.is_connected())
                cancel_slot.template emplace<CancelHook>(CancelHook{slot});
            if (shutting_down(core)) {
                slot->discard();
                return;
            }
            arm(SlotPtr(slot));
        },
        asio::use_awaitable, std::move(arm));
    // An abort requested before this wake was handled runs first on the
    // task's strand; honour it before the caller takes anything, so an item
    // that arrives just after abort() stays where it is.
    auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none)
        throw std::system_error(asio::error::operation_aborted);
}

} // namespace base::detail
