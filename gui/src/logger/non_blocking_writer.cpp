#include "gui/logger/non_blocking_writer.h"

#include <pthread.h>

namespace merovane::logger {

NonBlockingWriter::NonBlockingWriter(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity), thread_([this] { run(); }) {}

NonBlockingWriter::~NonBlockingWriter() {
    close();
}

bool NonBlockingWriter::push(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (closing_ || queue_.size() >= capacity_) {
            ++dropped_;
            return false;
        }
        queue_.push_back(std::move(line));
    }
    wake_.notify_one();
    return true;
}

void NonBlockingWriter::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (!thread_.joinable())
        return;
    // The writer thread cannot wait for itself; it ends after its current batch.
    if (is_writer_thread())
        thread_.detach();
    else
        thread_.join();
}

std::uint64_t NonBlockingWriter::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool NonBlockingWriter::is_writer_thread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void NonBlockingWriter::run() {
    pthread_setname_np(pthread_self(), "log-writer");
    std::deque<std::string> batch;
    while (true) {
        bool last;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            batch.swap(queue_);
            last = closing_;
        }
        for (const auto& line : batch) {
            // A failing sink (a panic while writing, on this thread) loses
            // its line, never the writer: flush_log must still be able to
            // end this thread.
            try {
                sink_(line);
            } catch (...) {
            }
        }
        batch.clear();
        if (last) {
            // Lines queued between the swap and the close were refused, so the
            // queue is empty now.
            return;
        }
    }
}

} // namespace merovane::logger
