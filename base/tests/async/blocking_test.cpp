/*
 * Checks how blocking work on other threads meets a runtime. In most tests a coroutine under
 * block_on awaits spawn_blocking or a channel, and what it returns is checked on the test thread.
 * Two tests pin down that virtual time stands still while outside work is pending, be it a
 * spawn_blocking call or a held ExternalWork. The PostTarget test goes the other way: a worker
 * thread posts a result into a JobQueue, which runs nothing until the test thread calls run_for.
 */
#include "base/async/blocking.h"
#include "base/async/mpsc.h"
#include "base/async/post_target.h"
#include "base/async/runtime.h"
#include "base/async/select.h"
#include "base/async/task.h"
#include "base/async/time.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Blocking, TheCallRunsOffTheRuntimeThreadAndItsResultComesBack) {
    Runtime rt(virtual_clock());
    const auto runtime_thread = std::this_thread::get_id();
    auto r = rt.block_on([](std::thread::id runtime_thread) -> asio::awaitable<int> {
        auto value = co_await spawn_blocking([runtime_thread] {
            std::this_thread::sleep_for(20ms); // a real blocking call
            return std::this_thread::get_id() != runtime_thread ? 11 : -1;
        });
        co_await spawn_blocking([] {}); // void calls work too
        co_return value;
    }(runtime_thread));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 11);
}

TEST(Blocking, VirtualTimeDoesNotJumpWhileACallIsInFlight) {
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<bool> {
        auto ex = co_await asio::this_coro::executor;
        auto call = spawn(ex, spawn_blocking([] {
                              std::this_thread::sleep_for(30ms);
                              return 1;
                          }));
        // A 1 s timer races a 30 ms real call: the runtime is not idle while
        // the call runs, so the clock must not move ahead to the timer.
        auto timer = spawn(ex, sleep(1s));
        auto value = co_await call.join();
        // The result is checked for success before it is dereferenced. A timer still pending at
        // this moment shows that virtual time has not reached 1 s.
        co_return value&&* value == 1 && !timer.is_finished();
    }());
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
}

TEST(Blocking, HeldExternalWorkKeepsVirtualTimeFromJumpingPastAReply) {
    Runtime rt(virtual_clock());
    auto [tx, rx] = mpsc::channel<int>(1);
    // Taken before the thread starts and before block_on, so there is no moment at which the
    // runtime sees only the 5 s deadline. Without it the clock would jump to 5 s and index 1 would
    // win.
    ExternalWork owed(rt.executor());
    std::thread usb_thread([tx = std::move(tx), owed = std::move(owed)]() mutable {
        std::this_thread::sleep_for(30ms);
        (void)tx.try_send(4);
        // Must follow try_send: released first, the runtime could find itself idle and jump to the
        // deadline before the item is queued.
        owed.release();
    });
    auto r = rt.block_on([](mpsc::Receiver<int>& rx) -> asio::awaitable<std::size_t> {
        const TimePoint t0 = co_await now();
        auto won = co_await select_in_order(on::recv(rx), on::deadline(t0 + 5s));
        co_return won.index();
    }(rx));
    usb_thread.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 0u); // the reply, not the 5 s time-out
}

TEST(Blocking, AnExceptionFromTheCallIsRethrownInTheTask) {
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<bool> {
        try {
            (void)co_await spawn_blocking([]() -> int { throw std::runtime_error("open failed"); });
        } catch (const std::runtime_error& e) {
            co_return std::string(e.what()) == "open failed";
        }
        co_return false;
    }());
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
}

TEST(PostTarget, ResultsPostedFromTheRuntimeRunOnTheTargetThread) {
    Runtime rt;
    rt.start(1);
    JobQueue gui_queue;
    PostTarget target = gui_queue.target();
    auto delivered_on = std::make_shared<std::thread::id>();
    auto value = std::make_shared<int>(0);
    spawn(rt.executor(),
          [](PostTarget target, std::shared_ptr<std::thread::id> on,
             std::shared_ptr<int> value) -> asio::awaitable<void> {
              co_await sleep(1ms);
              target.deliver(
                  [on, value](std::unique_ptr<int> result) {
                      *on = std::this_thread::get_id();
                      *value = *result;
                  },
                  std::make_unique<int>(99)); // move-only results travel too
          }(target, delivered_on, value))
        .detach();
    // Waits at most 200 rounds of 10 ms, about 2 s, so a lost delivery fails the test instead of
    // hanging it. The loop ends with the first round that ran a job.
    std::size_t ran = 0;
    for (int i = 0; i < 200 && ran == 0; ++i)
        ran = gui_queue.run_for(10ms);
    rt.stop();
    EXPECT_EQ(ran, 1u);
    // The callback wrote both values inside run_for, on this thread, so reading them needs no
    // lock.
    EXPECT_EQ(*value, 99);
    EXPECT_EQ(*delivered_on, std::this_thread::get_id());
}

} // namespace
} // namespace base
