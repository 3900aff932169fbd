/*
 * Tests the life of a task from spawn to its end. spawn puts a coroutine on the runtime and
 * returns a handle, through which the task is joined, aborted or detached; the outcome is a value
 * or a JoinError. The abort tests choose the moment with care: before the first run, during a
 * sleep, or just as an item arrives. Two further tests destroy a runtime with tasks still waiting
 * and use DestroyFlag to see that their coroutine frames are destroyed too.
 */
#include "base/async/mpsc.h"
#include "base/async/oneshot.h"
#include "base/async/runtime.h"
#include "base/async/select.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace base {
namespace {

using namespace std::chrono_literals;

// The span is taken by value, so the coroutine frame owns it for as long as the task sleeps.
asio::awaitable<int> answer_after(Duration span) {
    co_await sleep(span);
    co_return 42;
}

TEST(Task, JoinDeliversTheValue) {
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<int> {
        auto handle = spawn(co_await asio::this_coro::executor, answer_after(1s));
        auto outcome = co_await handle.join();
        // Any join error becomes -1, which cannot be mistaken for the expected 42.
        co_return outcome ? *outcome : -1;
    }());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 42);
}

TEST(Task, AnAbortedTaskNeverDelivers) {
    Runtime rt(virtual_clock());
    auto [tx, rx] = mpsc::channel<int>(4);
    auto handle = spawn(rt.executor(), [](mpsc::Sender<int> tx) -> asio::awaitable<int> {
        co_await sleep(10s);
        (void)tx.try_send(1);
        co_return 1;
    }(tx));
    // Brings the task into its 10 s sleep, so the abort meets a suspended body and the send after
    // the sleep is never reached.
    rt.run_for(1s);
    handle.abort();
    rt.run_until_idle();
    EXPECT_TRUE(handle.is_finished());
    EXPECT_EQ(rx.try_recv().error(), mpsc::RecvFailure::Empty);
    // The result has two layers: the outer one tells whether there is an outcome to take, the
    // inner one is the value or the JoinError.
    auto outcome = handle.try_take();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error(), JoinError::Aborted);
}

TEST(Task, AbortBeforeTheFirstRunSkipsTheBody) {
    Runtime rt(virtual_clock());
    bool ran = false;
    auto handle = spawn(rt.executor(), [](bool& ran) -> asio::awaitable<void> {
        ran = true;
        co_return;
    }(ran));
    // The runtime has not been driven since the spawn, so the body has not begun and the abort can
    // still keep it from starting.
    handle.abort();
    rt.run_until_idle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(handle.try_take()->error(), JoinError::Aborted);
}

TEST(Task, AbortWinsEvenOverABodyThatSwallowsTheCancellation) {
    Runtime rt(virtual_clock());
    int waits_survived = 0;
    auto handle = spawn(rt.executor(), [](int& survived) -> asio::awaitable<int> {
        for (int i = 0; i < 3; ++i) {
            // The abort surfaces as an exception from the sleep, and this body swallows it and
            // tries to sleep again. The later sleeps must fail as well: one that ran its full hour
            // would raise the count above 0.
            try {
                co_await sleep(1h);
                ++survived;
            } catch (const std::exception&) {
            }
        }
        co_return 7;
    }(waits_survived));
    rt.run_for(1s);
    handle.abort();
    rt.run_until_idle();
    EXPECT_EQ(waits_survived, 0);
    // The body may reach its co_return 7, but the abort decides the outcome.
    EXPECT_EQ(handle.try_take()->error(), JoinError::Aborted);
}

TEST(Task, AnExceptionInTheBodyIsReportedAsFailedAndLogged) {
    ScopedLogCapture capture;
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<int> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would come out
        // of the plain call, before block_on is entered.
        co_return 0;
    }());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), JoinError::Failed);
    EXPECT_EQ(to_string(r.error()), "task ended with an exception");
    ASSERT_EQ(capture.with_message("a task ended with an exception").size(), 1u);
}

TEST(Task, DroppingAHandleDetachesWhileAbortOnDropStops) {
    Runtime rt(virtual_clock());
    auto [tx, rx] = mpsc::channel<std::string>(4);
    auto body = [](mpsc::Sender<std::string> tx, std::string name) -> asio::awaitable<void> {
        co_await sleep(5s);
        (void)tx.try_send(name);
    };
    { auto detached = spawn(rt.executor(), body(tx, "detached")); }
    { AbortOnDrop guard(spawn(rt.executor(), body(tx, "guarded"))); }
    // Both tasks would wake at 5 s, but both handles are already gone. Only the task whose plain
    // handle was dropped lives on to send its name.
    rt.run_until_idle();
    EXPECT_EQ(rx.try_recv().value(), "detached");
    EXPECT_EQ(rx.try_recv().error(), mpsc::RecvFailure::Empty);
}

TEST(Task, BlockOnReportsStalledWhenEveryTaskWaitsForever) {
    Runtime rt(virtual_clock());
    // The sender stays alive in the test, so the receive neither ends nor gets an item. With no
    // timer pending either, block_on gives up with Stalled instead of hanging.
    auto [tx, rx] = mpsc::channel<int>(1);
    auto r = rt.block_on([](mpsc::Receiver<int> rx) -> asio::awaitable<int> {
        auto item = co_await rx.recv();
        co_return item.value_or(-1);
    }(std::move(rx)));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), JoinError::Stalled);
}

struct DestroyFlag {
    explicit DestroyFlag(std::shared_ptr<bool> flag) : destroyed(std::move(flag)) {}
    DestroyFlag(DestroyFlag&& other) noexcept = default; // leaves `other` without a flag
    // A moved-from flag is null and stays silent, so the value turns true only when the object
    // that finally holds it dies, here the parameter in the coroutine frame.
    ~DestroyFlag() {
        if (destroyed)
            *destroyed = true;
    }
    std::shared_ptr<bool> destroyed;
};

TEST(Task, DestroyingTheRuntimeDestroysWaitingTasks) {
    auto destroyed = std::make_shared<bool>(false);
    {
        Runtime rt(virtual_clock());
        // The task owns both ends of a channel it waits on: a cycle that only
        // the runtime's shutdown can break (LeakSanitizer checks it does).
        auto [tx, rx] = mpsc::channel<int>(1);
        auto handle = spawn(rt.executor(),
                            [](mpsc::Sender<int> tx, mpsc::Receiver<int> rx,
                               DestroyFlag flag) -> asio::awaitable<void> {
                                (void)co_await rx.recv();
                                (void)tx;
                                (void)flag;
                            }(std::move(tx), std::move(rx), DestroyFlag{destroyed}));
        // Starts the task and brings it to its receive, so the runtime is destroyed with a
        // suspended frame that owns live objects.
        rt.run_until_idle();
        EXPECT_FALSE(*destroyed);
        // Gives up the handle, leaving the task to the runtime alone.
        handle.detach();
    }
    EXPECT_TRUE(*destroyed);
}

TEST(Task, WorkerThreadsRunTasksInParallelWithTheCaller) {
    Runtime rt;
    rt.start(2);
    auto r = rt.block_on([]() -> asio::awaitable<int> {
        auto ex = co_await asio::this_coro::executor;
        auto a = spawn(ex, answer_after(5ms));
        auto b = spawn(ex, answer_after(1ms));
        // The second task sleeps for less time than the first but is joined after it, so a join
        // must also work on a task that may already have finished. The sum is 42 + 42 = 84.
        auto ra = co_await a.join();
        auto rb = co_await b.join();
        co_return *ra + *rb;
    }());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 84);
    rt.stop();
}

TEST(Task, AnAbortedSelectTakesNothingAndJoinReportsAborted) {
    Runtime rt(virtual_clock());
    auto commands = mpsc::channel<int>(4);
    auto reply = oneshot::channel<int>();
    auto waiter = spawn(
        rt.executor(),
        [](mpsc::Receiver<int>& commands, oneshot::Receiver<int>& reply) -> asio::awaitable<int> {
            auto won = co_await select_in_order(on::recv(commands), on::recv(reply));
            co_return static_cast<int>(won.index());
        }(commands.receiver, reply.receiver));
    // Brings the waiter into its select before the abort, so there is a real wait to cancel.
    rt.run_until_idle();
    waiter.abort();
    ASSERT_TRUE(commands.sender.try_send(3)); // arrives as the abort is being handled
    auto joined = rt.block_on([](JoinHandle<int>& waiter) -> asio::awaitable<bool> {
        auto outcome = co_await waiter.join();
        co_return !outcome && outcome.error() == JoinError::Aborted;
    }(waiter));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(*joined);
    // The command became ready after the abort was requested, but the cancelled select must not
    // take it, so a later reader still gets the 3.
    EXPECT_EQ(commands.receiver.try_recv().value(), 3);
}

TEST(Task, DestroyingARunningProductionRuntimeStopsItsThreadsAndTasks) {
    auto destroyed = std::make_shared<bool>(false);
    {
        // This runtime uses the real clock and no stop() is called, so its destructor has to end
        // the two threads and cancel the sleep of one hour rather than wait for it.
        Runtime rt;
        rt.start(2);
        spawn(rt.executor(),
              [](DestroyFlag flag) -> asio::awaitable<void> {
                  co_await sleep(1h);
                  (void)flag;
              }(DestroyFlag{destroyed}))
            .detach();
        // Shows that the runtime still serves other work while the detached task sleeps.
        auto r = rt.block_on([]() -> asio::awaitable<int> { co_return 1; }());
        ASSERT_TRUE(r);
    }
    EXPECT_TRUE(*destroyed);
}

} // namespace
} // namespace base
