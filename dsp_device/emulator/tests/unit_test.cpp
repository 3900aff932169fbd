/*
 * Exercises the emulated unit and its bus from the host's side, by opening interfaces, submitting
 * transfers and watching hotplug. Without a latency set, an answered transfer completes inside the
 * submit call, so its Outcome is read straight afterwards. The fixture plugs in a firmware 1.9
 * unit and opens interface 2 for each test. The EmulatedBus tests build their own bus, as they are
 * about claims, listings and the order of events.
 */
#include "base/async/runtime.h"
#include "dsp_device/emulator/bus.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace dsp_device::emulator {
namespace {

// Collects the one completion of a transfer.
struct Outcome {
    // Stays empty until the completion has run, which is how a test tells a held transfer from an
    // answered one.
    std::optional<usb::TransferResult> result;
    // The completion keeps a pointer to this Outcome, so the Outcome must stay in place until the
    // transfer has ended.
    usb::TransferCompletion sink() {
        return [this](usb::TransferResult r) { result = std::move(r); };
    }
};

// 0xC1 is a vendor request to an interface with data towards the host; the 2 is the index, naming
// the interface the fixture opens.
usb::ControlSetup in(std::uint8_t request, std::uint16_t length) {
    return usb::ControlSetup{0xC1, request, 0, 2, length};
}

class EmulatedUnit : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_shared<Bus>();
        unit = Unit::kestavo8({1, 9});
        record = bus->plug(unit);
        auto opened = bus->open_interface(record, 2);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `iface`
        // without a check.
        ASSERT_TRUE(opened);
        iface = *opened;
    }
    std::shared_ptr<Bus> bus;
    std::shared_ptr<Unit> unit;
    usb::EnumerationRecord record;
    std::shared_ptr<usb::UsbInterface> iface;
};

TEST_F(EmulatedUnit, AnswersIdentificationRequestsHonouringTheLength) {
    Outcome mode, summary, short_summary, status;
    unit->state().mode_byte = 1;
    iface->submit_control(in(0x01, 2), {}, mode.sink());
    iface->submit_control(in(0x1C, 113), {}, summary.sink());
    iface->submit_control(in(0x1C, 97), {}, short_summary.sink());
    iface->submit_control(in(0x22, 8), {}, status.sink());
    // The mode byte set above comes back first, followed by a zero.
    EXPECT_EQ(mode.result->data, (base::Bytes{1, 0}));
    ASSERT_EQ(summary.result->data.size(), 113u);
    EXPECT_EQ(summary.result->data[1], 113);
    EXPECT_EQ(summary.result->data[97], 0b0101);
    // Asking for 97 bytes cuts the reply to 97, though the unit has 113 to give.
    EXPECT_EQ(short_summary.result->data.size(), 97u);
    EXPECT_EQ(status.result->data.size(), 8u);
    EXPECT_EQ(unit->traffic().requests(), (std::vector<std::uint8_t>{0x01, 0x1C, 0x1C, 0x22}));
}

TEST_F(EmulatedUnit, OlderRowsSendShorterSummariesOrStall) {
    // Both are asked for 113 bytes, but the reply ends where their own summary does: after 96
    // bytes for 1.6 and 97 for 1.7.
    for (auto [fw, length] : {std::pair{dsp_protocol::FwVersion{1, 6}, 96u},
                              std::pair{dsp_protocol::FwVersion{1, 7}, 97u}}) {
        auto old = Unit::kestavo8(fw);
        auto r = bus->plug(old);
        auto i = *bus->open_interface(r, 2);
        Outcome o;
        i->submit_control(in(0x1C, 113), {}, o.sink());
        EXPECT_EQ(o.result->data.size(), length);
    }
    auto oldest = Unit::kestavo8({1, 4});
    // The version is written as hexadecimal digits with the major number in the high byte: 1.4
    // becomes 0x0140.
    EXPECT_EQ(oldest->identity().device_release, 0x0140);
    auto i = *bus->open_interface(bus->plug(oldest), 2);
    Outcome o;
    i->submit_control(in(0x01, 2), {}, o.sink());
    EXPECT_EQ(o.result->status, usb::TransferStatus::Stalled);
}

TEST_F(EmulatedUnit, FaultsStrikeWhereTheyAreAimed) {
    // Transfers are counted from 1 whatever their request, so this one hits `b`.
    unit->add_fault(at_transfer(2, fault::Stall{}));
    unit->add_fault(on_request(0xF0, fault::ShortReply{3}));
    // Counts only requests 0x22: it strikes `e`, the second of them, although that is the fifth
    // transfer.
    unit->add_fault(on_nth_request(0x22, 2, fault::CorruptReply{0, 0xFF}));
    Outcome a, b, c, d, e;
    iface->submit_control(in(0x01, 2), {}, a.sink());
    iface->submit_control(in(0x01, 2), {}, b.sink());
    iface->submit_control(in(0xF0, 16), {}, c.sink());
    iface->submit_control(in(0x22, 8), {}, d.sink());
    iface->submit_control(in(0x22, 8), {}, e.sink());
    EXPECT_EQ(a.result->status, usb::TransferStatus::Completed);
    EXPECT_EQ(b.result->status, usb::TransferStatus::Stalled);
    EXPECT_EQ(c.result->data.size(), 3u);
    // Shows that the byte is 0 without the fault, so the 0xFF in `e` comes from the fault.
    EXPECT_EQ(d.result->data[0], 0);
    EXPECT_EQ(e.result->data[0], 0xFF);
}

TEST_F(EmulatedUnit, HeldTransferCompletesOnlyWhenCancelled) {
    // The transfer is accepted but gets no answer, so it stays pending until the host cancels it.
    unit->add_fault(on_request(0x01, fault::Timeout{}));
    Outcome o;
    auto t = iface->submit_control(in(0x01, 2), {}, o.sink());
    EXPECT_FALSE(o.result);
    EXPECT_EQ(unit->pending_transfers(), 1u);
    t->cancel();
    // The completion has already run when cancel() returns.
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->status, usb::TransferStatus::Cancelled);
    EXPECT_EQ(unit->pending_transfers(), 0u);
    t->cancel(); // a second cancel does nothing
}

TEST_F(EmulatedUnit, BulkInWaitsForArmedDataAndEndpointsAreExclusive) {
    auto ep = iface->open_bulk_endpoint(0x82);
    ASSERT_TRUE(ep);
    EXPECT_EQ((*ep)->max_packet_size(), 512);
    // 0x82 exists but is held by `ep`, hence Busy; 0x81 is not there to be opened, hence NotFound.
    EXPECT_EQ(iface->open_bulk_endpoint(0x82).error().kind, usb::HostErrorKind::Busy);
    EXPECT_EQ(iface->open_bulk_endpoint(0x81).error().kind, usb::HostErrorKind::NotFound);

    Outcome first, second;
    (*ep)->submit_in(512, first.sink());
    EXPECT_FALSE(first.result);
    // Arming the data completes the waiting transfer within this call.
    unit->arm_bulk_in(base::Bytes(700, 0xAB));
    ASSERT_TRUE(first.result);
    EXPECT_EQ(first.result->data.size(), 512u);
    (*ep)->submit_in(512, second.sink());
    // Of the 700 bytes armed the first transfer took 512, so 188 are left; the second completes
    // short instead of waiting for more.
    EXPECT_EQ(second.result->data.size(), 188u);

    // Closing the endpoint cancels what it still has in flight.
    Outcome pending;
    (*ep)->submit_in(512, pending.sink());
    // Resets the endpoint pointer inside the result, not the result itself, which destroys the
    // endpoint and frees its address for the open below.
    ep->reset();
    EXPECT_EQ(pending.result->status, usb::TransferStatus::Cancelled);
    EXPECT_TRUE(iface->open_bulk_endpoint(0x82));
}

TEST_F(EmulatedUnit, DisconnectAtATransferTakesTheUnitOffTheBus) {
    std::vector<usb::HotplugNotice> notices;
    auto watch = bus->watch_hotplug([&](usb::HotplugNotice n) { notices.push_back(n); });
    ASSERT_TRUE(watch);
    unit->add_fault(at_transfer(1, fault::Disconnect{}));
    Outcome a, b;
    iface->submit_control(in(0x01, 2), {}, a.sink());
    iface->submit_control(in(0x01, 2), {}, b.sink());
    EXPECT_EQ(a.result->status, usb::TransferStatus::NoDevice);
    // The second transfer finds the unit already gone: it ends in the same way but brings no
    // second notice.
    EXPECT_EQ(b.result->status, usb::TransferStatus::NoDevice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::get<usb::DeviceDisconnected>(notices[0]).address, record.address);
    EXPECT_TRUE(bus->list_devices()->empty());
}

TEST(EmulatedBus, ClaimsListingsAndHotplug) {
    auto bus = std::make_shared<Bus>();
    auto unit = Unit::kestavo8({1, 9});
    const auto record = bus->plug(unit);
    {
        auto first = bus->open_interface(record, 2);
        ASSERT_TRUE(first);
        // Held by the first opener: busy, as another process would see it.
        EXPECT_EQ(bus->open_interface(record, 2).error().kind, usb::HostErrorKind::Busy);
    }
    // The end of the block dropped the first interface and its claim. The interface opened here is
    // a temporary that goes with the statement, so the Busy below comes from set_busy_claim()
    // alone.
    EXPECT_TRUE(bus->open_interface(record, 2));
    unit->set_busy_claim(true);
    EXPECT_EQ(bus->open_interface(record, 2).error().kind, usb::HostErrorKind::Busy);

    usb::EnumerationRecord mouse;
    mouse.vendor_id = 0x046D;
    // A foreign device is just a record in the listing, with no emulated unit behind it, and so it
    // is unplugged by address.
    const auto foreign = bus->plug_foreign(mouse);
    EXPECT_EQ(bus->list_devices()->size(), 2u);
    bus->unplug(foreign.address);
    EXPECT_EQ(bus->list_devices()->size(), 1u);

    bus->set_listing_error(usb::HostError{usb::HostErrorKind::Io, "bus gone"});
    EXPECT_FALSE(bus->list_devices());
    bus->set_hotplug_supported(false);
    EXPECT_EQ(bus->watch_hotplug([](usb::HotplugNotice) {}).error().kind,
              usb::HostErrorKind::NotSupported);
}

// With a latency, a unit that leaves while answering (as a restart request
// makes it) answers first; the bus tells of the leave only a moment later.
TEST(EmulatedBus, WithALatencyAUnitLeavingInAnAnswerGoesAfterIt) {
    using namespace std::chrono_literals;
    base::Runtime rt{base::virtual_clock()};
    auto bus = std::make_shared<Bus>();
    auto unit = Unit::kestavo8({1, 9});
    unit->on_request(0x7E, [](Unit& u, const ControlRequest&) {
        // Disconnects before it returns the answer, the order in which a restart handler does it.
        u.disconnect();
        return ControlReply::ack();
    });
    const auto record = bus->plug(unit);
    std::vector<std::string> seen;
    auto watch = bus->watch_hotplug([&seen](usb::HotplugNotice notice) {
        if (std::holds_alternative<usb::DeviceDisconnected>(notice))
            seen.emplace_back("left");
    });
    ASSERT_TRUE(watch);
    bus->set_transfer_latency(TransferLatency{rt.executor(), 1ms, 5ms});
    auto iface = bus->open_interface(record, 2);
    ASSERT_TRUE(iface);
    (*iface)->submit_control(usb::ControlSetup{0x41, 0x7E, 0, 2, 0}, {},
                             [&seen](usb::TransferResult) { seen.emplace_back("answer"); });
    // With a latency nothing completes inside submit_control(); the virtual clock has to run
    // first.
    EXPECT_TRUE(seen.empty());
    // At 2 ms the answer, due after 1 ms, is in and the unit is still listed. By 12 ms the leave
    // has been told and the listing is empty.
    rt.run_for(2ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"answer"}));
    EXPECT_EQ(bus->list_devices()->size(), 1u);
    rt.run_for(10ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"answer", "left"}));
    EXPECT_TRUE(bus->list_devices()->empty());
}

} // namespace
} // namespace dsp_device::emulator
