// A writer thread fed through a bounded queue: callers never wait on the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace merovane::logger {

// Owns a background thread (named "log-writer") that hands queued lines to a
// sink in order. `push` never blocks on the sink: when the queue holds
// `capacity` lines the new line is dropped and counted. `close` writes what is
// queued and ends the thread; afterwards pushes are dropped.
class NonBlockingWriter {
public:
    using Sink = std::function<void(std::string_view line)>;
    static constexpr std::size_t default_capacity = 128'000;

    explicit NonBlockingWriter(Sink sink, std::size_t capacity = default_capacity);
    ~NonBlockingWriter();
    NonBlockingWriter(const NonBlockingWriter&) = delete;
    NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;

    // Queues the line; false when it was dropped (queue full or closed).
    bool push(std::string line);
    // Blocks until every queued line is written, then ends the thread. Safe to
    // call from any thread, the writer thread included, and more than once.
    void close();

    [[nodiscard]] std::uint64_t dropped() const;
    [[nodiscard]] bool is_writer_thread() const;

private:
    // Shared with the thread, so that a writer closed from its own thread (and
    // therefore detached) can finish its last batch after this object is gone.
    struct State {
        Sink sink;
        std::size_t capacity;
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::string> queue;
        bool closing = false;
        std::uint64_t dropped = 0;
    };
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace merovane::logger
