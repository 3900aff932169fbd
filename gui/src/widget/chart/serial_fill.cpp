#include "gui/widget/chart/serial_fill.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <exception>

namespace merovane::chart {

void paint_with_serial_fills(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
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
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace merovane::chart
