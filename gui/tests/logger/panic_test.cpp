/*
 * Checks what happens between a panic and the end of the process: the message is logged, the log
 * is flushed and the exit code is 101. Most tests start logging in a child process and fail there
 * on the main thread, on another thread or through std::terminate; the parent then checks the exit
 * code, the error output and the log file. A background panic is stored and announced through a
 * notice, and the main thread answers by raising it again. The last two tests run in the test
 * process itself.
 */
#include "base/panic.h"
#include "gui/logger/logging.h"
#include "gui/logger/panic_handler.h"
#include "test_support.h"

#include <functional>
#include <gmock/gmock.h>
#include <pthread.h>
#include <string>

namespace merovane::logger {
namespace {

using merovane::testing::read_text;
using ::testing::HasSubstr;

// A log folder the child process writes and the parent reads afterwards.
std::filesystem::path fresh_folder(std::string_view name) {
    auto folder = merovane::testing::program_temp_folder(name);
    // Text left by an earlier run could satisfy the searches below, so each test starts without
    // the folder.
    std::filesystem::remove_all(folder);
    return folder;
}

std::string log_text(const std::filesystem::path& folder) {
    std::string text;
    std::error_code error;
    // With the error code a missing folder gives empty text instead of an exception, and the
    // caller's searches then report the failure.
    for (const auto& e : std::filesystem::directory_iterator(folder / "Merovane" / "logs", error))
        text += read_text(e.path());
    return text;
}

// May run only once per process, so each caller does it inside its own child.
void start_logging(const std::filesystem::path& folder) {
    (void)init_logging(
        config::Environment::fixed({{"XDG_DATA_HOME", folder.string()}, {"MEROVANE_LOG", "info"}}));
}

std::thread background(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)] {
        // An empty name leaves the thread unnamed, which the log shows as "<unnamed>". Linux
        // refuses names longer than 15 bytes and the result is not checked, so names must be
        // short.
        if (!name.empty())
            pthread_setname_np(pthread_self(), name.c_str());
        // Keeps a panic in the body from escaping the thread, so join() returns and the main
        // thread can react.
        run_task_top(body);
    });
}

// What the application does on BackgroundPanic: log, close, re-raise.
void application_shutdown_after_notice() {
    // Each failed step has its own exit code, so an unexpected code shows where the child stopped:
    // 3 means that no notice came.
    if (!background_panic_notice().wait_for(std::chrono::seconds(3)))
        std::_Exit(3);
    // Has to be logged before the next call, which ends the process when a panic is stored.
    base::warn("merovane::merovane", "A background thread panicked; shutting down");
    rethrow_background_panic();
    std::_Exit(4); // not reached: a panic was stored
}

class PanicDeathTest : public ::testing::Test {
protected:
    // The children start threads of their own, so each runs the program afresh instead of
    // continuing from a fork of the test process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PanicDeathTest, MainThreadPanicFlushesAndExits101) {
    auto folder = fresh_folder("merovane-panic-main");
    // The child never calls flush_log or _Exit, so both the complete log and the code 101 come
    // from the panic handling.
    EXPECT_EXIT(
        {
            start_logging(folder);
            base::info("merovane::screen", "before the panic");
            base::panic("zpk2sos failed to consume all the poles.");
        },
        ::testing::ExitedWithCode(101),
        "thread 'main' panicked at an unknown location:\nzpk2sos failed to consume all the poles.");
    auto text = log_text(folder);
    EXPECT_THAT(text, HasSubstr("before the panic"));
    EXPECT_THAT(text, HasSubstr("ERROR main merovane::logger: Panicked: zpk2sos failed to consume "
                                "all the poles. thread=main location=an unknown location "
                                "backtrace=disabled backtrace\n"));
}

TEST_F(PanicDeathTest, BackgroundPanicWakesTheApplicationWhichExits101) {
    auto folder = fresh_folder("merovane-panic-background");
    // Exit code 5 would mean that base::panic returned to its caller.
    EXPECT_EXIT(
        {
            start_logging(folder);
            auto worker = background("", [] {
                base::panic("index out of range");
                std::_Exit(5); // the panic unwinds past this
            });
            worker.join();
            application_shutdown_after_notice();
        },
        ::testing::ExitedWithCode(101), "index out of range");
    auto text = log_text(folder);
    EXPECT_THAT(text, HasSubstr("Panicked: index out of range thread=<unnamed>"));
    EXPECT_THAT(text, HasSubstr("A background thread panicked; shutting down"));
    // The stored text is the message followed by the thread and the place in brackets, and it is
    // logged again before the panic is re-raised.
    EXPECT_THAT(text, HasSubstr("Re-raising a background panic on the main thread panic=index out "
                                "of range (on thread <unnamed>, at an unknown location)\n"));
    // This is the watchdog's line, so its absence shows that the shutdown finished before the
    // watchdog stepped in.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("didn't complete in time")));
}

TEST_F(PanicDeathTest, OnlyTheFirstOfTwoBackgroundPanicsIsKept) {
    auto folder = fresh_folder("merovane-panic-two");
    // Joining the first thread before starting the second fixes which panic comes first. Exit code
    // 6 means that the second one replaced it.
    EXPECT_EXIT(
        {
            start_logging(folder);
            auto first = background("worker-1", [] { base::panic("first"); });
            first.join();
            auto second = background("worker-2", [] { base::panic("second"); });
            second.join();
            if (first_panic_message() != "first (on thread worker-1, at an unknown location)")
                std::_Exit(6);
            application_shutdown_after_notice();
        },
        ::testing::ExitedWithCode(101), "second");
    auto text = log_text(folder);
    EXPECT_THAT(text, HasSubstr("Panicked: first thread=worker-1"));
    // Both panics are logged when they happen; only the stored one is raised again.
    EXPECT_THAT(text, HasSubstr("Panicked: second thread=worker-2"));
    EXPECT_THAT(text, HasSubstr("panic=first (on thread worker-1"));
}

TEST_F(PanicDeathTest, WatchdogExitsWhenTheShutdownStalls) {
    auto folder = fresh_folder("merovane-panic-watchdog");
    // The sleep is an upper limit: the watchdog must end the process within these 20 seconds, or
    // the child exits with 7.
    EXPECT_EXIT(
        {
            start_logging(folder);
            auto start = std::chrono::steady_clock::now();
            background("", [] { base::panic("stuck"); }).join();
            // A GUI that never reacts.
            std::this_thread::sleep_for(std::chrono::seconds(20));
            (void)start;
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(101), "stuck");
    auto text = log_text(folder);
    // The watchdog's line reaches the file, so a background panic must leave the file output open.
    EXPECT_THAT(text, HasSubstr("ERROR panic-watchdog merovane::logger: Shutdown after a panic "
                                "didn't complete in time; exiting\n"));
}

TEST_F(PanicDeathTest, AMainThreadPanicAfterABackgroundOneExitsAtOnce) {
    auto folder = fresh_folder("merovane-panic-both");
    // The main thread does not wait for the notice here; its own panic ends the process although
    // another one is already stored.
    EXPECT_EXIT(
        {
            start_logging(folder);
            background("", [] { base::panic("background first"); }).join();
            base::panic("then main");
        },
        ::testing::ExitedWithCode(101), "then main");
    auto text = log_text(folder);
    EXPECT_THAT(text, HasSubstr("Panicked: then main thread=main"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("didn't complete in time")));
}

TEST_F(PanicDeathTest, AnUncaughtExceptionOnAThreadTakesTheSamePath) {
    auto folder = fresh_folder("merovane-panic-terminate");
    // This thread does not use run_task_top, so the exception reaches std::terminate. That still
    // has to store a panic and give the notice, or the child exits with 3 or 4.
    EXPECT_EXIT(
        {
            start_logging(folder);
            std::thread([] { throw std::runtime_error("escaped"); }).detach();
            application_shutdown_after_notice();
        },
        ::testing::ExitedWithCode(101), "uncaught exception: escaped");
    EXPECT_THAT(log_text(folder), HasSubstr("Panicked: uncaught exception: escaped"));
}

TEST_F(PanicDeathTest, TerminateOnTheMainThreadExits101) {
    // No exception is active, so there is no message to quote and a fixed text is shown instead.
    EXPECT_EXIT(
        {
            start_logging(fresh_folder("merovane-panic-terminate-main"));
            std::terminate();
        },
        ::testing::ExitedWithCode(101), "std::terminate called without an active exception");
}

TEST(PanicHandler, NoStoredPanicMeansANormalEnd) {
    // Must simply return. This relies on the other tests panicking only in child processes, which
    // leaves nothing stored in this one.
    rethrow_background_panic();
    EXPECT_EQ(first_panic_message(), "");
}

TEST(PanicNotifier, KeepsOnePermitForTheNextWaitOrWaker) {
    // A notify() with nobody waiting is remembered for one wait: the first wait after it succeeds
    // and the next times out.
    PanicNotifier n;
    EXPECT_FALSE(n.wait_for(std::chrono::milliseconds(1)));
    n.notify();
    EXPECT_TRUE(n.wait_for(std::chrono::milliseconds(1)));
    EXPECT_FALSE(n.wait_for(std::chrono::milliseconds(1)));
    n.notify();
    int woken = 0;
    // The unused permit from the line above goes to the waker as soon as it is set, so woken is 1
    // before another notify(). Later calls reach the waker directly.
    n.set_waker([&] { ++woken; });
    EXPECT_EQ(woken, 1);
    n.notify();
    EXPECT_EQ(woken, 2);
}

} // namespace
} // namespace merovane::logger
