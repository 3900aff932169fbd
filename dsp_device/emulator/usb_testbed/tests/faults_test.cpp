// Faults at the kernel's interface, through libusb and the program's host:
// what each becomes in the transport and what the user is told.
#include "base/async/task.h"
#include "dsp_device/capability/profiles.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/transport.h"
#include "testbed_fixture.h"

#include <thread>

namespace dsp_device::usb_testbed::testing {
namespace {

using namespace std::chrono_literals;
using emulator::TrafficKind;
using emulator::Unit;

// Most tests here open a unit first and set the fault afterwards, so that the requests made while
// opening are answered normally. They then check both ends: the error the program gets, and what
// the unit logged, still holds or no longer has. The plug, the host and the runtime come from the
// base fixture.
class Faults : public OnTheTestbed {
protected:
    // Plugs the unit and opens it as the device task does.
    std::optional<device::Device> open(const std::shared_ptr<Unit>& unit) {
        const auto record = listed(testbed->plug(unit));
        // ADD_FAILURE is used because ASSERT macros return void and cannot leave a function that
        // returns a value. The caller's own ASSERT_TRUE(device) then ends the test.
        if (!record) {
            ADD_FAILURE() << "the unit is not listed";
            return std::nullopt;
        }
        // Two results are nested: the outer one tells whether the task ran to its end, the inner
        // one whether the device opened. Both must hold before the device is moved out below.
        auto opened = rt.block_on(device::open_device(host, *record));
        if (!opened || !*opened) {
            ADD_FAILURE() << "the unit does not open";
            return std::nullopt;
        }
        // Opening makes requests of its own. Dropping them from the log lets a test count just the
        // transfers it makes, as the timeout test does when it expects exactly one control.
        unit->traffic().clear();
        return std::move(**opened);
    }
};

TEST_F(Faults, AStalledRequestIsToldAsAStallAndTheNextRequestGoesThrough) {
    auto unit = Unit::kestavo8({1, 9});
    auto device = open(unit);
    ASSERT_TRUE(device);
    unit->add_fault(emulator::on_request(0x01, emulator::fault::Stall{}));
    auto stalled = rt.block_on(
        transport::control_in(device->interface, 0x01, 0, 2, transport::control_timeout));
    ASSERT_TRUE(stalled);
    // The task itself finished, so the outer result holds; the stall is reported in the inner one.
    ASSERT_FALSE(*stalled);
    EXPECT_EQ(stalled->error().to_string(), "device stalled the request");
    unit->clear_faults();
    // Changed after the stall, so the reply {3, 0} below shows that the second request reached the
    // unit and read its present state.
    unit->state().mode_byte = 3;
    auto next = rt.block_on(
        transport::control_in(device->interface, 0x01, 0, 2, transport::control_timeout));
    ASSERT_TRUE(next && *next) << "the request after a stall is answered";
    EXPECT_EQ(**next, (base::Bytes{3, 0}));
}

TEST_F(Faults, ABulkReadTheUnitStallsIsToldAsAStall) {
    auto unit = Unit::kestavo8({1, 9});
    auto device = open(unit);
    ASSERT_TRUE(device);
    unit->arm_bulk_in(base::Bytes(2048, 0x5A));
    // The count starts at one, so the first bulk transfer is left alone and the stall meets the
    // second. The read must then fail as a whole, even though the unit had data armed for it.
    unit->add_fault(emulator::on_bulk_in(2, emulator::fault::Stall{}));
    auto read = rt.block_on(transport::bulk_read(device->interface, 2048, 2s));
    ASSERT_TRUE(read);
    ASSERT_FALSE(*read);
    EXPECT_EQ(read->error().to_string(), "device stalled the request");
}

TEST_F(Faults, ATransferTheUnitNeverAnswersTimesOutAndIsDiscarded) {
    auto unit = Unit::kestavo8({1, 9});
    auto device = open(unit);
    ASSERT_TRUE(device);
    unit->add_fault(emulator::on_request(0x1C, emulator::fault::Timeout{}));
    // The unit keeps this request without answering, so the call ends by its own 300 ms deadline.
    // A short limit keeps the test quick.
    auto control = rt.block_on(transport::control_in(device->interface, 0x1C, 0, 113, 300ms));
    ASSERT_TRUE(control);
    ASSERT_FALSE(*control);
    EXPECT_EQ(control->error().to_string(), "transfer timed out");
    EXPECT_EQ(unit->pending_transfers(), 0u) << "the URB was discarded";
    const auto controls = unit->traffic().controls();
    // One entry, because open() cleared the log: the request was not sent again after the timeout.
    ASSERT_EQ(controls.size(), 1u);
    // The two ends name the same event differently: the program is told of a timeout, while the
    // unit sees its transfer cancelled.
    EXPECT_EQ(controls[0].status, usb::TransferStatus::Cancelled);

    // A bulk read the unit leaves waiting ends at its deadline the same way.
    unit->add_fault(emulator::on_bulk_in(1, emulator::fault::Timeout{}));
    auto bulk = rt.block_on(transport::bulk_read(device->interface, 512, 300ms));
    ASSERT_TRUE(bulk);
    ASSERT_FALSE(*bulk);
    EXPECT_TRUE(bulk->error().is_timed_out()) << bulk->error().to_string();
    EXPECT_EQ(unit->pending_transfers(), 0u);

    // And the unit still answers afterwards.
    unit->clear_faults();
    auto after = rt.block_on(
        transport::control_in(device->interface, 0x01, 0, 2, transport::control_timeout));
    ASSERT_TRUE(after && *after);
}

TEST_F(Faults, AnUnplugInTheMiddleOfABulkReadFailsItAsDisconnected) {
    auto unit = Unit::kestavo8({1, 9});
    auto fw = emulator::install_firmware(*unit);
    auto device = open(unit);
    ASSERT_TRUE(device);
    // The unit holds the tenth packet of the profile until it is pulled out.
    unit->add_fault(emulator::on_bulk_in(10, emulator::fault::Timeout{}));
    // A second thread is needed because block_on keeps this one until the read ends. Waiting for a
    // pending transfer places the unplug while the read is under way, not before it starts.
    std::thread puller([&] {
        while (unit->pending_transfers() == 0)
            std::this_thread::sleep_for(1ms);
        testbed->unplug(unit);
    });
    auto read = rt.block_on(capability::read_profile(*device, dsp_protocol::ProfileId::iter()[0]));
    // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable would terminate the process.
    puller.join();
    ASSERT_TRUE(read);
    ASSERT_FALSE(*read);
    EXPECT_EQ(read->error().to_string(), "device disconnected");
    EXPECT_FALSE(testbed->address_of(unit));
    // Every later transfer fails the same way, at once.
    auto later = rt.block_on(
        transport::control_in(device->interface, 0x01, 0, 2, transport::control_timeout));
    ASSERT_TRUE(later);
    ASSERT_FALSE(*later);
    EXPECT_TRUE(later->error().is_disconnected()) << later->error().to_string();
}

TEST_F(Faults, AUnitThatLeavesAsATransferArrivesFailsItAsDisconnected) {
    auto unit = Unit::kestavo8({1, 9});
    auto device = open(unit);
    ASSERT_TRUE(device);
    // Here the unit leaves of its own accord when request 0x22 arrives, so no unplug call or
    // second thread is needed. The address check at the end shows that the test bed has taken it
    // off the bus too.
    unit->add_fault(emulator::on_request(0x22, emulator::fault::Disconnect{}));
    auto gone = rt.block_on(
        transport::control_in(device->interface, 0x22, 0, 8, transport::control_timeout));
    ASSERT_TRUE(gone);
    ASSERT_FALSE(*gone);
    EXPECT_EQ(gone->error().to_string(), "device disconnected");
    EXPECT_FALSE(testbed->address_of(unit));
}

TEST_F(Faults, ARequestInFlightWhenTheProgramLetsGoOfAUnitLeavesTheOtherUnitsAnswering) {
    auto unit = Unit::kestavo8({1, 9});
    {
        auto device = open(unit);
        ASSERT_TRUE(device);
        unit->add_fault(emulator::on_request(0x1C, emulator::fault::Timeout{}));
        // Built and submitted directly on the interface, because the transport calls wait for an
        // answer. This way the device can go out of scope while the request is still in flight.
        const usb::ControlSetup setup{transport::request_type_in, 0x1C, 0, transport::request_index,
                                      113};
        // The unit holds the request until it leaves.
        (void)device->interface->submit_control(setup, {}, [](usb::TransferResult) {});
    }
    // Only the request holds the handle now: its completion, on the USB
    // event thread, lets go of it last.
    testbed->unplug(unit);
    // The wait is bounded, so an interface that is not given back fails the test instead of
    // hanging it.
    EXPECT_TRUE(testbed->wait_until_released(unit, 10s));

    // The host still hears the bus and completes transfers: another unit
    // opens.
    auto other = Unit::kestavo8({1, 9});
    // Units made by the same factory call carry the same serial number, so this one gets another
    // and is told apart from the first.
    auto identity = other->identity();
    identity.serial_number = "00000000000000B2";
    other->set_identity(identity);
    EXPECT_TRUE(open(other));
}

TEST_F(Faults, ANodeThisUserMayNotOpenFailsTheOpenAsAccessDenied) {
    auto unit = Unit::kestavo8({1, 9});
    const auto record = listed(testbed->plug(unit, PlugOptions{.refuse_open = true}));
    ASSERT_TRUE(record) << "listed from sysfs alone";
    EXPECT_EQ(record->serial_number, "0123456789ABCDEF") << "read from sysfs without opening it";
    // Asks the host directly instead of going through open_device, so that the kind of the host's
    // error can be checked.
    auto direct = host->open_interface(*record, transport::configurator_interface);
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().kind, usb::HostErrorKind::Access) << direct.error().text;
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_FALSE(unit->claimed());
}

} // namespace
} // namespace dsp_device::usb_testbed::testing
