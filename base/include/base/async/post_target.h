// PostTarget: hands a job from the runtime to another thread's event queue
// (the GUI's, which implements it with its own queued invocation), plus
// JobQueue, a plain thread-safe queue that can stand in for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace base {

// A move-only job; a std::function needs copyable callables, results often are not.
class Job {
public:
    Job() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Job>) Job(F f)
        : impl_(std::make_unique<Impl<F>>(std::move(f))) {}
    void operator()() {
        if (impl_)
            impl_->run();
    }
    explicit operator bool() const { return impl_ != nullptr; }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void run() = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F f) : f(std::move(f)) {}
        void run() override { f(); }
        F f;
    };
    std::unique_ptr<Base> impl_;
};

// Where results go. `post` must be thread-safe and must not run the job
// inline: it queues it for the target thread, which runs it later.
class PostTarget {
public:
    using PostFn = std::function<void(Job)>;

    explicit PostTarget(PostFn post) : post_(std::move(post)) {}

    // Queues `job` on the target thread; callable from any thread, never blocks
    // beyond the target queue's lock.
    void post(Job job) const { post_(std::move(job)); }

    // Queues `f(value)` on the target thread.
    template <class F, class V>
    void deliver(F f, V value) const {
        post(Job([f = std::move(f), value = std::move(value)]() mutable { f(std::move(value)); }));
    }

private:
    PostFn post_;
};

// A thread-safe FIFO of jobs run by whoever owns it.
class JobQueue {
public:
    // A PostTarget that queues here. The queue must outlive it.
    [[nodiscard]] PostTarget target();

    void push(Job job);
    // Runs the jobs queued so far on the calling thread; returns how many.
    std::size_t run_pending();
    // Waits up to `limit` for a job, then runs what is queued; returns how many ran.
    std::size_t run_for(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
};

} // namespace base
