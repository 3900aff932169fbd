#include "base/async/runtime.h"

#include "base/panic.h"

#include <chrono>
#include <random>

namespace base {

namespace {
// A worker's loop: a handler that panics or throws (tasks catch their own)
// ends that handler, and the worker goes on until the runtime stops, so
// stop() can always join it.
void run_worker(asio::io_context& io) {
    for (bool stopped = false; !stopped;)
        run_job_at_top([&] {
            io.run();
            stopped = true;
        });
}

std::uint64_t pick_seed(const RuntimeOptions& options) {
    if (options.seed != 0)
        return options.seed;
    if (options.clock == ClockKind::Virtual)
        return 0x5eed'0f'7e57ull;
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}
} // namespace

Runtime::Runtime(RuntimeOptions options) : options_(options), io_(1) {
    core_ = &asio::use_service<detail::Core>(io_);
    core_->init(io_, options_.clock == ClockKind::Virtual, options_.blocking_threads,
                pick_seed(options_));
}

Runtime::~Runtime() {
    stop();
    core_->begin_shutdown();
    // Destroying a waiting task's handler posts the destruction of its
    // coroutine frames; running those may drop channels and wake further
    // waits, which are discarded in turn, until nothing is left.
    for (;;) {
        core_->discard_pending();
        io_.restart();
        std::size_t ran = io_.poll();
        if (ran == 0 && core_->pending_waits() == 0)
            break;
    }
}

ExternalWork::ExternalWork(const asio::any_io_executor& executor)
    : core_(&detail::core_of(executor)) {
    core_->add_external();
}

asio::any_io_executor Runtime::executor() {
    return io_.get_executor();
}

TimePoint Runtime::now() const {
    return core_->now();
}

void Runtime::start(std::size_t threads) {
    if (!workers_.empty())
        panic("Runtime::start called twice");
    io_.restart();
    work_.emplace(io_.get_executor());
    for (std::size_t i = 0; i < threads; ++i)
        workers_.emplace_back([this] { run_worker(io_); });
}

void Runtime::stop() {
    if (workers_.empty())
        return;
    work_.reset();
    io_.stop();
    for (auto& t : workers_)
        t.join();
    workers_.clear();
}

bool Runtime::step(std::optional<TimePoint> limit) {
    if (io_.stopped())
        io_.restart();
    if (io_.poll() > 0)
        return true;
    if (core_->pool().in_flight() > 0) {
        core_->pool().wait_progress(std::chrono::milliseconds(20));
        return true;
    }
    // A blocking call may have finished between the poll and the check.
    if (io_.poll() > 0)
        return true;
    VirtualClock* clock = core_->virtual_clock();
    if (clock == nullptr || core_->external() > 0) {
        // Wait for the timer thread or another thread to post (the clock
        // must not jump while an outside thread owes the runtime a wake).
        auto guard = asio::make_work_guard(io_);
        io_.run_one_for(std::chrono::milliseconds(20));
        return true;
    }
    auto next = core_->timers().next_deadline();
    if (!next || (limit && *next > *limit))
        return false;
    clock->advance_to(*next);
    core_->timers().fire_due(clock->now());
    return true;
}

std::size_t Runtime::run_until_idle() {
    if (!is_virtual())
        panic("Runtime::run_until_idle needs a virtual clock");
    std::size_t rounds = 0;
    while (step(std::nullopt))
        ++rounds;
    return rounds;
}

void Runtime::run_for(Duration span) {
    if (!is_virtual())
        panic("Runtime::run_for needs a virtual clock");
    TimePoint target = now() + span;
    while (step(target)) {
    }
    core_->virtual_clock()->advance_to(target);
    core_->timers().fire_due(target);
    while (step(target)) {
    }
}

} // namespace base
