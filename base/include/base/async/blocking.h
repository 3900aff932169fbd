// spawn_blocking: runs a blocking call (a USB open, a file read) on the
// runtime's pool of blocking threads and awaits its result without blocking
// any runtime thread.
#pragma once

#include "base/async/detail/core.h"
#include "base/async/detail/wake.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace base {

namespace detail {

template <class R>
class BlockingResult {
public:
    using Stored = std::conditional_t<std::is_void_v<R>, Unit, R>;

    template <class F>
    void run(F& f) {
        std::optional<Stored> value;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<R>) {
                f();
                value.emplace();
            } else {
                value.emplace(f());
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            value_ = std::move(value);
            error_ = error;
            done_ = true;
            woken = waiters_.take();
        }
        wake_all(woken);
    }
    bool done() {
        std::lock_guard lock(mutex_);
        return done_;
    }
    Stored take() {
        std::lock_guard lock(mutex_);
        if (error_)
            std::rethrow_exception(error_);
        return std::move(*value_);
    }
    void arm(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        waiters_.add_unless_ready(lock, done_, slot);
    }

private:
    std::mutex mutex_;
    bool done_ = false;
    std::optional<Stored> value_;
    std::exception_ptr error_;
    WaitList waiters_;
};

template <class R, class F>
class BlockingCall final : public BlockingJob {
public:
    BlockingCall(std::shared_ptr<BlockingResult<R>> result, F f)
        : result_(std::move(result)), f_(std::move(f)) {}
    void run() override { result_->run(f_); }

private:
    std::shared_ptr<BlockingResult<R>> result_;
    F f_;
};

} // namespace detail

// Runs `f()` on a pool thread and returns its result to the awaiting task
// (on the task's own executor). An exception thrown by `f` is rethrown in the
// task. Aborting the task stops the wait, not the call: the call runs to its
// end and its result is dropped, so `f` must own (or share) what it uses.
template <class F>
asio::awaitable<std::invoke_result_t<F&>> spawn_blocking(F f) {
    using R = std::invoke_result_t<F&>;
    auto ex = co_await asio::this_coro::executor;
    detail::Core& core = detail::core_of(ex);
    auto result = std::make_shared<detail::BlockingResult<R>>();
    core.pool().submit(std::make_unique<detail::BlockingCall<R, F>>(result, std::move(f)));
    while (!result->done())
        co_await detail::wait_for_wake([r = result.get()](detail::SlotPtr slot) { r->arm(slot); });
    if constexpr (std::is_void_v<R>)
        (void)result->take();
    else
        co_return result->take();
}

} // namespace base
