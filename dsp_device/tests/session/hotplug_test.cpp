// The hotplug filter and watcher on the emulated bus.
#include "base/log_capture.h"
#include "dsp_device/session/hotplug.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace dsp_device::session::testing {
namespace {

using dsp_protocol::Model;
using emulator::Unit;

// A record as the host would list it, at bus 3 and address 7, which the DeviceKey check relies on.
// The high byte of device_release is the major version, so the default 0x0190 stands for 1.9.
usb::EnumerationRecord velmora(std::uint16_t product_id, std::optional<std::string> serial,
                               std::uint16_t device_release = 0x0190) {
    usb::EnumerationRecord r;
    r.bus_number = 3;
    r.address = 7;
    r.vendor_id = 0xC1AF;
    r.product_id = product_id;
    r.device_release = device_release;
    r.serial_number = std::move(serial);
    return r;
}

TEST(FilterHotplugDevice, RecognisesUnitsAndRefusesUnusableOnesWithADebugLine) {
    base::ScopedLogCapture logs;
    const std::string message =
        "A Velmora device had an unreadable serial number or an unsupported firmware major version";

    // The event is held in a variable because get_if returns a pointer into it. The serial is
    // given in lower case: it is accepted and compares equal to default_serial.
    const auto k8 = filter_hotplug_device(velmora(0xD598, "0123456789abcdef"));
    const auto* arrived = std::get_if<hotplug_event::Arrived>(&k8);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->serial_number, default_serial);
    EXPECT_EQ(arrived->key, (DeviceKey{3, 7}));
    EXPECT_EQ(arrived->model, Model::Kestavo8);
    // The record is passed on unchanged, with the serial still spelt as the device gave it.
    EXPECT_EQ(arrived->record, velmora(0xD598, "0123456789abcdef"));
    // The Kestavo-4 passes the filter: the open refuses it.
    const auto k4 = filter_hotplug_device(velmora(0xD594, "0123456789ABCDEF"));
    ASSERT_TRUE(std::holds_alternative<hotplug_event::Arrived>(k4));
    EXPECT_EQ(std::get<hotplug_event::Arrived>(k4).model, Model::Kestavo4);

    auto foreign = velmora(0xD598, "0123456789ABCDEF");
    foreign.vendor_id = 0x1234;
    EXPECT_TRUE(std::holds_alternative<hotplug_event::NotOurs>(filter_hotplug_device(foreign)));
    // The vendor matches, the product does not, and there is no serial. The result is NotOurs
    // rather than Unusable, so the product decides before the serial is looked at.
    auto other_product = velmora(0xD599, std::nullopt);
    EXPECT_TRUE(
        std::holds_alternative<hotplug_event::NotOurs>(filter_hotplug_device(other_product)));
    EXPECT_TRUE(logs.with_message(message).empty()) << "foreign devices are not logged";

    struct Case {
        std::uint16_t product_id;
        std::optional<std::string> serial;
        std::uint16_t release;
        std::string logged_serial;
        Model model;
    };
    // One reason for refusal at a time: 15 digits instead of 16, a G that is no hex digit, no
    // serial at all, and a good serial with major version 2. The model is still reported in each
    // case.
    for (const auto& c :
         {Case{0xD598, "0123456789ABCDE", 0x0190, "0123456789ABCDE", Model::Kestavo8},
          Case{0xD598, "0123456789ABCDEG", 0x0190, "0123456789ABCDEG", Model::Kestavo8},
          Case{0xD594, std::nullopt, 0x0100, "none", Model::Kestavo4},
          Case{0xD598, "0123456789ABCDEF", 0x0200, "0123456789ABCDEF", Model::Kestavo8}}) {
        SCOPED_TRACE(c.logged_serial + " " + std::to_string(c.release));
        // Cleared per case, so that exactly one line must come from the call below.
        logs.capture().clear();
        const auto event = filter_hotplug_device(velmora(c.product_id, c.serial, c.release));
        const auto* unusable = std::get_if<hotplug_event::Unusable>(&event);
        ASSERT_NE(unusable, nullptr);
        EXPECT_EQ(unusable->model, c.model);
        const auto lines = logs.with_message(message);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, base::Level::Debug);
        EXPECT_EQ(lines[0].target, "dsp_device::session::hotplug");
        EXPECT_EQ(base::field_text(*lines[0].find("serial_number")), c.logged_serial);
        // The release is logged as a plain decimal number: 0x0190 appears as 400 and 0x0200 as
        // 512.
        EXPECT_EQ(base::field_text(*lines[0].find("device_version")), std::to_string(c.release));
    }
}

// The watcher alone, feeding a channel the test reads.
class HotplugWatch : public ::testing::Test {
protected:
    // `period` is the interval of the fallback polling; without it the watcher has no fallback
    // when the bus gives no notices. Running for 0 s lets the first listing, or the first poll
    // tick, finish before the test looks.
    void start(std::optional<base::Duration> period = std::nullopt) {
        auto ch = base::mpsc::channel<HotplugEvent>(16);
        receiver = std::move(ch.receiver);
        watcher = base::spawn(rt.executor(), hotplug_watch(host, period, std::move(ch.sender)));
        rt.run_for(0s);
    }
    // Takes what is queued without waiting. The events are removed, so each call shows just what
    // has come since the one before.
    std::vector<HotplugEvent> drain() {
        std::vector<HotplugEvent> out;
        while (auto e = receiver.try_recv())
            out.push_back(std::move(e).value());
        return out;
    }
    // Turns events into short texts, so that a whole sequence can be compared at once and a
    // mismatch is readable. Of the device key only the address is shown, which is enough on a
    // single bus.
    static std::vector<std::string> describe(const std::vector<HotplugEvent>& events) {
        std::vector<std::string> out;
        for (const auto& e : events) {
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The branches are chosen at compile time because the event types have
                    // different members: `v.key` would not compile for a type without one. The
                    // last branch takes what remains, WatchUnavailable.
                    if constexpr (std::is_same_v<V, hotplug_event::Arrived>)
                        out.push_back("Arrived " + std::to_string(v.key.address));
                    else if constexpr (std::is_same_v<V, hotplug_event::Left>)
                        out.push_back("Left " + std::to_string(v.key.address));
                    else if constexpr (std::is_same_v<V, hotplug_event::Unusable>)
                        out.push_back("Unusable");
                    else if constexpr (std::is_same_v<V, hotplug_event::NotOurs>)
                        out.push_back("NotOurs");
                    else
                        out.push_back("WatchUnavailable " + watch_unavailable_text(v.error));
                },
                e);
        }
        return out;
    }
    // Has another vendor ID than the units, so the filter answers NotOurs.
    static usb::EnumerationRecord foreign() {
        usb::EnumerationRecord r;
        r.vendor_id = 0x046D;
        r.product_id = 0xC52B;
        return r;
    }

    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus = std::make_shared<emulator::Bus>();
    // Stands between the watcher and the bus, so that a test can inject a notice of its own and
    // count the subscriptions still held.
    std::shared_ptr<ForwardingHost> host = std::make_shared<ForwardingHost>(bus);
    base::mpsc::Receiver<HotplugEvent> receiver;
    base::JoinHandle<void> watcher;
};

TEST_F(HotplugWatch, ReportsDevicesPresentAtStartThenEachNotice) {
    bus->plug(Unit::kestavo8({1, 9}));
    bus->plug_foreign(foreign());
    start();
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"Arrived 1", "NotOurs"}));

    // The bus numbers devices in the order they are plugged: 1 and 2 were there at the start, so
    // this unit gets address 3 and the next foreign device 4.
    auto unit = Unit::kestavo8({1, 9});
    bus->plug(unit);
    bus->plug_foreign(foreign());
    bus->unplug(2); // the foreign device: its key is reported all the same
    bus->unplug(unit);
    rt.run_until_idle();
    EXPECT_EQ(describe(drain()),
              (std::vector<std::string>{"Arrived 3", "NotOurs", "Left 2", "Left 3"}));
    EXPECT_FALSE(watcher.is_finished());
}

TEST_F(HotplugWatch, AFailedFirstListingStillReportsNewDevices) {
    base::ScopedLogCapture logs;
    bus->plug(Unit::kestavo8({1, 9}));
    bus->set_listing_error(usb::HostError{usb::HostErrorKind::Io, "Input/Output Error"});
    start();
    EXPECT_TRUE(drain().empty());
    const auto warned = logs.with_message(
        "Could not list already-connected USB devices; hotplug will still report new ones");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, base::Level::Warn);
    EXPECT_EQ(base::field_text(*warned[0].find("error")), "Input/Output Error");

    bus->plug(Unit::kestavo8({1, 9}));
    rt.run_until_idle();
    // The unit plugged before the start has address 1 and is not reported later either; the
    // notices cover new devices alone.
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"Arrived 2"});
}

TEST_F(HotplugWatch, EndsWhenTheNoticesEndOrTheSupervisorIsGone) {
    {
        base::ScopedLogCapture logs;
        start();
        host->inject(usb::NoticesEnded{});
        rt.run_until_idle();
        EXPECT_TRUE(watcher.is_finished());
        EXPECT_EQ(host->live_subscriptions(), 0);
        EXPECT_EQ(logs.with_message("USB hotplug watcher ended unexpectedly; devices plugged in "
                                    "from now on will not be detected until Merovane is restarted")
                      .size(),
                  1u);
    }
    base::ScopedLogCapture logs;
    start();
    ASSERT_EQ(host->live_subscriptions(), 1);
    // Nothing is plugged in, so the watcher has no event to send. It still ends, which shows that
    // it notices the closed channel itself and does not depend on a failed send.
    receiver = {}; // the supervisor ended
    rt.run_until_idle();
    EXPECT_TRUE(watcher.is_finished());
    EXPECT_EQ(host->live_subscriptions(), 0);
    EXPECT_TRUE(logs.events().empty()) << "a closed channel ends the watcher without a word";
}

TEST_F(HotplugWatch, WithoutNoticesPollsAndReportsOnlyTheDifferences) {
    base::ScopedLogCapture logs;
    // Must precede start(), which makes the watcher try to subscribe at once and fall back to
    // polling, with ticks at 0, 5, 10 and 15 s.
    bus->set_hotplug_supported(false);
    auto present = Unit::kestavo8({1, 9});
    bus->plug(present);
    start(5s);
    // The first tick comes at once.
    EXPECT_EQ(describe(drain()),
              (std::vector<std::string>{
                  "WatchUnavailable could not start USB hotplug watcher: hotplug notices are not "
                  "supported on this bus",
                  "Arrived 1"}));
    EXPECT_EQ(logs.with_message("USB hotplug watcher could not be started").size(), 1u);

    rt.run_for(5s);
    EXPECT_TRUE(drain().empty()) << "a device still present is not reported again";

    // A failed listing between two good ones reports nothing gone.
    bus->set_listing_error(usb::HostError{usb::HostErrorKind::Io, "Input/Output Error"});
    rt.run_for(5s);
    // The devices seen at the last good listing are kept. If a failed listing counted as an empty
    // one, "Left 1" would appear here.
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(logs.with_message("polled USB enumeration failed; will retry next tick").size(), 1u);
    bus->set_listing_error(std::nullopt);

    // Replugged onto a new address between two ticks.
    bus->unplug(present);
    bus->plug(Unit::kestavo8({1, 9}));
    bus->plug_foreign(foreign());
    rt.run_for(5s);
    // Compared with the listing at 5 s, address 1 is missing and 2 and 3 are new. Departures are
    // reported before arrivals.
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"Left 1", "Arrived 2", "NotOurs"}));
}

TEST_F(HotplugWatch, WithoutNoticesOrPeriodReportsOnceAndEnds) {
    bus->set_hotplug_supported(false);
    bus->plug(Unit::kestavo8({1, 9}));
    start(std::nullopt);
    rt.run_until_idle();
    const auto events = drain();
    // The plugged unit is not reported: with neither notices nor a poll period no listing is
    // passed on, and the watcher ends after its single event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<hotplug_event::WatchUnavailable>(events[0]));
    EXPECT_TRUE(watcher.is_finished());
}

} // namespace
} // namespace dsp_device::session::testing
