/*
 * Tests upgrade_with_progress() on its own, with fake upgrades on a virtual clock in place of a
 * unit. A fake upgrade publishes phases into a watch channel, which keeps just the latest value,
 * and the function under test forwards them as events while the upgrade runs. The pauses between
 * phases therefore decide whether each one is seen or some coalesce. The tests cover order, a full
 * or closed event channel, absent values and cancellation.
 */
#include "base/async/mpsc.h"
#include "base/async/runtime.h"
#include "base/async/time.h"
#include "base/async/watch.h"
#include "dsp_device/session/command_executor.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace dsp_device::session_test {
namespace {

using namespace dsp_device::session;
using namespace std::chrono_literals;
using capability::firmware::ProgressSender;
using capability::firmware::ProgressValue;
using capability::firmware::UpgradePhase;
namespace phase = capability::firmware::phase;

// Dereferenced without a check, so the literal must stay one that parses.
const dsp_protocol::SerialNumber serial = *dsp_protocol::parse_serial_number("0123456789ABCDEF");

// One step of a fake upgrade: publish a phase, then pause (or not).
struct Step {
    UpgradePhase phase;
    base::Duration pause;
};

// Publishes the steps as the upgrade operation would, and yields `result`;
// it owns the sending side, so the channel closes when it ends.
asio::awaitable<int> fake_upgrade(ProgressSender progress, std::vector<Step> steps, int result,
                                  std::vector<base::TimePoint>* published) {
    // The steps are taken by value because the coroutine starts only when awaited and must own
    // them by then. The published vector is the caller's and has to outlive the run.
    for (const auto& s : steps) {
        progress.publish(ProgressValue(s.phase));
        published->push_back(co_await base::now());
        // A zero pause skips the sleep altogether, so the next phase may overwrite this one before
        // the forwarder has read it.
        if (s.pause > base::Duration::zero())
            co_await base::sleep(s.pause);
    }
    co_return result;
}

struct Run {
    int result = 0;
    std::vector<UpgradePhase> forwarded;
    std::size_t events_when_returned = 0;
};

asio::awaitable<Run> run_upgrade(std::vector<Step> steps, base::mpsc::Sender<SessionEvent> events,
                                 base::mpsc::Receiver<SessionEvent>* rx,
                                 std::vector<base::TimePoint>* published) {
    // Starts without a value, so there is nothing to forward before the first publish.
    auto channel = base::watch::channel<ProgressValue>(std::nullopt);
    auto op = fake_upgrade(std::move(channel.sender), std::move(steps), 42, published);
    Run run;
    run.result =
        co_await upgrade_with_progress(std::move(op), std::move(channel.receiver), events, serial);
    // Reads with try_recv() and without any wait after the result, so an event sent late would be
    // missed and the comparison would fail. Tests that read the channel themselves, or have closed
    // it, pass null and get an empty forwarded list.
    if (rx) {
        while (auto e = rx->try_recv()) {
            ++run.events_when_returned;
            const auto& unit = *e->unit();
            EXPECT_EQ(unit.serial_number, serial);
            run.forwarded.push_back(std::get<event::UpgradeProgress>(unit.event).progress);
        }
    }
    co_return run;
}

TEST(UpgradeProgress, EveryPhaseReachesTheEventChannelInOrderBeforeTheResult) {
    base::Runtime rt{base::virtual_clock()};
    auto channel = base::mpsc::channel<SessionEvent>(32);
    std::vector<base::TimePoint> published;
    const std::vector<Step> steps{
        {phase::Announced{}, 1s},
        {phase::Preparing{dsp_protocol::ImageHalf::None}, 1s},
        {phase::Streaming{dsp_protocol::ImageHalf::None, 512, 1024}, 1s},
        {phase::Streaming{dsp_protocol::ImageHalf::None, 1024, 1024}, 1s},
        {phase::Committed{}, 0s},
    };
    // The one-second pauses give the forwarder a turn after each phase. Committed has no pause
    // after it, so it arrives only if the last value is still forwarded once the upgrade has
    // ended.
    auto run = rt.block_on(run_upgrade(steps, channel.sender, &channel.receiver, &published));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, 42);
    std::vector<UpgradePhase> expected;
    for (const auto& s : steps)
        expected.push_back(s.phase);
    // Every event is already on the channel when the result comes back.
    EXPECT_EQ(run->forwarded, expected);
}

TEST(UpgradeProgress, PhasesPublishedTogetherMayCoalesceButTheLastArrives) {
    base::Runtime rt{base::virtual_clock()};
    auto channel = base::mpsc::channel<SessionEvent>(32);
    std::vector<base::TimePoint> published;
    std::vector<Step> steps{{phase::Announced{}, 1s}};
    // Eight phases from 512 to 4096 and then Failed follow one another without a pause. Between
    // two and ten events may arrive, as only the first and the last are certain.
    for (std::uint32_t sent = 512; sent <= 4096; sent += 512)
        steps.push_back({phase::Streaming{dsp_protocol::ImageHalf::None, sent, 4096}, 0s});
    steps.push_back({phase::Failed{3}, 0s});
    auto run = rt.block_on(run_upgrade(steps, channel.sender, &channel.receiver, &published));
    ASSERT_TRUE(run);
    ASSERT_FALSE(run->forwarded.empty());
    EXPECT_EQ(run->forwarded.front(), UpgradePhase(phase::Announced{}));
    EXPECT_EQ(run->forwarded.back(), UpgradePhase(phase::Failed{3}));
    // What arrives is an in-order subsequence of what was published.
    std::size_t at = 0;
    for (const auto& p : run->forwarded) {
        while (at < steps.size() && !(steps[at].phase == p))
            ++at;
        ASSERT_LT(at, steps.size()) << "out of order or never published";
        // Moves past the match, so a phase forwarded twice but published once fails as well.
        ++at;
    }
}

TEST(UpgradeProgress, AFullEventChannelSlowsTheForwarderNotTheUpgrade) {
    base::Runtime rt{base::virtual_clock()};
    // With a single place, Announced fills the channel and the next event has to wait for the
    // drainer.
    auto channel = base::mpsc::channel<SessionEvent>(1);
    std::vector<base::TimePoint> published;
    const std::vector<Step> steps{
        {phase::Announced{}, 1s},
        {phase::Preparing{dsp_protocol::ImageHalf::None}, 1s},
        {phase::Committed{}, 0s},
    };
    // Drain one event every 10 s from another task.
    auto drainer = [](base::mpsc::Receiver<SessionEvent>* rx,
                      std::vector<UpgradePhase>* seen) -> asio::awaitable<void> {
        for (;;) {
            // Sleeps before it receives, so the first place becomes free only at 10 s, long after
            // the upgrade has published its last phase.
            co_await base::sleep(10s);
            auto e = co_await rx->recv();
            if (!e)
                co_return;
            seen->push_back(std::get<event::UpgradeProgress>(e->unit()->event).progress);
        }
    };
    std::vector<UpgradePhase> seen;
    auto drain_task = base::spawn(rt.executor(), drainer(&channel.receiver, &seen));
    const auto start = rt.now();
    auto run = rt.block_on(run_upgrade(steps, channel.sender, nullptr, &published));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, 42);
    ASSERT_EQ(published.size(), 3u);
    // The upgrade published on its own schedule while events waited for room.
    EXPECT_EQ(published[2] - start, 2s);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), UpgradePhase(phase::Announced{}));
    // The test still holds a sender, so recv() would never report the end and the drainer has to
    // be aborted. Running until idle lets it unwind while the receiver and the vector it points to
    // still exist.
    drain_task.abort();
    rt.run_until_idle();
}

TEST(UpgradeProgress, AGoneEventReceiverDoesNotStopTheUpgrade) {
    base::Runtime rt{base::virtual_clock()};
    auto channel = base::mpsc::channel<SessionEvent>(4);
    // Assigning an empty receiver destroys the real one and so closes the channel before the
    // upgrade begins.
    channel.receiver = {};
    std::vector<base::TimePoint> published;
    const std::vector<Step> steps{{phase::Announced{}, 1s}, {phase::Committed{}, 1s}};
    auto run = rt.block_on(run_upgrade(steps, channel.sender, nullptr, &published));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, 42);
    EXPECT_EQ(published.size(), 2u);
}

TEST(UpgradeProgress, AnAbsentValueSendsNothing) {
    base::Runtime rt{base::virtual_clock()};
    auto events = base::mpsc::channel<SessionEvent>(4);
    // The channel already holds Announced when the forwarder gets it. Neither this starting value
    // nor the empty one sent later may become an event.
    auto progress = base::watch::channel<ProgressValue>(ProgressValue(phase::Announced{}));
    auto body = [](ProgressSender sender) -> asio::awaitable<int> {
        co_await base::sleep(1s);
        sender.send(std::nullopt);
        // Keeps the upgrade running after the empty value, so the forwarder meets it while still
        // waiting and not only at the end.
        co_await base::sleep(1s);
        co_return 1;
    };
    auto op = body(std::move(progress.sender));
    auto r = rt.block_on(
        upgrade_with_progress(std::move(op), std::move(progress.receiver), events.sender, serial));
    ASSERT_TRUE(r);
    EXPECT_FALSE(events.receiver.try_recv());
}

// Sets its flag when the operation's frame is destroyed.
struct Unwound {
    bool* flag;
    ~Unwound() { *flag = true; }
};

asio::awaitable<int> endless_upgrade(ProgressSender progress, bool* unwound) {
    // The loop below never ends, so this guard's destructor can run only when the coroutine frame
    // is destroyed.
    Unwound guard{unwound};
    progress.publish(ProgressValue(phase::Announced{}));
    for (;;)
        co_await base::sleep(1s);
}

// Holds the channel and the upgrade in one coroutine, so aborting the task that runs it must also
// take down the nested upgrade.
asio::awaitable<int> forwarded_endless(base::mpsc::Sender<SessionEvent> events, bool* unwound) {
    auto channel = base::watch::channel<ProgressValue>(std::nullopt);
    auto op = endless_upgrade(std::move(channel.sender), unwound);
    co_return co_await upgrade_with_progress(std::move(op), std::move(channel.receiver), events,
                                             serial);
}

TEST(UpgradeProgress, AbortingTheTaskCancelsTheUpgradeAtItsWait) {
    base::Runtime rt{base::virtual_clock()};
    auto channel = base::mpsc::channel<SessionEvent>(4);
    bool unwound = false;
    auto task = base::spawn(rt.executor(), forwarded_endless(channel.sender, &unwound));
    rt.run_for(5s);
    // After 5 s the upgrade is in one of its one-second sleeps, and nothing has ended it yet.
    EXPECT_FALSE(unwound);
    EXPECT_TRUE(channel.receiver.try_recv()); // the announcement was forwarded
    task.abort();
    // The abort needs the runtime to run again before the frames unwind. This must happen before
    // the test returns, because the guard writes to a local flag.
    rt.run_for(5s);
    EXPECT_TRUE(unwound);
    EXPECT_TRUE(task.is_finished());
}

} // namespace
} // namespace dsp_device::session_test
