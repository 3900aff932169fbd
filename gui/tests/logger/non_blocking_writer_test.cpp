#include "gui/logger/non_blocking_writer.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace merovane::logger {
namespace {

// A sink that holds the writer thread inside its first write until released.
struct BlockingSink {
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::vector<std::string> lines;
    std::promise<void> entered;
    bool first = true;

    void write(std::string_view line) {
        std::unique_lock lock(mutex);
        lines.emplace_back(line);
        if (first) {
            first = false;
            entered.set_value();
            cv.wait(lock, [&] { return released; });
        }
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
};

TEST(NonBlockingWriter, DropsNewLinesWhenFullWithoutBlocking) {
    BlockingSink sink;
    NonBlockingWriter writer([&](std::string_view l) { sink.write(l); }, 4);
    ASSERT_TRUE(writer.push("line 0"));
    sink.entered.get_future().wait(); // the writer now sits in the sink

    // Run the pushes elsewhere so a blocking push fails the test instead of
    // hanging it.
    auto pushes = std::async(std::launch::async, [&] {
        std::vector<bool> accepted;
        for (int i = 1; i <= 10; ++i)
            accepted.push_back(writer.push("line " + std::to_string(i)));
        return accepted;
    });
    ASSERT_EQ(pushes.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto accepted = pushes.get();
    EXPECT_EQ(std::count(accepted.begin(), accepted.end(), true), 4);
    EXPECT_TRUE(accepted[0] && accepted[3]);
    EXPECT_FALSE(accepted[4]);
    EXPECT_EQ(writer.dropped(), 6u);

    sink.release();
    writer.close();
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4"}));
    EXPECT_FALSE(writer.push("after close"));
}

TEST(NonBlockingWriter, CloseWritesEverythingQueued) {
    std::vector<std::string> lines;
    std::mutex m;
    {
        NonBlockingWriter writer(
            [&](std::string_view l) {
                std::lock_guard lock(m);
                lines.emplace_back(l);
            },
            1000);
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(writer.push(std::to_string(i)));
        writer.close();
        writer.close();
    }
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines.back(), "499");
}

TEST(NonBlockingWriter, AThrowingSinkLosesOnlyThatLine) {
    std::vector<std::string> lines;
    NonBlockingWriter writer(
        [&](std::string_view l) {
            if (l == "bad")
                throw std::runtime_error("disk on fire");
            lines.emplace_back(l);
        },
        8);
    ASSERT_TRUE(writer.push("one"));
    ASSERT_TRUE(writer.push("bad"));
    ASSERT_TRUE(writer.push("two"));
    writer.close();
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST(NonBlockingWriter, CloseFromTheWriterThreadDoesNotDeadlock) {
    // A panic inside the sink flushes the log from the writer thread itself.
    // The writer then detaches and ends on its own, so it must outlive the
    // test: a static one is destroyed only at exit.
    static std::promise<void> done;
    static std::optional<NonBlockingWriter> writer;
    writer.emplace(
        [](std::string_view) {
            writer->close();
            done.set_value();
        },
        8);
    ASSERT_TRUE(writer->push("x"));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(writer->push("y"));
}

TEST(NonBlockingWriter, ClosedFromItsOwnThreadMayBeDestroyedAtOnce) {
    // A writer closed from its own thread detaches and finishes its loop after
    // the owner may already have destroyed the object; it must not touch it.
    std::atomic<NonBlockingWriter*> self{nullptr};
    std::promise<void> detached;
    auto writer = std::make_unique<NonBlockingWriter>(
        [&](std::string_view line) {
            if (line == "a") {
                self.load()->close();
                detached.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        },
        8);
    self = writer.get();
    ASSERT_TRUE(writer->push("a"));
    detached.get_future().wait();
    writer.reset();
    // Give the detached thread time to run to its end inside this test.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The fault this guards against, a use of the destroyed writer, is seen
    // only by AddressSanitizer (as in the CI build); without it the test can
    // pass even when the fault is there.
    SUCCEED();
}

} // namespace
} // namespace merovane::logger
