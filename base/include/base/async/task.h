// Spawned tasks: `spawn` starts a coroutine on the runtime and returns a
// JoinHandle that can abort it or await its outcome.
//
// Each task runs on a strand of its own, so its code never runs on two
// threads at once, while different tasks run in parallel on the runtime's
// threads. Dropping a JoinHandle detaches the task (it runs on); wrap the
// handle in AbortOnDrop to make dropping abort it instead.
//
// Aborting is cooperative at await points: the task's current wait on a base
// primitive ends with std::system_error(operation_aborted) thrown into the
// task, and every later co_await throws again, so the task unwinds (running
// its destructors) at its next wait. An aborted task's outcome is never
// delivered: join reports Aborted even if the body returned a value. Task
// bodies must not swallow that exception with catch (...) and carry on.
#pragma once

#include "base/async/detail/core.h"
#include "base/async/detail/wake.h"
#include "base/enum_text.h"
#include "base/log.h"
#include "base/panic.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>

namespace base {

// Why a task has no value to give; Stalled comes from Runtime::block_on only.
enum class JoinError { Aborted, Failed, Stalled };
inline constexpr std::array<EnumText<JoinError>, 3> join_error_texts = {{
    {JoinError::Aborted, "task was aborted"},
    {JoinError::Failed, "task ended with an exception"},
    {JoinError::Stalled, "runtime went idle before the task finished"},
}};
static_assert(tabled_in_order(join_error_texts, JoinError::Stalled));
[[nodiscard]] constexpr std::string_view to_string(JoinError e) {
    return text_in(join_error_texts, e);
}

namespace detail {

template <class T>
class TaskState {
public:
    using Outcome = Result<T, JoinError>;

    explicit TaskState(asio::any_io_executor strand) : strand(std::move(strand)) {}

    void finish(Outcome outcome) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            if (aborted.load(std::memory_order_acquire))
                outcome_.emplace(Err(JoinError::Aborted));
            else
                outcome_.emplace(std::move(outcome));
            woken = waiters_.take();
        }
        finished.store(true, std::memory_order_release);
        finished.notify_all();
        wake_all(woken);
    }

    // The outcome, once; nullopt while the task runs.
    std::optional<Outcome> try_take() {
        std::lock_guard lock(mutex_);
        if (!outcome_)
            return std::nullopt;
        if (taken_)
            panic("JoinHandle::join awaited twice");
        taken_ = true;
        return std::move(outcome_);
    }

    void arm(const SlotPtr& slot) {
        bool ready;
        {
            std::lock_guard lock(mutex_);
            ready = outcome_.has_value();
            if (!ready)
                waiters_.add(slot);
        }
        if (ready)
            slot->wake();
    }

    asio::any_io_executor strand;
    asio::cancellation_signal signal; // emitted only on `strand`
    std::atomic<bool> aborted{false};
    std::atomic<bool> finished{false};

private:
    std::mutex mutex_;
    std::optional<Outcome> outcome_;
    bool taken_ = false;
    WaitList waiters_;
};

void log_task_exception(std::exception_ptr error);

template <class T>
asio::awaitable<void> run_task(std::shared_ptr<TaskState<T>> state, asio::awaitable<T> body) {
    if (state->aborted.load(std::memory_order_acquire)) {
        state->finish(Err(JoinError::Aborted));
        co_return;
    }
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(body);
            state->finish(Result<void, JoinError>());
        } else {
            state->finish(Result<T, JoinError>(co_await std::move(body)));
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!state->aborted.load(std::memory_order_acquire))
        log_task_exception(error);
    state->finish(Err(JoinError::Failed));
}

} // namespace detail

// Owns the right to abort and to join one task. Move-only; dropping it
// detaches the task. Must not be used after its Runtime is destroyed.
template <class T>
class [[nodiscard]] JoinHandle {
public:
    JoinHandle() = default;
    explicit JoinHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    // Asks the task to stop at its next wait; never blocks, any thread. Its
    // outcome is replaced by Aborted unless it had already finished.
    void abort() const {
        if (!state_ || state_->finished.load(std::memory_order_acquire))
            return;
        state_->aborted.store(true, std::memory_order_release);
        asio::post(state_->strand,
                   [s = state_] { s->signal.emit(asio::cancellation_type::terminal); });
    }

    [[nodiscard]] bool is_finished() const {
        return state_ && state_->finished.load(std::memory_order_acquire);
    }
    [[nodiscard]] bool valid() const { return state_ != nullptr; }

    // Lets the task run on without a handle.
    void detach() { state_.reset(); }

    // Awaits the task's outcome: its value, Aborted or Failed. Awaited on the
    // runtime, once per task.
    asio::awaitable<Result<T, JoinError>> join() {
        if (!state_)
            panic("JoinHandle::join on an empty handle");
        auto state = state_;
        for (;;) {
            if (auto outcome = state->try_take())
                co_return std::move(*outcome);
            co_await detail::wait_for_wake(
                [s = state.get()](detail::SlotPtr slot) { s->arm(slot); });
        }
    }

    // Blocks the calling thread until the task finishes; for a thread that is
    // not one of the runtime's (Runtime::block_on uses it).
    void wait_finished() const {
        if (state_)
            state_->finished.wait(false, std::memory_order_acquire);
    }
    // The outcome of a finished task, once (nullopt while it runs).
    [[nodiscard]] std::optional<Result<T, JoinError>> try_take() const {
        return state_ ? state_->try_take() : std::nullopt;
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

// Aborts the task when dropped: for tasks whose owner going away must stop them.
template <class T>
class AbortOnDrop {
public:
    AbortOnDrop() = default;
    explicit AbortOnDrop(JoinHandle<T> handle) : handle_(std::move(handle)) {}
    AbortOnDrop(AbortOnDrop&&) noexcept = default;
    AbortOnDrop& operator=(AbortOnDrop&& other) noexcept {
        if (this != &other) {
            handle_.abort();
            handle_ = std::move(other.handle_);
        }
        return *this;
    }
    ~AbortOnDrop() { handle_.abort(); }

    [[nodiscard]] JoinHandle<T>& handle() { return handle_; }

private:
    JoinHandle<T> handle_;
};

// Starts `body` on the runtime that owns `executor` (any of its executors,
// including a task's own) and returns at once; the body first runs from the
// runtime's queue, never inline. Thread-safe: may be called from any thread.
template <class T>
JoinHandle<T> spawn(const asio::any_io_executor& executor, asio::awaitable<T> body) {
    detail::Core& core = detail::core_of(executor);
    auto state = std::make_shared<detail::TaskState<T>>(asio::make_strand(core.io()));
    asio::co_spawn(state->strand, detail::run_task<T>(state, std::move(body)),
                   asio::bind_cancellation_slot(state->signal.slot(), asio::detached));
    return JoinHandle<T>(std::move(state));
}

} // namespace base
