// The runtime's shared machinery, found from any of its executors: the clock,
// the timer queue, the pool for blocking calls and the registry of pending waits.
#pragma once

#include "base/async/clock.h"
#include "base/async/detail/wake.h"

#include <asio/execution_context.hpp>
#include <asio/io_context.hpp>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace base::detail {

// Deadlines with the slots to wake at them. In steady mode a thread of its own
// wakes them on time; in virtual mode the runtime's run loop moves the clock.
class TimerQueue {
public:
    TimerQueue(Clock& clock, bool own_thread);
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // Wakes `slot` at `deadline` (at once when it has passed).
    void add(TimePoint deadline, SlotPtr slot);
    // The earliest deadline a live slot waits for, if any.
    [[nodiscard]] std::optional<TimePoint> next_deadline();
    // Wakes every slot whose deadline is at or before `now`.
    void fire_due(TimePoint now);
    // Stops the thread and discards every slot.
    void shut_down();

private:
    void run();
    void prune_front();

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<TimePoint, SlotPtr> entries_;
    bool stop_ = false;
    std::thread thread_;
};

// A job for the blocking pool (type-erased, move-only).
class BlockingJob {
public:
    virtual ~BlockingJob() = default;
    virtual void run() = 0;
};

// Threads that run blocking calls so that no runtime thread ever blocks.
class BlockingPool {
public:
    explicit BlockingPool(std::size_t threads);
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    void submit(std::unique_ptr<BlockingJob> job);
    // Jobs submitted and not yet finished (finishing includes posting the result).
    [[nodiscard]] std::size_t in_flight();
    // Waits until a job finishes or `limit` passes.
    void wait_progress(Duration limit);
    // Lets running jobs finish, drops queued ones and joins the threads.
    void shut_down();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable progress_;
    std::deque<std::unique_ptr<BlockingJob>> queue_;
    std::size_t in_flight_ = 0;
    std::uint64_t finished_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

class Core final : public asio::execution_context::service {
public:
    static asio::execution_context::id id;

    explicit Core(asio::execution_context& context);
    ~Core() override;

    // Called once by the Runtime that owns the io_context.
    void init(asio::io_context& io, bool virtual_clock, std::size_t blocking_threads,
              std::uint64_t seed);

    [[nodiscard]] TimePoint now() const { return clock_->now(); }
    [[nodiscard]] asio::io_context& io() { return *io_; }
    [[nodiscard]] TimerQueue& timers() { return *timers_; }
    [[nodiscard]] BlockingPool& pool() { return *pool_; }
    [[nodiscard]] VirtualClock* virtual_clock() { return virtual_clock_; }
    // A uniformly distributed index below `n` (n > 0); deterministic per seed.
    [[nodiscard]] std::size_t random_below(std::size_t n);

    void track(const SlotPtr& slot);
    void untrack(std::uint64_t id);
    [[nodiscard]] std::size_t pending_waits();
    [[nodiscard]] bool shutting_down() const {
        return shutting_down_.load(std::memory_order_acquire);
    }
    // Marks the runtime as shutting down and stops the timer and pool threads.
    void begin_shutdown();
    // Destroys the handlers of every pending wait (their tasks never resume).
    void discard_pending();

private:
    void shutdown() override;

    asio::io_context* io_ = nullptr;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_clock_ = nullptr;
    std::unique_ptr<TimerQueue> timers_;
    std::unique_ptr<BlockingPool> pool_;
    std::atomic<std::uint64_t> rng_{0};
    std::atomic<bool> shutting_down_{false};

    std::mutex registry_mutex_;
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, std::weak_ptr<WakeSlot>> pending_;
};

} // namespace base::detail
