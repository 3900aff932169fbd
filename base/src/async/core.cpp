/*
 * Holds the state that waits on one io_context share: a clock, a timer queue, threads for blocking
 * jobs, a random state and a registry of waiting slots. A tracked slot ends through complete or
 * discard, whichever comes first, which takes it out of the registry and posts or drops its
 * handler. With the steady clock the timer queue fires deadlines from its own thread; with the
 * virtual clock the runtime advances time and calls fire_due. init must run before timers or pool
 * are used, and begin_shutdown before discard_pending, so that late completions drop their
 * handlers.
 */
#include "base/async/detail/core.h"

#include "base/panic.h"

#include <asio/execution/context.hpp>
#include <asio/query.hpp>

namespace base::detail {

asio::execution_context::id Core::id;

Core::Core(asio::execution_context& context) : asio::execution_context::service(context) {}

Core::~Core() = default;

void Core::init(asio::io_context& io, bool virtual_clock, std::size_t blocking_threads,
                std::uint64_t seed) {
    io_ = &io;
    if (virtual_clock) {
        auto clock = std::make_unique<VirtualClock>();
        // A borrowed view of the clock that clock_ owns, kept so that the runtime can advance it;
        // it is set only in virtual mode.
        virtual_clock_ = clock.get();
        clock_ = std::move(clock);
    } else {
        clock_ = std::make_unique<SteadyClock>();
    }
    // The queue keeps a reference to *clock_, so the clock must exist first.
    timers_ = std::make_unique<TimerQueue>(*clock_, !virtual_clock);
    pool_ = std::make_unique<BlockingPool>(blocking_threads == 0 ? 1 : blocking_threads);
    rng_.store(seed, std::memory_order_relaxed);
}

void Core::shutdown() {
    // The owning Runtime has already drained everything; this only guards
    // against an io_context destroyed without its Runtime.
    shutting_down_.store(true, std::memory_order_release);
}

// Returns a value in [0, n); n must not be 0, because it is the divisor. fetch_add yields the old
// state, so the increment is added again to get this call's own new state, and concurrent callers
// never mix the same one.
std::size_t Core::random_below(std::size_t n) {
    // splitmix64: a lock-free, seedable generator that is plenty for picking
    // a select's first branch.
    std::uint64_t z =
        rng_.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::size_t>(z % n);
}

void Core::track(const SlotPtr& slot) {
    std::lock_guard lock(registry_mutex_);
    // The id is set before the slot becomes visible in the map, since untrack later finds the
    // entry by it.
    slot->id = next_id_++;
    pending_.emplace(slot->id, slot);
}

void Core::untrack(std::uint64_t slot_id) {
    std::lock_guard lock(registry_mutex_);
    pending_.erase(slot_id);
}

std::size_t Core::pending_waits() {
    std::lock_guard lock(registry_mutex_);
    return pending_.size();
}

void Core::begin_shutdown() {
    // The flag goes up before the queues stop, so a job finishing during the joins below has its
    // handler dropped, not posted.
    shutting_down_.store(true, std::memory_order_release);
    if (timers_)
        timers_->shut_down();
    if (pool_)
        pool_->shut_down();
}

void Core::discard_pending() {
    std::vector<SlotPtr> slots;
    {
        std::lock_guard lock(registry_mutex_);
        // The registry holds weak references, so a slot that has already died is skipped.
        // Discarding waits until the lock is released, because discard calls untrack, which takes
        // registry_mutex_ again.
        for (auto& [slot_id, weak] : pending_)
            if (auto s = weak.lock())
                slots.push_back(std::move(s));
        pending_.clear();
    }
    for (auto& s : slots)
        s->discard();
}

Core& core_of(const asio::any_io_executor& executor) {
    asio::execution_context& context = asio::query(executor, asio::execution::context);
    // use_service would silently create a Core that never went through init, so a foreign context
    // is refused first.
    if (!asio::has_service<Core>(context))
        panic("base async primitives must run on the executor of a base::Runtime");
    return asio::use_service<Core>(context);
}

void track(Core& core, const SlotPtr& slot) {
    core.track(slot);
}

bool shutting_down(const Core& core) {
    return core.shutting_down();
}

void WakeSlot::complete(std::error_code ec) {
    // The exchange lets exactly one caller through when a timer, a job and a shutdown race for the
    // same slot; the others return without touching the handler.
    if (done_.exchange(true, std::memory_order_acq_rel))
        return;
    core_.untrack(id);
    if (core_.shutting_down())
        drop_handler();
    else
        post_completion(ec);
}

void WakeSlot::discard() {
    if (done_.exchange(true, std::memory_order_acq_rel))
        return;
    core_.untrack(id);
    drop_handler();
}

// ---- TimerQueue ----

TimerQueue::TimerQueue(Clock& clock, bool own_thread) : clock_(clock) {
    if (own_thread)
        thread_ = std::thread([this] { run(); });
}

TimerQueue::~TimerQueue() {
    shut_down();
}

void TimerQueue::add(TimePoint deadline, SlotPtr slot) {
    // A deadline that has already passed never enters the queue; its slot is woken at once, on the
    // caller's thread.
    if (deadline <= clock_.now()) {
        slot->wake();
        return;
    }
    std::lock_guard lock(mutex_);
    if (stop_) {
        slot->discard();
        return;
    }
    // Only a new earliest deadline shortens the timer thread's wait. If it sleeps until 50, adding
    // 80 needs no signal, while adding 30 does.
    bool earliest = entries_.empty() || deadline < entries_.begin()->first;
    entries_.emplace(deadline, std::move(slot));
    if (earliest)
        changed_.notify_one();
}

// The caller must hold mutex_. Finished slots behind a live front entry stay until they reach the
// front.
void TimerQueue::prune_front() {
    while (!entries_.empty() && entries_.begin()->second->done())
        entries_.erase(entries_.begin());
}

std::optional<TimePoint> TimerQueue::next_deadline() {
    std::lock_guard lock(mutex_);
    // Without pruning, the virtual clock could be advanced to a deadline whose waiter has already
    // finished.
    prune_front();
    if (entries_.empty())
        return std::nullopt;
    return entries_.begin()->first;
}

void TimerQueue::fire_due(TimePoint now) {
    std::vector<SlotPtr> due;
    {
        std::lock_guard lock(mutex_);
        // Entries due exactly at now are included. They are moved out under the lock and woken
        // after it is released.
        while (!entries_.empty() && entries_.begin()->first <= now) {
            due.push_back(std::move(entries_.begin()->second));
            entries_.erase(entries_.begin());
        }
    }
    wake_all(due);
}

void TimerQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        prune_front();
        if (entries_.empty()) {
            changed_.wait(lock);
            continue;
        }
        TimePoint next = entries_.begin()->first;
        if (clock_.now() < next) {
            // The wait may end early through a new earliest entry, a shutdown or a spurious
            // wakeup, so the loop starts over and looks at everything again.
            changed_.wait_until(lock, next);
            continue;
        }
        // fire_due locks mutex_ itself, so it must be free here.
        lock.unlock();
        run_job_at_top([&] { fire_due(clock_.now()); });
        lock.lock();
    }
}

void TimerQueue::shut_down() {
    std::multimap<TimePoint, SlotPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(entries_);
        changed_.notify_all();
    }
    // The join happens without the lock, because the thread needs mutex_ to leave its wait and see
    // stop_. A second call finds no thread and no entries, so the destructor may follow an
    // explicit shutdown.
    if (thread_.joinable())
        thread_.join();
    for (auto& [deadline, slot] : dropped)
        slot->discard();
}

// ---- BlockingPool ----

BlockingPool::BlockingPool(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

BlockingPool::~BlockingPool() {
    shut_down();
}

void BlockingPool::submit(std::unique_ptr<BlockingJob> job) {
    std::lock_guard lock(mutex_);
    if (stop_)
        return; // dropping the job drops its result; its waiter is discarded at shutdown
    // Counts queued and running jobs alike, until run has finished with them.
    ++in_flight_;
    queue_.push_back(std::move(job));
    work_.notify_one();
}

std::size_t BlockingPool::in_flight() {
    std::lock_guard lock(mutex_);
    return in_flight_;
}

void BlockingPool::wait_progress(Duration limit) {
    std::unique_lock lock(mutex_);
    // Comparing finished_ catches a job that ends while another is submitted: in_flight_ may go 2,
    // 1, 2 and look unchanged, but finished_ has moved.
    auto seen = finished_;
    progress_.wait_for(lock, limit, [&] { return finished_ != seen || in_flight_ == 0; });
}

void BlockingPool::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        run_job_at_top([&] { job->run(); });
        // The job is destroyed outside the lock and before it stops counting as in flight.
        job.reset();
        lock.lock();
        --in_flight_;
        ++finished_;
        progress_.notify_all();
    }
}

void BlockingPool::shut_down() {
    std::deque<std::unique_ptr<BlockingJob>> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(queue_);
        // Queued jobs will never reach the decrement in run, so they are subtracted here. With 2
        // running and 3 queued, 5 becomes 2, and the running ones count themselves down.
        in_flight_ -= dropped.size();
        work_.notify_all();
    }
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}

} // namespace base::detail
