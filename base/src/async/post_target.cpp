/*
 * Collects jobs pushed from any thread and runs them on the thread that calls run_pending or
 * run_for. A target captures the queue's address, so the queue must outlive it.
 */
#include "base/async/post_target.h"

namespace base {

PostTarget JobQueue::target() {
    return PostTarget([this](Job job) { push(std::move(job)); });
}

void JobQueue::push(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

std::size_t JobQueue::run_pending() {
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        // Jobs pushed by a running job wait for the next call.
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        job();
    return jobs.size();
}

std::size_t JobQueue::run_for(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, limit, [&] { return !jobs_.empty(); });
    }
    return run_pending();
}

} // namespace base
