#include "ui/executor.h"

#include "base/panic.h"

namespace ui {

ThreadPoolExecutor::ThreadPoolExecutor(unsigned threads) {
    threads_.reserve(threads == 0 ? 1 : threads);
    for (unsigned i = 0; i < (threads == 0 ? 1 : threads); ++i)
        threads_.emplace_back([this] { loop(); });
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void ThreadPoolExecutor::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ThreadPoolExecutor::loop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // A panicking job (reported by the panic hook) ends, not the worker:
        // the destructor must still be able to join every thread.
        base::run_job_at_top(work);
    }
}

} // namespace ui
