// The device session through libusb on the test bed: a unit whose node this
// user may not open is still identified, its open is tried, and the refusal
// is told with what to do.
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log_capture.h"
#include "dsp_device/session/device_task.h"
#include "dsp_device/session/session_stream.h"
#include "testbed_fixture.h"

namespace dsp_device::usb_testbed::testing {
namespace {

using namespace std::chrono_literals;
using emulator::Unit;

class SessionOnTheTestbed : public OnTheTestbed {
protected:
    // The names of the session's events up to and including the first
    // named `until` (or all that came within the bound, when it never
    // came).
    std::vector<std::string> events_until(session::SessionStream& stream, std::string_view until) {
        auto names = rt.block_on([&]() -> asio::awaitable<std::vector<std::string>> {
            std::vector<std::string> out;
            for (;;) {
                auto item = co_await base::timeout(20s, stream.next());
                if (!item || !*item)
                    co_return out;
                out.emplace_back(session::event_name(**item));
                if (const auto* failed = std::get_if<session::event::OpenFailed>(&(**item).value))
                    open_errors.push_back(failed->error.to_string());
                if (out.back() == until)
                    co_return out;
            }
        }());
        return names ? *names : std::vector<std::string>{};
    }
    session::SessionStream start() {
        return session::session_stream(
            {}, session::SessionDeps{
                    host, [](device::Device unit, base::mpsc::Sender<session::SessionEvent> events,
                             base::mpsc::Receiver<session::CommandEnvelope> commands) {
                        return session::run_device_task(std::move(unit), std::move(events),
                                                        std::move(commands));
                    }});
    }
    std::vector<std::string> open_errors;
};

TEST_F(SessionOnTheTestbed, ANodeThisUserMayNotOpenIsToldWithTheUdevRuleToInstall) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    testbed->plug(unit, PlugOptions{.refuse_open = true});
    auto stream = start();
    const auto names = events_until(stream, "OpenFailed");
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(names.back(), "OpenFailed") << ::testing::PrintToString(names);
    ASSERT_FALSE(open_errors.empty());
    EXPECT_NE(open_errors[0].find("usb i/o error: "), std::string::npos) << open_errors[0];
    const auto warned = logs.with_message(
        "This user may not open the unit's USB device. Install the merovane package, which "
        "grants the logged-in user access to Velmora units, or copy "
        "packaging/70-merovane-units.rules from the source tree to /etc/udev/rules.d/, then "
        "unplug the unit and plug it in again");
    EXPECT_EQ(warned.size(), 1u);
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

} // namespace
} // namespace dsp_device::usb_testbed::testing
