#include "gui/logger/non_blocking_writer.h"

#include <pthread.h>

namespace merovane::logger {

NonBlockingWriter::NonBlockingWriter(Sink sink, std::size_t capacity)
    : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
    state_->capacity = capacity;
    thread_ = std::thread(&NonBlockingWriter::run, state_);
}

NonBlockingWriter::~NonBlockingWriter() {
    close();
}

bool NonBlockingWriter::push(std::string line) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closing || state_->queue.size() >= state_->capacity) {
            ++state_->dropped;
            return false;
        }
        state_->queue.push_back(std::move(line));
    }
    state_->wake.notify_one();
    return true;
}

void NonBlockingWriter::close() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
    }
    state_->wake.notify_one();
    if (!thread_.joinable())
        return;
    // The writer thread cannot wait for itself; it ends after its current
    // batch, keeping the shared state alive until then.
    if (is_writer_thread())
        thread_.detach();
    else
        thread_.join();
}

std::uint64_t NonBlockingWriter::dropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

bool NonBlockingWriter::is_writer_thread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void NonBlockingWriter::run(std::shared_ptr<State> state) {
    pthread_setname_np(pthread_self(), "log-writer");
    std::deque<std::string> batch;
    while (true) {
        bool last;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->closing || !state->queue.empty(); });
            batch.swap(state->queue);
            last = state->closing;
        }
        for (const auto& line : batch) {
            // A failing sink (a panic while writing, on this thread, already
            // reported; or a write error) loses its line, never the writer:
            // flush_log must still be able to end this thread. Not made a
            // panic here: reporting it would go through this very sink.
            try {
                state->sink(line);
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
