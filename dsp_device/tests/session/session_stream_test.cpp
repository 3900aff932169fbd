// The session stream: lazy start, SessionReady first, the handle's parts.
#include "dsp_device/session/app_commands.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace dsp_device::session::testing {
namespace {

using emulator::Unit;

TEST_F(SessionTest, NothingStartsBeforeTheFirstItemIsTaken) {
    auto stream = session_stream({}, SessionDeps{host, answering_device_task(log)});
    bus->plug(Unit::kestavo8({1, 9}));
    rt.run_until_idle();
    EXPECT_FALSE(stream.started());
    EXPECT_EQ(host->live_subscriptions(), 0);
    EXPECT_EQ(bus->open_calls(), 0u);
}

TEST_F(SessionTest, TheHandleReachesTheSessionsChannelsAndCountsRequestsFromZero) {
    start();
    ASSERT_TRUE(handle);
    EXPECT_EQ(collected->size(), 1u) << "only SessionReady so far";
    EXPECT_EQ(handle->command_senders->size(), 0u);
    EXPECT_FALSE(handle->events.is_closed());
    EXPECT_FALSE(handle->retry_requests.is_closed());

    // A command sent before any unit is attached is answered DeviceGone.
    const auto first = submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{});
    EXPECT_EQ(first.request, 0u);
    EXPECT_EQ(first.rejected, CommandRejection::DeviceGone);
    EXPECT_EQ(submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{}).request,
              1u);

    // Events the application puts on the handle's sender come out of the stream.
    ASSERT_TRUE(handle->events.try_send(SessionEvent(default_serial, event::Detached{})));
    rt.run_until_idle();
    EXPECT_EQ(names(), std::vector<std::string_view>{"Detached"});
}

TEST_F(SessionTest, AFullEventChannelHoldsBackTheSupervisorUntilTheStreamIsRead) {
    // A stream nobody reads after SessionReady: capacity 1 takes one Attached,
    // the second waits in the supervisor.
    SessionConfig config;
    config.event_capacity = 1;
    auto stream =
        std::make_shared<SessionStream>(config, SessionDeps{host, answering_device_task(log)});
    auto take_one = [](std::shared_ptr<SessionStream> s,
                       std::shared_ptr<std::vector<Collected>> out) -> asio::awaitable<void> {
        auto item = co_await s->next();
        const base::TimePoint at = co_await base::now();
        out->push_back(Collected{at, std::move(*item)});
    };
    auto ready = base::spawn(rt.executor(), take_one(stream, collected));
    rt.run_until_idle();
    ASSERT_TRUE(ready.is_finished());
    bus->plug(unit_with_serial("0000000000000001"));
    bus->plug(unit_with_serial("0000000000000002"));
    rt.run_until_idle();
    EXPECT_EQ(log->started, 2) << "both units are opened";
    EXPECT_EQ(collected->size(), 1u);

    for (int i = 0; i < 2; ++i) {
        auto next = base::spawn(rt.executor(), take_one(stream, collected));
        rt.run_until_idle();
        ASSERT_TRUE(next.is_finished());
    }
    EXPECT_EQ(names(), (std::vector<std::string_view>{"Attached", "Attached"}));
}

} // namespace
} // namespace dsp_device::session::testing
