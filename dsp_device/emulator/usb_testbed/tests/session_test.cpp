// The device session through libusb on the test bed: a unit whose node this
// user may not open is still identified, its open is tried, and the refusal
// is told with what to do; a unit that leaves in the middle of its load ends
// its session without a hang; a unit plugged in again is read anew.
#include "base/async/blocking.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log_capture.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/session/device_task.h"
#include "dsp_device/session/session_stream.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "testbed_fixture.h"

namespace dsp_device::usb_testbed::testing {
namespace {

using namespace std::chrono_literals;
using emulator::Unit;

class SessionOnTheTestbed : public OnTheTestbed {
protected:
    void TearDown() override {
        // Channel ends must not outlive the runtime that woke their waiters.
        handle.reset();
        // With the session's stream gone, each unit's task ends and gives
        // its interface back once the runtime runs it; a task left waiting
        // on a transfer would outlive the runtime and be destroyed later on
        // the host's thread.
        if (testbed) {
            for (const auto& unit : plugged)
                EXPECT_TRUE(released(unit)) << "a unit's task ended with its session";
        }
        OnTheTestbed::TearDown();
    }
    // Plugs the unit in, remembering it for the end of the test.
    std::uint8_t plug(const std::shared_ptr<Unit>& unit, PlugOptions options = {}) {
        plugged.push_back(unit);
        return testbed->plug(unit, options);
    }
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
                if (const auto* ready = std::get_if<session::event::SessionReady>(&(**item).value))
                    handle = ready->handle;
                if (const auto* unit = (**item).unit())
                    if (const auto* read = std::get_if<session::event::ProfileRead>(&unit->event))
                        profiles_read.push_back(read->profile);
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
    // Whether the unit's interface is given back within the bound. The
    // session's tasks run only while the runtime is driven, and the unit's
    // task may still be ending when its Detached event arrives: the wait
    // drives the runtime while a blocking thread waits for the release.
    bool released(const std::shared_ptr<Unit>& unit) {
        auto wait = [&] { return testbed->wait_until_released(unit, 10s); };
        const auto given_back = rt.block_on(
            [&]() -> asio::awaitable<bool> { co_return co_await base::spawn_blocking(wait); }());
        return given_back && *given_back;
    }
    std::vector<std::string> open_errors;
    std::vector<std::shared_ptr<const dsp_protocol::DeviceProfile>> profiles_read;
    // Keeps the session's command side, as the application does.
    std::optional<session::SessionHandle> handle;
    std::vector<std::shared_ptr<Unit>> plugged;
};

std::size_t count(const std::vector<std::string>& names, std::string_view name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// A Kestavo-8 whose four slots hold the default profile named `name`, and
// whose connect summary reports them stored.
std::shared_ptr<Unit> unit_with_profiles(const std::string& name) {
    auto unit = Unit::kestavo8({1, 9});
    auto fw = emulator::install_firmware(*unit);
    auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    profile.meta.name = *dsp_protocol::ProfileName::from_text(name);
    for (auto& slot : fw->slots)
        slot = *dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2,
                                                dsp_protocol::Model::Kestavo8);
    unit->state().summary.slots = {emulator::SlotImage{0, 1, name}, emulator::SlotImage{0, 1, name},
                                   emulator::SlotImage{0, 1, name},
                                   emulator::SlotImage{0, 1, name}};
    return unit;
}

TEST_F(SessionOnTheTestbed, ANodeThisUserMayNotOpenIsToldWithTheUdevRuleToInstall) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    plug(unit, PlugOptions{.refuse_open = true});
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

struct LeaveCase {
    const char* name;
    // The request the unit leaves the bus at, and which of them.
    std::uint8_t request;
    std::size_t occurrence;
};
void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class LeavingMidLoad : public SessionOnTheTestbed,
                       public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingMidLoad, TheSessionEndsTheUnitsTaskAndGoesOnWatching) {
    auto unit = unit_with_profiles("First");
    unit->add_fault(emulator::on_nth_request(GetParam().request, GetParam().occurrence,
                                             emulator::fault::Disconnect{}));
    plug(unit);
    auto stream = start();
    const auto names = events_until(stream, "Detached");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Detached") << ::testing::PrintToString(names);
    EXPECT_EQ(count(names, "Attached"), 1u) << ::testing::PrintToString(names);
    EXPECT_LT(profiles_read.size(), 4u) << "the unit left before its last profile";
    EXPECT_TRUE(released(unit)) << "the unit's task gave its interface back";
    EXPECT_FALSE(unit->claimed());
    EXPECT_EQ(unit->pending_transfers(), 0u) << "nothing is left in flight";

    // The session still hears the bus: another unit is attached and read.
    profiles_read.clear();
    plug(unit_with_profiles("Second"));
    std::vector<std::string> more;
    for (int i = 0; i < 4 && profiles_read.size() < 4; ++i) {
        auto next = events_until(stream, "ProfileRead");
        more.insert(more.end(), next.begin(), next.end());
        if (next.empty())
            break;
    }
    ASSERT_EQ(profiles_read.size(), 4u) << ::testing::PrintToString(more);
    EXPECT_EQ(profiles_read[0]->meta.name.text(), "Second");
}

INSTANTIATE_TEST_SUITE_P(Session, LeavingMidLoad,
                         ::testing::Values(LeaveCase{"AtItsCalibration", 0x13, 1},
                                           LeaveCase{"AtItsSecondProfile", 0x02, 2}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

struct ReplugCase {
    const char* name;
    bool same_address;
};
void PrintTo(const ReplugCase& c, std::ostream* out) {
    *out << c.name;
}

class PluggedInAgain : public SessionOnTheTestbed,
                       public ::testing::WithParamInterface<ReplugCase> {
protected:
    // Waits for the four profiles of the unit just plugged.
    std::vector<std::string> four_profiles(session::SessionStream& stream) {
        std::vector<std::string> names;
        while (profiles_read.size() < 4) {
            auto next = events_until(stream, "ProfileRead");
            names.insert(names.end(), next.begin(), next.end());
            if (next.empty() || next.back() != "ProfileRead")
                break;
        }
        return names;
    }
};

TEST_P(PluggedInAgain, AUnitUnpluggedAndPluggedInAgainIsReadAnew) {
    auto unit = unit_with_profiles("Before");
    const auto address = plug(unit);
    auto stream = start();
    auto names = four_profiles(stream);
    ASSERT_EQ(profiles_read.size(), 4u) << ::testing::PrintToString(names);
    EXPECT_EQ(profiles_read[0]->meta.name.text(), "Before");

    testbed->unplug(unit);
    names = events_until(stream, "Detached");
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(names.back(), "Detached") << ::testing::PrintToString(names);

    // The same unit (its serial) back, its profiles changed meanwhile.
    profiles_read.clear();
    auto again = unit_with_profiles("After");
    const auto at =
        plug(again, PlugOptions{.address = GetParam().same_address ? std::optional(address)
                                                                   : std::nullopt});
    EXPECT_EQ(at == address, GetParam().same_address);
    names = four_profiles(stream);
    ASSERT_EQ(profiles_read.size(), 4u) << ::testing::PrintToString(names);
    for (const auto& profile : profiles_read)
        EXPECT_EQ(profile->meta.name.text(), "After") << "read anew, not remembered";
    EXPECT_TRUE(again->claimed());
    EXPECT_TRUE(released(unit)) << "the old device's interface was given back";
    EXPECT_FALSE(unit->claimed());
}

INSTANTIATE_TEST_SUITE_P(Session, PluggedInAgain,
                         ::testing::Values(ReplugCase{"AtTheSameAddress", true},
                                           ReplugCase{"AtANewAddress", false}),
                         [](const ::testing::TestParamInfo<ReplugCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace dsp_device::usb_testbed::testing
