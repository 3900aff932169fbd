/*
 * Runs painting callbacks on Qt's global thread pool and returns only when they have finished.
 * Work the pool cannot take at once runs on the calling thread, and a callback's exception is
 * rethrown to the caller.
 */
#include "gui/widget/chart/serial_fill.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <exception>
#include <mutex>
#include <vector>

namespace merovane::chart {

void paint_with_serial_fills(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // Already on a pool thread, the paint runs in place rather than holding this thread while
    // waiting for another.
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    const bool started = pool->tryStart([&paint, &done, &failure] {
        try {
            paint();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    if (!started) {
        paint();
        return;
    }
    // The task refers to locals of this function, so returning before the release would leave it
    // with dangling references.
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

void paint_side_by_side(std::span<const std::function<void()>> paints) {
    if (paints.empty())
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore done;
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto run = [&](const std::function<void()>& paint) {
        try {
            paint();
        } catch (...) {
            const std::lock_guard lock(failure_lock);
            // Only the first exception is kept; the remaining paints still run.
            if (!failure)
                failure = std::current_exception();
        }
    };
    int started = 0;
    std::vector<const std::function<void()>*> here;
    for (std::size_t i = 0; i + 1 < paints.size(); ++i) {
        const std::function<void()>* paint = &paints[i];
        if (pool != nullptr && pool->tryStart([paint, &run, &done] {
                run(*paint);
                done.release();
            }))
            ++started;
        else
            here.push_back(paint);
    }
    // The caller always paints the last one itself: three paints start at most two tasks.
    here.push_back(&paints.back());
    for (const std::function<void()>* paint : here)
        run(*paint);
    done.acquire(started);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace merovane::chart
