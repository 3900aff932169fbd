// The application's end of the device session: the handle it keeps, the
// warnings it gives, and the source that runs the session.
#include "app_support.h"
#include "base/log_capture.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/unit.h"
#include "gui/app/session_events.h"
#include "gui/app/subscription.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace merovane::app {
namespace {

using apptest::ctx;

namespace session = dsp_device::session;
using namespace std::chrono_literals;

// Puts an event behind a shared_ptr with a single owner, as the stream delivers it. The tests pass
// the result straight into update as a temporary, so no second owner is left behind in the test.
Session holding(session::SessionEvent event) {
    return Session{std::make_shared<session::SessionEvent>(std::move(event))};
}

// Each call makes new shared parts, so comparing pointers is enough to tell one handle from
// another.
session::SessionHandle new_handle() {
    session::SessionHandle handle;
    handle.command_senders = std::make_shared<session::CommandRouter<session::CommandEnvelope>>();
    handle.request_counter = std::make_shared<session::RequestCounter>();
    return handle;
}

// A missing field reads as "<missing>", so an absent field fails a check.
std::string field_text(const base::CapturedEvent& e, std::string_view name) {
    const auto* value = e.find(name);
    return value == nullptr ? std::string("<missing>") : base::field_text(*value);
}

TEST(SessionEvents, EachSessionReadyReplacesTheHandle) {
    AppState state;
    auto first = new_handle();
    (void)update(state, ctx, holding(session::event::SessionReady{first}));
    ASSERT_TRUE(state.session);
    EXPECT_EQ(state.session->command_senders, first.command_senders);

    auto second = new_handle();
    (void)update(state, ctx, holding(session::event::SessionReady{second}));
    EXPECT_EQ(state.session->command_senders, second.command_senders);
    // Once the second handle is stored, the local variable must be the last owner of the first
    // router. A copy still held by the state or by an event would make this count 2 or more.
    EXPECT_EQ(first.command_senders.use_count(), 1) << "the old handle is released";
}

TEST(SessionEvents, HotplugUnavailableWarnsAndTellsTheUser) {
    base::ScopedLogCapture log;
    AppState state;
    const dsp_device::usb::HostError error{dsp_device::usb::HostErrorKind::NotSupported,
                                           "no hotplug here"};
    (void)update(state, ctx, holding(session::event::HotplugUnavailable{error}));

    const auto warned =
        log.capture().with_message("Hotplug detection is unavailable; falling back to periodic "
                                   "enumeration");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, base::Level::Warn);
    // The log has a fixed lead-in before the error's own detail, "no hotplug here", while the user
    // gets the constant toast text without that detail.
    EXPECT_EQ(field_text(warned[0], "error"),
              "could not start USB hotplug watcher: no hotplug here");
    ASSERT_EQ(state.toasts.size(), 1u);
    EXPECT_EQ(state.toasts[0].text, hotplug_unavailable_toast);
}

TEST(SessionEvents, OpenFailuresAreLoggedWithOrWithoutTheirRetry) {
    using dsp_device::device::OpenError;
    struct Case {
        std::optional<base::Duration> retry_in;
        std::string_view message;
        std::string retry_text;
    };
    // The retry delay decides both the message and the field. Delays of 250ms and 30s are written
    // with their own unit; without a delay the message loses its second half and the record has no
    // retry_in field, which field_text reports as "<missing>".
    const Case cases[] = {
        {250ms, "Failed to connect to DSP; the session will retry", "250ms"},
        {30s, "Failed to connect to DSP; the session will retry", "30s"},
        {std::nullopt, "Failed to connect to DSP", "<missing>"},
    };
    for (const auto& c : cases) {
        // Capture and state are new for each case. The first two cases log the same message, so a
        // shared capture would hold two records by the second round and break the count of one.
        base::ScopedLogCapture log;
        AppState state;
        const session::event::OpenFailed failed{OpenError(OpenError::NotRecognised{}), c.retry_in,
                                                std::nullopt, dsp_protocol::Model::Kestavo4};
        const std::string error_text = failed.error.to_string();
        (void)update(state, ctx, holding(failed));
        const auto warned = log.capture().with_message(c.message);
        ASSERT_EQ(warned.size(), 1u) << c.message;
        EXPECT_EQ(field_text(warned[0], "model"), "Some(Kestavo4)");
        EXPECT_EQ(field_text(warned[0], "error"), error_text);
        EXPECT_EQ(field_text(warned[0], "retry_in"), c.retry_text);
        // A failed open is only logged; the user is not told by a toast, whether or not a retry
        // follows.
        EXPECT_TRUE(state.toasts.empty());
    }
}

TEST(SessionEvents, AnEmptyHolderIsABrokenInvariant) {
    AppState state;
    // The statement runs in a child process and the text is matched against what that process
    // writes to stderr, so the test itself carries on. A Session without an event has to end the
    // process, not pass as a message with nothing to do.
    EXPECT_DEATH((void)update(state, ctx, Session{}), "never actually shared");
}

// A device task that answers nothing and ends when its channel closes.
session::DeviceTaskStarter idle_device_task() {
    // The receiver is a parameter taken by value, so the coroutine frame owns it while the loop
    // waits. The lambda captures nothing, which matters for a coroutine: captures live in the
    // closure object, not in the frame, and could be gone when it resumes.
    return [](dsp_device::device::Device, base::mpsc::Sender<session::SessionEvent>,
              base::mpsc::Receiver<session::CommandEnvelope> commands) -> asio::awaitable<void> {
        while (co_await commands.recv())
            ;
    };
}

TEST(SessionEvents, TheSessionRunsOnlyWithADeviceLayerAndKeepsOneIdentity) {
    AppState state;
    AppContext context = apptest::test_context();
    // The context is captured by reference, so the device layer assigned further down is seen by
    // the later calls, while the state is passed in anew each time.
    auto ids = [&context](const AppState& s) {
        std::vector<std::string> out;
        const auto sub = subscription(s, context);
        for (const auto& source : sub.sources())
            out.push_back(source.identity);
        return out;
    };
    const auto without = ids(state);
    EXPECT_EQ(std::count(without.begin(), without.end(), "stream:device-session"), 0);

    auto bus = std::make_shared<dsp_device::emulator::Bus>();
    context.device_layer =
        std::make_shared<DeviceLayer>(session::SessionDeps{bus, idle_device_task()}, 1);
    const auto with = ids(state);
    EXPECT_EQ(std::count(with.begin(), with.end(), "stream:device-session"), 1);
    // An unrelated change to the state must not alter the session's identity or add a second one,
    // since the identity is what marks a source as the same one as before.
    state.geometry_changed_at = ui::TimePoint{};
    const auto again = ids(state);
    EXPECT_EQ(std::count(again.begin(), again.end(), "stream:device-session"), 1);
}

TEST(SessionEvents, TheSourceStartsTheSessionAndDeliversItsEventsAsMessages) {
    auto bus = std::make_shared<dsp_device::emulator::Bus>();
    bus->plug(dsp_device::emulator::Unit::kestavo8({1, 9}));
    auto layer = std::make_shared<DeviceLayer>(session::SessionDeps{bus, idle_device_task()}, 2);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Message> messages;
    const auto sources = device_session(layer).sources();
    ASSERT_EQ(sources.size(), 1u);
    // The callback can run on a session thread, so it adds to the vector under the mutex. The
    // stream hands over a raw item, and lift turns it into a std::any that holds a Message. The
    // callback refers to sources, which therefore has to outlive the stream.
    ui::StreamStop stop = sources[0].start_stream([&](std::any item) {
        std::lock_guard lock(mutex);
        messages.push_back(std::any_cast<Message>(sources[0].lift(std::move(item))));
        arrived.notify_all();
    });

    std::vector<std::string_view> names;
    {
        // The predicate is tested before sleeping as well as after each wake-up, so events that
        // arrived before this point are not missed and a spurious wake-up does no harm.
        std::unique_lock lock(mutex);
        // Real threads: wait generously for the two events, never for time.
        ASSERT_TRUE(arrived.wait_for(lock, 20s, [&] { return messages.size() >= 2; }));
        for (const auto& m : messages) {
            const auto* s = std::get_if<Session>(&m);
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(s->event);
            EXPECT_EQ(s->event.use_count(), 1) << "the message is the holder's only owner";
            names.push_back(session::event_name(*s->event));
        }
    }
    // The order is part of the check: the session hands out its handle before it reports the unit
    // that was already plugged in.
    EXPECT_EQ(names[0], "SessionReady");
    EXPECT_EQ(names[1], "Attached");
    // The stream is stopped first because the lines below empty the vector without taking the
    // mutex.
    stop();
    // Events hold parts of the session; they go before the runtime does.
    messages.clear();
    layer.reset();
}

} // namespace
} // namespace merovane::app
