// The whole device layer on the emulated bus, on virtual time: the session
// stream, the supervisor and the real device task with its load, commands
// and telemetry.
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log_capture.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/session/app_commands.h"
#include "dsp_device/session/device_task.h"
#include "dsp_device/session/session_stream.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace dsp_device::session {
namespace {

using namespace std::chrono_literals;

// Adapts run_device_task to the starter type that SessionDeps takes. Unit, sender and receiver are
// moved on, so the task owns them and its end closes both channels from its side.
DeviceTaskStarter real_device_task() {
    return [](device::Device unit, base::mpsc::Sender<SessionEvent> events,
              base::mpsc::Receiver<CommandEnvelope> commands) {
        return run_device_task(std::move(unit), std::move(events), std::move(commands));
    };
}

// Shared handles to one emulated unit and the state behind it, so that a test can still change
// settings or slots after the unit is built.
struct Emulated {
    std::shared_ptr<emulator::Unit> unit;
    std::shared_ptr<emulator::FirmwareState> fw;
    std::shared_ptr<emulator::TelemetryState> telemetry;
};

// A Kestavo-8 1.9 with a decodable profile in every slot.
Emulated kestavo8() {
    Emulated e;
    e.unit = emulator::Unit::kestavo8({1, 9});
    // The firmware goes in first, because install_telemetry takes its state.
    e.fw = emulator::install_firmware(*e.unit);
    e.telemetry = emulator::install_telemetry(*e.unit, e.fw);
    const auto image = dsp_protocol::serialise_profile(
        dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8),
        dsp_protocol::FormatVersion::V2, dsp_protocol::Model::Kestavo8);
    // The same image goes into each slot, so that every profile read can decode and yield a
    // profile.
    for (auto& slot : e.fw->slots)
        slot = *image;
    // The connect summary reports every slot stored.
    e.unit->state().summary.slots = {
        emulator::SlotImage{0, 1, "One"}, emulator::SlotImage{0, 1, "Two"},
        emulator::SlotImage{0, 1, "Three"}, emulator::SlotImage{0, 1, "Four"}};
    return e;
}

class EndToEnd : public ::testing::Test {
protected:
    // Starts the session with a consumer that takes each event as it comes
    // (or none while `stalled`).
    void start(SessionConfig config = {}) {
        stream = std::make_shared<SessionStream>(config, SessionDeps{bus, real_device_task()});
        consumer = base::spawn(rt.executor(), consume(stream, events, stalled));
        // Runs what is ready without moving the clock, enough for the consumer to take the first
        // event. The handle for sending commands comes with that event, so it must be stored
        // before a test submits anything.
        rt.run_for(0s);
        ASSERT_FALSE(events->empty());
        const auto* ready = std::get_if<event::SessionReady>(&events->front().value);
        ASSERT_NE(ready, nullptr) << "the first item must be SessionReady";
        handle = ready->handle;
    }

    void TearDown() override {
        // The consumer goes first because its coroutine holds its own reference to the stream;
        // resetting the member alone would not release it. The last second lets the remaining
        // tasks wind up while the bus and the runtime still exist.
        consumer.abort();
        stream.reset();
        handle.reset();
        rt.run_for(1s);
    }

    // Static and fed with shared pointers, so the coroutine never refers to the fixture itself.
    static asio::awaitable<void> consume(std::shared_ptr<SessionStream> stream,
                                         std::shared_ptr<std::vector<SessionEvent>> out,
                                         std::shared_ptr<bool> stalled) {
        for (;;) {
            // The flag is looked at between items only. A consumer already waiting in next() when
            // it is set still takes one item, and after it is cleared the loop goes on within 10
            // ms.
            while (*stalled)
                co_await base::sleep(10ms);
            auto item = co_await stream->next();
            if (!item)
                co_return;
            out->push_back(std::move(*item));
        }
    }

    // The unit events in order of arrival, without the periodic telemetry that would otherwise
    // fall between them at varying places.
    std::vector<std::string_view> unit_names() const {
        std::vector<std::string_view> out;
        for (const auto& e : *events)
            if (e.unit() && !is_telemetry(e))
                out.push_back(event_name(e));
        return out;
    }
    static bool is_telemetry(const SessionEvent& e) {
        const auto n = event_number(e);
        return n == 7 || n == 8; // Telemetry, AdspStatus
    }
    std::size_t count(std::string_view name) const {
        std::size_t n = 0;
        for (const auto& e : *events)
            n += event_name(e) == name ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last, after the stream, the consumer and the handle that
    // work on it.
    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus = std::make_shared<emulator::Bus>();
    std::shared_ptr<SessionStream> stream;
    base::JoinHandle<void> consumer;
    std::shared_ptr<std::vector<SessionEvent>> events =
        std::make_shared<std::vector<SessionEvent>>();
    std::shared_ptr<bool> stalled = std::make_shared<bool>(false);
    std::optional<SessionHandle> handle;
};

TEST_F(EndToEnd, APluggedUnitIsOpenedLoadedAndItsProfilesReadActiveFirst) {
    start();
    auto e = kestavo8();
    // The active profile is set twice, in the firmware's settings and in the connect summary, so
    // that both sources name slot 3.
    e.fw->settings.active_profile = *dsp_protocol::ProfileId::from_byte(3);
    e.unit->state().summary.global_settings[2] = 3; // the active profile
    bus->plug(e.unit);
    rt.run_for(3s);

    const auto names = unit_names();
    ASSERT_GE(names.size(), 7u) << ::testing::PrintToString(names);
    // Loaded may overtake Attached: the supervisor starts the task first.
    EXPECT_TRUE((names[0] == "Attached" && names[1] == "Loaded") ||
                (names[0] == "Loaded" && names[1] == "Attached"))
        << names[0] << ", " << names[1];
    EXPECT_EQ(count("TelemetryPresence"), 1u);
    std::vector<int> slots;
    for (const auto& ev : *events)
        if (const auto* read =
                ev.unit() ? std::get_if<event::ProfileRead>(&ev.unit()->event) : nullptr) {
            slots.push_back(read->slot.value());
            EXPECT_NE(read->profile, nullptr);
        }
    // The active slot 3 leads, then the others follow in ascending order without reading 3 again.
    EXPECT_EQ(slots, (std::vector<int>{3, 1, 2, 4}));
    // Telemetry flows every 100 ms once the unit is served.
    EXPECT_GE(count("Telemetry"), 20u);
    // Each tick yields one event of both kinds, so the counts stay equal.
    EXPECT_EQ(count("Telemetry"), count("AdspStatus"));

    bus->unplug(e.unit);
    rt.run_for(1s);
    EXPECT_EQ(unit_names().back(), "Detached");
    EXPECT_FALSE(e.unit->claimed()) << "the device task released the interface";
    const auto telemetry_after = count("Telemetry");
    rt.run_for(1s);
    EXPECT_EQ(count("Telemetry"), telemetry_after) << "nothing polls a unit that has gone";
}

TEST_F(EndToEnd, EveryCommandOfARandomMixIsAnsweredExactlyOnce) {
    start();
    auto e = kestavo8();
    bus->plug(e.unit);
    rt.run_for(2s);
    ASSERT_EQ(count("Loaded"), 1u);
    // Item 0 is SessionReady. Item 1 is the unit's first event, and whether that is Attached or
    // Loaded, it carries the serial number.
    const auto serial = events->at(1).unit()->serial_number;

    // A fixed seed gives the same mix of commands and pauses on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::map<std::uint64_t, int> answers;
    std::size_t sent = 0;
    for (int burst = 0; burst < 20; ++burst) {
        // Bursts of up to 24 commands overrun the 16-place channel now and then.
        const int n = static_cast<int>(random() % 24) + 1;
        for (int i = 0; i < n; ++i) {
            Command command = command::Reload{};
            switch (random() % 6) {
            case 0:
                command = command::ReadProfile{*dsp_protocol::ProfileId::from_byte(
                    static_cast<std::uint8_t>(random() % 4 + 1))};
                break;
            case 1:
                command = command::Set{
                    capability::setting::Volume{false, static_cast<std::uint8_t>(random() % 100)}};
                break;
            case 2:
                command = command::SetTelemetryPolling{random() % 2 == 0};
                break;
            case 3:
                command = command::RetryParkedSettings{};
                break;
            case 4:
                command = command::Set{capability::setting::DisplayBrightness{
                    static_cast<std::uint8_t>(random() % 4)}};
                break;
            default:
                command = command::Calibrate{calibration_command::Read{}};
                break;
            }
            auto outcome = submit_command(*handle, serial, std::move(command), reply::ByEvent{});
            ++sent;
            // Adding 0 creates the entry, so a request that is never answered stays in the map
            // with 0 and fails the final check instead of going unnoticed.
            answers[outcome.request] += 0;
            // A command refused on the spot, as when the channel is full, hands its rejection back
            // here rather than through the stream. It is added by hand so that the tally below
            // sees it.
            if (outcome.rejection_event)
                events->push_back(std::move(*outcome.rejection_event));
        }
        // Pauses of 0 to 299 ms, so that some bursts meet a channel that has not been emptied yet.
        rt.run_for(std::chrono::milliseconds(random() % 300));
    }
    rt.run_for(5s);

    for (const auto& ev : *events) {
        const auto* u = ev.unit();
        if (!u)
            continue;
        if (const auto* c = std::get_if<event::CommandCompleted>(&u->event))
            ++answers[c->request];
        if (const auto* r = std::get_if<event::CommandRejected>(&u->event))
            ++answers[r->request];
    }
    // Equal sizes show two things: no two submissions shared a request number, which would make
    // the map smaller, and no answer named an unknown request, which would make it larger.
    EXPECT_EQ(answers.size(), sent);
    for (const auto& [request, n] : answers)
        EXPECT_EQ(n, 1) << "request " << request;
}

TEST_F(EndToEnd, AStalledConsumerDropsTelemetryWhileTheQueueStaysBounded) {
    base::ScopedLogCapture log(base::Level::Debug);
    start();
    auto e = kestavo8();
    bus->plug(e.unit);
    rt.run_for(2s);
    ASSERT_EQ(count("Loaded"), 1u);

    *stalled = true;
    const auto before = events->size();
    rt.run_for(30s); // 300 ticks, two events each, into 32 places
    // The consumer's read already in flight takes one more.
    EXPECT_LE(events->size(), before + 1);
    const auto falling_behind =
        log.capture().with_message("Consumer is falling behind; dropping telemetry frames");
    // 300 ticks of two events make 600, of which about 570 find no place. One line per 100 would
    // give about five; the check asks for two.
    EXPECT_GE(falling_behind.size(), 2u) << "logged on every 100th dropped frame";

    *stalled = false;
    // Long enough for the consumer to notice the flag, which it polls every 10 ms, yet shorter
    // than one telemetry tick, so what arrives is almost entirely the backlog.
    rt.run_for(50ms);
    // The 32 queued events and the one taken in flight make 33, which leaves room for one more.
    EXPECT_LE(events->size() - before, 34u) << "no more than the channel's 32 were kept";
}

} // namespace
} // namespace dsp_device::session
