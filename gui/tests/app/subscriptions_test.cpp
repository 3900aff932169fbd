// Which sources the application runs for which state, and that the ones
// that stay are never restarted.
#include "app_support.h"
#include "gui/app/boot.h"
#include "gui/app/subscription.h"
#include "gui/app/update.h"
#include "ui/testing/harness.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace merovane::app {
namespace {

using namespace std::chrono_literals;
using Harness = ui::testing::Harness<AppState, Message>;

// A set drops order and duplicates, so comparing two of them says which sources run but not how
// often one is listed.
std::set<std::string> identities(const AppState& state) {
    std::set<std::string> out;
    const ui::Subscription<Message> sub = subscription(state, apptest::test_context());
    for (const auto& s : sub.sources())
        out.insert(s.identity);
    return out;
}

const std::string panic_id = "stream:background-panic";
// The identity contains the period in nanoseconds: 3000000000 is 3 s, and the two below are 1 s
// and 250 ms. Changing an interval therefore changes the identity, and these strings with it.
const std::string system_timer = "every:3000000000:system";
const std::string reconnect_timer = "every:1000000000:reconnect";
const std::string geometry_timer = "every:250000000:geometry";

TEST(Subscription, TimersRunOnlyWhileTheirStateNeedsThem) {
    AppState idle;
    // These four run even in a default state. Each case below compares the full set, so a timer
    // that starts without need fails just as a missing one does.
    const std::set<std::string> always{panic_id, "layerless-keys:shortcuts", "window:windows",
                                       "stream:termination"};
    EXPECT_EQ(identities(idle), always);

    AppState about = idle;
    about.modal = modal::About{};
    auto want = always;
    want.insert(system_timer);
    EXPECT_EQ(identities(about), want);

    AppState waiting = idle;
    waiting.modal = modal::DeviceNotReconnected{ui::TimePoint{}, {}, false};
    want = always;
    want.insert(reconnect_timer);
    EXPECT_EQ(identities(waiting), want);
    // The dialog is still open, but after the timeout there is nothing left to count down. The
    // timer depends on this flag as well as on the modal.
    std::get<modal::DeviceNotReconnected>(*waiting.modal).timed_out = true;
    EXPECT_EQ(identities(waiting), always);

    AppState moved = idle;
    moved.geometry_changed_at = ui::TimePoint{};
    want = always;
    want.insert(geometry_timer);
    EXPECT_EQ(identities(moved), want);
}

TEST(Subscription, AboutRefreshesItsReportEveryThreeSeconds) {
    auto [state, open] = boot(config::Config{}, std::nullopt, std::nullopt);
    Harness h(apptest::test_program(), std::move(state));
    h.run(open);
    // Answers the system queries left over from the start, so that none of them is mistaken for
    // the timer's query below. The call returns false when no query is waiting, which ends the
    // loop.
    while (h.complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{})) {
    }
    h.dispatch(ShowAbout{ui::SystemInfo{}});
    const auto running = h.core().running_sources();
    EXPECT_NE(std::find(running.begin(), running.end(), system_timer), running.end());

    // 2900 ms stays just short of the 3 s period and must bring no query; another 200 ms makes
    // 3100 ms and crosses it.
    h.advance(2900ms);
    EXPECT_FALSE(h.find_effect<ui::effect::QuerySystemInfo>().has_value());
    h.advance(200ms);
    ASSERT_TRUE(h.find_effect<ui::effect::QuerySystemInfo>().has_value());
    ui::SystemInfo fresh;
    fresh.cpu = "Fresh CPU";
    ASSERT_TRUE(h.complete<ui::effect::QuerySystemInfo>(fresh));
    ASSERT_TRUE(h.state().modal.has_value());
    EXPECT_EQ(std::get<modal::About>(*h.state().modal).system.cpu, "Fresh CPU");

    // Many messages later the panic notice is still the first one started.
    for (int i = 0; i < 5; ++i)
        h.dispatch(TelemetryTab{static_cast<std::uint8_t>(i)});
    // A count of 1 means the source was started once and then left running through the messages,
    // the clock steps and the refreshed report.
    EXPECT_EQ(h.core().starts_of(panic_id), 1U);
    EXPECT_EQ(h.core().starts_of(system_timer), 1U);
}

} // namespace
} // namespace merovane::app
