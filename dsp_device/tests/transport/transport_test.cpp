/*
 * Runs the transport's control, bulk and drain coroutines against an emulated unit and checks both
 * their results and the transfers the unit recorded. The fixture plugs a unit into an emulated bus
 * and opens its interface; a test then arms data or adds a fault, runs a coroutine to its end and
 * looks at the traffic. Time comes from a virtual clock, so deadlines are compared exactly.
 * Transfer numbers used by faults run on across calls within a test, so adding or removing a call
 * shifts the later ones.
 */
#include "../run_to_end.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log_capture.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/transport.h"

#include <gtest/gtest.h>

namespace dsp_device::transport {
namespace {

using namespace std::chrono_literals;
using emulator::TrafficKind;
using Packet = std::array<std::uint8_t, 8>;

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_shared<emulator::Bus>();
        unit = emulator::Unit::kestavo8({1, 9});
        record = bus->plug(unit);
        interface = *bus->open_interface(record, configurator_interface);
        // Dropped so that the exact packet lists and transfer counts below cover the test's own
        // transfers and nothing from the set-up.
        unit->traffic().clear();
    }

    template <class T>
    T run(asio::awaitable<T> body) {
        return test_support::run_to_end(rt, std::move(body));
    }

    // The time the body took on the runtime's clock.
    template <class T>
    std::pair<T, base::Duration> timed(asio::awaitable<T> body) {
        return test_support::timed_run_to_end(rt, std::move(body));
    }

    // Virtual time lets a 15 s deadline pass without a real wait. Declared first, the runtime is
    // destroyed last, after the interface and the unit.
    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus;
    std::shared_ptr<emulator::Unit> unit;
    usb::EnumerationRecord record;
    InterfaceHandle interface;
};

TEST_F(Transport, ControlInSendsTheVendorSetupPacketAndReturnsWhatArrived) {
    unit->state().mode_byte = 2;
    auto mode = run(control_in(interface, 0x01, 0, 2, control_timeout));
    ASSERT_TRUE(mode);
    EXPECT_EQ(*mode, (base::Bytes{2, 0}));
    // Asked for more than the unit sends: exactly what arrived, no error.
    auto summary = run(control_in(interface, 0x1C, 0x0304, 200, control_timeout));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->size(), 113u);
    // Asking for zero bytes is a valid request: it succeeds with an empty result and still puts a
    // setup packet on the bus.
    auto nothing = run(control_in(interface, 0x22, 0, 0, control_timeout));
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());

    // 0xC1 means device to host, vendor, interface. The 16-bit fields are little-endian: value
    // 0x0304 goes out as 04 03 and length 200 as C8 00. The index is 2 throughout, though no call
    // passes it.
    EXPECT_EQ(unit->traffic().setup_packets(),
              (std::vector<Packet>{{0xC1, 0x01, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00},
                                   {0xC1, 0x1C, 0x04, 0x03, 0x02, 0x00, 0xC8, 0x00},
                                   {0xC1, 0x22, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}}));
}

TEST_F(Transport, ControlOutCarriesItsDataStageOrNone) {
    unit->on_request(0x0D, [](emulator::Unit&, const emulator::ControlRequest&) {
        return emulator::ControlReply::ack();
    });
    const base::Bytes data{0xAA, 0xBB, 0xCC};
    EXPECT_TRUE(run(control_out(interface, 0x0D, 0x1234, data, control_timeout)));
    EXPECT_TRUE(run(control_out(interface, 0x0D, 0, {}, control_timeout)));
    const auto controls = unit->traffic().controls();
    ASSERT_EQ(controls.size(), 2u);
    // 0x41 is the host-to-device counterpart of 0xC1. Value 0x1234 becomes 34 12, and the length
    // field, 03 00, comes from the size of the data.
    EXPECT_EQ(controls[0].setup.bytes(), (Packet{0x41, 0x0D, 0x34, 0x12, 0x02, 0x00, 0x03, 0x00}));
    EXPECT_EQ(controls[0].data, data);
    EXPECT_EQ(controls[1].setup.bytes(), (Packet{0x41, 0x0D, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(controls[1].data.empty());
}

TEST_F(Transport, ControlOutRefusesADataStageLongerThanWLength) {
    // wLength has 16 bits, so 65535 is the largest length; cut down to 16 bits, 70000 would
    // announce just 4464 bytes.
    const base::Bytes huge(70000, 0);
    // A throwing hook turns the panic into an exception that the coroutine below can catch and
    // compare.
    auto previous = base::set_panic_hook(
        [](std::string_view text) { throw std::runtime_error(std::string(text)); });
    // The interface and data are parameters, not captures: parameters are kept in the coroutine
    // frame, while captures would stay in the temporary lambda. The data is a reference, so `huge`
    // must outlive the call.
    auto r = rt.block_on([](InterfaceHandle i, const base::Bytes& d) -> asio::awaitable<bool> {
        try {
            (void)co_await control_out(i, 0x0D, 0, d, control_timeout);
        } catch (const std::runtime_error& e) {
            co_return std::string_view(e.what()) == "length must fit in u16";
        }
        co_return false;
    }(interface, huge));
    // Put back before the assertions, because a failing ASSERT_TRUE leaves the test at once and
    // the throwing hook would stay installed.
    base::set_panic_hook(previous);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    // The length is refused before anything reaches the unit.
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Transport, FailedControlTransfersMapToTheirErrors) {
    unit->add_fault(emulator::on_request(0x01, emulator::fault::Timeout{}));
    unit->add_fault(emulator::on_request(0xF0, emulator::fault::Stall{}));
    auto [timed_out, waited] = timed(control_in(interface, 0x01, 0, 2, control_timeout));
    EXPECT_EQ(timed_out.error(), TransportError::timed_out());
    // The whole control timeout passes, and no more: the virtual clock makes the equality exact.
    EXPECT_EQ(waited, 5s);
    EXPECT_EQ(unit->pending_transfers(), 0u); // cancelled, not left pending

    EXPECT_EQ(run(control_in(interface, 0xF0, 0, 16, control_timeout)).error().to_string(),
              "device stalled the request");
    unit->add_fault(emulator::on_request(0x22, emulator::fault::Disconnect{}));
    EXPECT_EQ(run(control_in(interface, 0x22, 0, 8, control_timeout)).error(),
              TransportError::disconnected());
    // Request 0x0D has no fault of its own; it fails because the previous fault took the unit
    // away.
    EXPECT_EQ(run(control_out(interface, 0x0D, 0, {}, control_timeout)).error(),
              TransportError::disconnected());
}

TEST_F(Transport, BulkWriteOfAProfileImageGoesOutAs446FullPiecesWithoutAZeroLengthPacket) {
    // 0x37C00 is 228352 bytes, exactly 446 times 512. The last piece is therefore full, and a
    // closing zero-length packet would show up as a 447th entry.
    base::Bytes image(0x37C00);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(run(bulk_write(interface, image, 15s)));
    const auto lengths = unit->traffic().bulk_out_lengths();
    EXPECT_EQ(lengths.size(), 446u);
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [](auto n) { return n == 512; }));
    EXPECT_EQ(unit->take_bulk_out(), image);
}

TEST_F(Transport, BulkWriteAtFullSpeedStillUses512ByteTransfers) {
    auto slow = emulator::Unit::kestavo8({1, 9});
    auto identity = slow->identity();
    // Set before plugging, so that the unit is attached as a full-speed device with 64-byte
    // packets.
    identity.speed = usb::UsbSpeed::Full;
    slow->set_identity(identity);
    auto slow_interface = *bus->open_interface(bus->plug(slow), configurator_interface);
    ASSERT_EQ(slow->bulk_max_packet(), 64);
    ASSERT_TRUE(run(bulk_write(slow_interface, base::Bytes(1300, 1), 15s)));
    // 1300 splits into 512, 512 and 276. The piece size does not follow the packet size, but 512
    // is eight packets of 64, so the full pieces contain no short packet.
    EXPECT_EQ(slow->traffic().bulk_out_lengths(), (std::vector<std::size_t>{512, 512, 276}));
}

TEST_F(Transport, BulkWriteFailures) {
    // The numbering continues from write to write: the first stops at transfer 3, the second sends
    // 4 and fails at 5, and the third fails on its first transfer, 6.
    unit->add_fault(emulator::at_transfer(3, emulator::fault::Stall{}));
    EXPECT_EQ(run(bulk_write(interface, base::Bytes(4096, 0), 15s)).error(),
              TransportError::stalled());
    unit->clear_faults();
    // A transfer that completes with nothing accepted makes no progress, so it ends the write with
    // an error.
    unit->add_fault(emulator::at_transfer(5, emulator::fault::ShortReply{0}));
    EXPECT_EQ(run(bulk_write(interface, base::Bytes(1024, 0), 15s)).error().to_string(),
              "usb i/o error: the unit accepted no bytes");
    unit->clear_faults();
    unit->add_fault(emulator::at_transfer(6, emulator::fault::Timeout{}));
    auto [late, waited] = timed(bulk_write(interface, base::Bytes(1024, 0), 15s));
    EXPECT_EQ(late.error(), TransportError::timed_out());
    EXPECT_EQ(waited, 15s);
    EXPECT_EQ(unit->pending_transfers(), 0u);
}

TEST_F(Transport, BulkReadCollectsExactlyTheLengthAcrossTransfers) {
    base::Bytes image(0x37C00);
    // Mixing in the higher bits makes neighbouring 512-byte pieces differ (the first starts with
    // 0, the second with 2), so a swapped or repeated piece breaks the comparison.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    unit->arm_bulk_in(image);
    auto read = run(bulk_read(interface, image.size(), 15s));
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(*read, image);
    std::size_t transfers = 0;
    for (const auto& e : unit->traffic().entries())
        if (e.kind == TrafficKind::BulkIn) {
            ++transfers;
            EXPECT_EQ(e.requested, 512u);
            // 0x82 is endpoint 2 with the IN direction bit, 0x80, set.
            EXPECT_EQ(e.endpoint, 0x82);
        }
    EXPECT_EQ(transfers, 446u);
}

TEST_F(Transport, BulkReadDiscardsBytesBeyondTheLength) {
    unit->arm_bulk_in(base::Bytes(600, 9));
    auto read = run(bulk_read(interface, 100, 15s));
    ASSERT_TRUE(read);
    // The caller gets the 100 bytes asked for, even though the unit had 600 ready.
    EXPECT_EQ(*read, base::Bytes(100, 9));
}

TEST_F(Transport, AZeroLengthPacketMidReadIsAnEarlyEnd) {
    unit->arm_bulk_in(base::Bytes(2048, 1));
    // Two transfers bring 1024 of the 2048 bytes and the third is empty. The read then fails
    // instead of returning the half it has.
    unit->add_fault(emulator::on_bulk_in(3, emulator::fault::ZeroLengthPacket{}));
    auto read = run(bulk_read(interface, 2048, 15s));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), "usb i/o error: early eof");
}

TEST_F(Transport, ABulkReadPastItsDeadlineTimesOutAndTheEndpointOpensAgain) {
    unit->arm_bulk_in(base::Bytes(1024, 1)); // half of what is asked for
    // The armed bytes fill two transfers; the next one waits for data that never comes until the
    // deadline cancels it.
    auto [read, waited] = timed(bulk_read(interface, 2048, 15s));
    EXPECT_EQ(read.error(), TransportError::timed_out());
    EXPECT_EQ(waited, 15s);
    EXPECT_EQ(unit->pending_transfers(), 0u);
    unit->arm_bulk_in(base::Bytes(512, 2));
    auto again = run(bulk_read(interface, 512, 15s));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, base::Bytes(512, 2));
}

TEST_F(Transport, BulkReadErrorsMap) {
    unit->add_fault(emulator::on_bulk_in(1, emulator::fault::Stall{}));
    EXPECT_EQ(run(bulk_read(interface, 512, 15s)).error(), TransportError::stalled());
    // The stalled read used bulk IN transfer 1, so this fault meets the first transfer of the next
    // read.
    unit->add_fault(emulator::on_bulk_in(2, emulator::fault::Disconnect{}));
    EXPECT_EQ(run(bulk_read(interface, 512, 15s)).error(), TransportError::disconnected());
    // The unit has gone: its endpoint cannot be opened any more.
    auto gone = run(bulk_read(interface, 512, 15s));
    ASSERT_TRUE(gone.error().io_error());
    // The failure comes from opening the endpoint, before any transfer exists, so it is an i/o
    // error and not the disconnected error of the read above.
    EXPECT_EQ(gone.error().io_error()->kind, IoErrorKind::EndpointUnavailable);
}

TEST_F(Transport, DroppingABulkReadCancelsItsTransferAndFreesTheEndpoint) {
    auto task = base::spawn(rt.executor(), bulk_read(interface, 512, 15s));
    // One second is well inside the 15 s deadline and nothing is armed, so the read is still
    // waiting with its transfer submitted.
    rt.run_for(1s);
    ASSERT_FALSE(task.is_finished());
    EXPECT_EQ(unit->pending_transfers(), 1u);
    // A second read in the same direction finds the endpoint busy.
    auto busy = run(bulk_read(interface, 512, 15s));
    ASSERT_TRUE(busy.error().io_error());
    task.abort();
    // The runtime has to turn after the abort so that the cancellation is carried through before
    // the checks.
    rt.run_until_idle();
    EXPECT_TRUE(task.is_finished());
    EXPECT_EQ(unit->pending_transfers(), 0u);
    const auto entries = unit->traffic().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().status, usb::TransferStatus::Cancelled);

    unit->arm_bulk_in(base::Bytes(512, 3));
    auto again = run(bulk_read(interface, 512, 15s));
    ASSERT_TRUE(again);
}

TEST_F(Transport, DrainReportsWhatItFound) {
    // The text form starts from the lowest byte: 01, 23, 45 and so on up to EF.
    const dsp_protocol::SerialNumber serial{0xEFCDAB8967452301};
    {
        base::ScopedLogCapture logs;
        auto [done, waited] =
            timed([](InterfaceHandle i, dsp_protocol::SerialNumber s) -> asio::awaitable<bool> {
                co_await drain_stale_bulk_in(i, s);
                // The drain yields no value, and the timing helper pairs a value with the
                // duration, so the wrapper returns a dummy bool.
                co_return true;
            }(interface, serial));
        // With nothing armed, the drain gives up after 100 ms and cancels its transfer.
        EXPECT_EQ(waited, 100ms);
        const auto lines = logs.with_message("No stale bulk IN packet was waiting");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, base::Level::Debug);
        EXPECT_EQ(lines[0].target, "dsp_device::device");
        EXPECT_EQ(base::field_text(*lines[0].find("serial")), "0123-4567-89AB-CDEF");
        EXPECT_EQ(unit->pending_transfers(), 0u);
    }
    {
        base::ScopedLogCapture logs;
        unit->arm_bulk_in(base::Bytes(7, 0xEE));
        auto [done, waited] =
            timed([](InterfaceHandle i, dsp_protocol::SerialNumber s) -> asio::awaitable<bool> {
                co_await drain_stale_bulk_in(i, s);
                co_return true;
            }(interface, serial));
        // A waiting packet ends the drain as soon as it arrives, without using up the 100 ms.
        EXPECT_LT(waited, 100ms);
        const auto lines =
            logs.with_message("Discarded a stale bulk IN packet an earlier host left armed");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, base::Level::Warn);
        EXPECT_EQ(base::field_text(*lines[0].find("bytes")), "7");
        EXPECT_EQ(unit->armed_bulk_in_bytes(), 0u);
    }
    {
        // A zero-length packet left armed is a stale packet too.
        base::ScopedLogCapture logs;
        unit->arm_bulk_in({});
        (void)run([](InterfaceHandle i, dsp_protocol::SerialNumber s) -> asio::awaitable<bool> {
            co_await drain_stale_bulk_in(i, s);
            co_return true;
        }(interface, serial));
        const auto lines =
            logs.with_message("Discarded a stale bulk IN packet an earlier host left armed");
        ASSERT_EQ(lines.size(), 1u);
        // What counts is that the transfer completed, not how many bytes it brought; an empty
        // packet is therefore told apart from none.
        EXPECT_EQ(base::field_text(*lines[0].find("bytes")), "0");
    }
    {
        base::ScopedLogCapture logs;
        // Each of the three drains above used one bulk IN transfer, so the fourth belongs to this
        // one.
        unit->add_fault(emulator::on_bulk_in(4, emulator::fault::Stall{}));
        (void)run([](InterfaceHandle i, dsp_protocol::SerialNumber s) -> asio::awaitable<bool> {
            co_await drain_stale_bulk_in(i, s);
            co_return true;
        }(interface, serial));
        // The stall is logged and goes no further: the drain has no result through which a caller
        // could learn of it.
        const auto lines = logs.with_message("Could not check for a stale bulk IN packet");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(base::field_text(*lines[0].find("error")), "device stalled the request");
    }
}

} // namespace
} // namespace dsp_device::transport
