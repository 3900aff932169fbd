// Runtime: owns the io_context that runs every task, the clock (steady or
// virtual), the timer queue and the pool for blocking calls.
//
// Code written against base's primitives finds all of this through its
// executor, so the same task body runs unchanged on a production runtime
// (steady clock, worker threads from start()) and on a test runtime (virtual
// clock, driven by run_until_idle/run_for/block_on on the test's thread).
//
// Destroying the runtime stops its threads, waits for running blocking calls,
// and destroys every task that is still waiting (their destructors run; they
// never resume). Handles and channels may outlive it, but must not be awaited.
#pragma once

#include "base/async/clock.h"
#include "base/async/detail/core.h"
#include "base/async/task.h"
#include "base/enum_text.h"
#include "base/result.h"

#include <array>
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace base {

// Steady: real time, a timer thread wakes deadlines. Virtual: time jumps to
// the next deadline when every task waits.
enum class ClockKind : std::uint8_t { Steady, Virtual };
inline constexpr std::array<EnumText<ClockKind>, 2> clock_kind_texts = {{
    {ClockKind::Steady, "steady"},
    {ClockKind::Virtual, "virtual"},
}};
static_assert(tabled_in_order(clock_kind_texts, ClockKind::Virtual));
[[nodiscard]] constexpr std::string_view to_string(ClockKind kind) {
    return text_in(clock_kind_texts, kind);
}

struct RuntimeOptions {
    ClockKind clock = ClockKind::Steady;
    // Threads of the pool behind spawn_blocking.
    std::size_t blocking_threads = 4;
    // Seed of the random first branch of select_from_random; 0 picks one from
    // the system in steady mode and a fixed one in virtual mode (tests are
    // then reproducible).
    std::uint64_t seed = 0;
};

// The options of a runtime on virtual time, as tests and benchmarks run it.
inline RuntimeOptions virtual_clock() {
    return RuntimeOptions{.clock = ClockKind::Virtual};
}

// Held by a thread outside the runtime (a USB event thread, a test's
// producer) while it owes the runtime a wake-up: under a virtual clock the
// runtime is not idle while any is held, so time does not jump past a reply
// that is on its way. No effect under the steady clock. Movable; thread-safe.
class ExternalWork {
public:
    explicit ExternalWork(const asio::any_io_executor& executor);
    ExternalWork(ExternalWork&& other) noexcept : core_(std::exchange(other.core_, nullptr)) {}
    ExternalWork& operator=(ExternalWork&& other) noexcept {
        if (this != &other) {
            release();
            core_ = std::exchange(other.core_, nullptr);
        }
        return *this;
    }
    ~ExternalWork() { release(); }
    void release() {
        if (core_)
            std::exchange(core_, nullptr)->drop_external();
    }

private:
    detail::Core* core_;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The executor to spawn on; thread-safe.
    [[nodiscard]] asio::any_io_executor executor();
    // The runtime's clock; thread-safe.
    [[nodiscard]] TimePoint now() const;
    [[nodiscard]] bool is_virtual() const { return options_.clock == ClockKind::Virtual; }

    // Production: runs the tasks on `threads` worker threads until stop() or
    // destruction. Returns at once. Call once, from the owning thread.
    void start(std::size_t threads);
    // Stops and joins the worker threads; tasks stay where they wait. Blocks.
    void stop();

    // Virtual clock only, on the owning thread, never while start() runs:
    // runs every ready task, moving the clock to the next deadline whenever
    // every task waits, until no task can make progress. Returns the number
    // of rounds run. Blocks while blocking calls are in flight or ExternalWork
    // is held.
    std::size_t run_until_idle();
    // As run_until_idle, but moves the clock no further than now() + span,
    // then sets it to now() + span and runs what that made ready.
    void run_for(Duration span);

    // Runs `body` as a task and blocks the calling thread until it finishes;
    // for tests and for a program's main, never from a runtime thread. Without worker threads it
    // drives the runtime on the calling thread (virtual clock: as run_until_idle, and Stalled when
    // the runtime goes idle before the task ends).
    template <class T>
    Result<T, JoinError> block_on(asio::awaitable<T> body) {
        auto handle = spawn(executor(), std::move(body));
        if (!workers_.empty()) {
            handle.wait_finished();
        } else {
            drive_until([&] { return handle.is_finished(); });
            if (!handle.is_finished()) {
                handle.abort();
                return Err(JoinError::Stalled);
            }
        }
        return std::move(*handle.try_take());
    }

private:
    template <class Done>
    void drive_until(Done done) {
        while (!done()) {
            if (!step(std::nullopt))
                break;
        }
    }
    // One round of the run loop; false when nothing can make progress.
    bool step(std::optional<TimePoint> limit);

    RuntimeOptions options_;
    asio::io_context io_;
    detail::Core* core_ = nullptr;
    std::vector<std::thread> workers_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
};

} // namespace base
