// Plugging and unplugging on the test bed reaches the program through
// libusb's hotplug monitor, as uevents do on a desktop.
#include "dsp_device/device/open_device.h"
#include "testbed_fixture.h"

#include <condition_variable>
#include <mutex>

namespace dsp_device::usb_testbed::testing {
namespace {

using namespace std::chrono_literals;
using emulator::Unit;

// The notices a watch has delivered, waited for with a bound so that a
// notice that never comes fails the test instead of hanging it.
class Notices {
public:
    // The callback keeps a pointer to this object, so the Notices must outlive the watch. The
    // tests declare it before the watch, which makes it the last of the two to be destroyed.
    usb::HotplugCallback callback() {
        return [this](usb::HotplugNotice notice) {
            std::lock_guard lock(mutex_);
            notices_.push_back(std::move(notice));
            changed_.notify_all();
        };
    }
    // The next notice, or none when none came within the bound.
    std::optional<usb::HotplugNotice> next() {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so a notice that came earlier is returned
        // at once. It also keeps a spurious wake-up from passing for a notice.
        if (!changed_.wait_for(lock, 10s, [&] { return taken_ < notices_.size(); }))
            return std::nullopt;
        // Notices stay in the vector and taken_ marks the next to hand out. With two delivered and
        // one taken, this returns notices_[1] and moves the mark to 2.
        return notices_[taken_++];
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return notices_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<usb::HotplugNotice> notices_;
    std::size_t taken_ = 0;
};

using Hotplug = OnTheTestbed;

// Gives nothing both when the wait ran out and when the notice was of another kind, so a test that
// expects an arrival fails in either case.
std::optional<usb::EnumerationRecord> connected(const std::optional<usb::HotplugNotice>& n) {
    if (!n || !std::holds_alternative<usb::DeviceConnected>(*n))
        return std::nullopt;
    return std::get<usb::DeviceConnected>(*n).record;
}

// The counterpart for departures, which yield an address and no record: the tests match it against
// the address that plug returned.
std::optional<std::uint8_t> disconnected(const std::optional<usb::HotplugNotice>& n) {
    if (!n || !std::holds_alternative<usb::DeviceDisconnected>(*n))
        return std::nullopt;
    return std::get<usb::DeviceDisconnected>(*n).address;
}

TEST_F(Hotplug, UnitsPluggedAndUnpluggedWhileWatchingAreNoticedWithTheirRecords) {
    Notices notices;
    auto watch = host->watch_hotplug(notices.callback());
    ASSERT_TRUE(watch) << watch.error().text;

    auto first = Unit::kestavo8({1, 9});
    auto second = Unit::kestavo8({1, 9});
    auto identity = second->identity();
    // Both units start with the same identity; a serial number of its own lets the records and the
    // opened devices be told apart.
    identity.serial_number = "00000000000000B2";
    second->set_identity(identity);
    const auto a = testbed->plug(first);
    // The first arrival is taken before the second unit is plugged in, which ties each notice to
    // its unit without relying on the order of two arrivals.
    const auto a_record = connected(notices.next());
    ASSERT_TRUE(a_record) << "the first unit's arrival is noticed";
    EXPECT_EQ(a_record->address, a);
    EXPECT_EQ(a_record->serial_number, "0123456789ABCDEF");
    const auto b = testbed->plug(second);
    const auto b_record = connected(notices.next());
    ASSERT_TRUE(b_record) << "the second unit's arrival is noticed";
    EXPECT_EQ(b_record->address, b);
    EXPECT_EQ(b_record->serial_number, "00000000000000B2");

    // Both open at once, each answering as itself.
    auto one = rt.block_on(device::open_device(host, *a_record));
    auto two = rt.block_on(device::open_device(host, *b_record));
    ASSERT_TRUE(one && *one && two && *two);
    EXPECT_NE((*one)->serial_number, (*two)->serial_number);
    EXPECT_TRUE(first->claimed());
    EXPECT_TRUE(second->claimed());

    // The first unit is pulled while its device is still open, since `one` lives to the end of the
    // test. The departure must be noticed all the same.
    testbed->unplug(first);
    EXPECT_EQ(disconnected(notices.next()), a);
    EXPECT_TRUE(listed(b)) << "the other unit stays";
    EXPECT_FALSE(listed(a));
}

TEST_F(Hotplug, AUnitPluggedInAgainAtTheSameAddressComesBack) {
    Notices notices;
    auto watch = host->watch_hotplug(notices.callback());
    ASSERT_TRUE(watch) << watch.error().text;
    auto unit = Unit::kestavo8({1, 9});
    const auto address = testbed->plug(unit);
    auto record = connected(notices.next());
    ASSERT_TRUE(record);
    {
        auto device = rt.block_on(device::open_device(host, *record));
        ASSERT_TRUE(device && *device);
        // Unplugged with the device still open; the handle is let go at the end of this block,
        // before the unit comes back.
        testbed->unplug(unit);
        // Taking the departure here also matters for the next step: left in the queue, it would be
        // what the later next() returns in place of the new arrival.
        EXPECT_EQ(disconnected(notices.next()), address);
    }

    // The same unit again, at the same address: a new device that opens.
    auto again = Unit::kestavo8({1, 9});
    // The address is asked for explicitly, so the new unit takes the very place the old one had.
    testbed->plug(again, PlugOptions{.address = address});
    record = connected(notices.next());
    ASSERT_TRUE(record) << "noticed at the address it had";
    EXPECT_EQ(record->address, address);
    {
        auto reopened = rt.block_on(device::open_device(host, *record));
        ASSERT_TRUE(reopened && *reopened) << "opens at the address it had";
        EXPECT_TRUE(again->claimed());
    }
}

TEST_F(Hotplug, AUnitPluggedBeforeTheWatchIsListedAndAKestavo4IsRefused) {
    auto k8 = Unit::kestavo8({1, 9});
    auto k4 = Unit::kestavo4();
    const auto k8_address = testbed->plug(k8);
    const auto k4_address = testbed->plug(k4);
    Notices notices;
    auto watch = host->watch_hotplug(notices.callback());
    ASSERT_TRUE(watch) << watch.error().text;
    // Listed after the watch has started, to show that units already on the bus can still be found
    // then.
    const auto k8_record = listed(k8_address);
    const auto k4_record = listed(k4_address);
    ASSERT_TRUE(k8_record && k4_record) << "both are on the bus before the watch";
    EXPECT_EQ(k4_record->product_id, 0xD594);

    auto refused = rt.block_on(device::open_device(host, *k4_record));
    ASSERT_TRUE(refused);
    // The refusal is the operation's own error, in the inner result; the task around it ran
    // normally.
    ASSERT_FALSE(*refused);
    EXPECT_EQ(refused->error().to_string(),
              "Kestavo-4 is not a model this build of the library supports");
    // The model is turned down from its record alone, before the interface is claimed or the unit
    // hears anything.
    EXPECT_EQ(k4->traffic().transfer_count(), 0u) << "refused without a transfer";
    EXPECT_FALSE(k4->claimed());
    auto opened = rt.block_on(device::open_device(host, *k8_record));
    ASSERT_TRUE(opened && *opened);
}

} // namespace
} // namespace dsp_device::usb_testbed::testing
