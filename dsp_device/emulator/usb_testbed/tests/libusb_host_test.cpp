// The program's libusb host on the test bed: listing, opening and
// identifying units as the kernel shows them.
#include "dsp_device/device/open_device.h"
#include "testbed_fixture.h"

namespace dsp_device::usb_testbed::testing {
namespace {

using emulator::TrafficKind;
using emulator::Unit;

TEST_F(OnTheTestbed, AKestavo8IsListedOpenedAndIdentifiedThroughLibusb) {
    auto unit = Unit::kestavo8({1, 9});
    const auto address = testbed->plug(unit);
    const auto record = listed(address);
    ASSERT_TRUE(record) << "the unit is listed";
    EXPECT_EQ(record->vendor_id, 0xC1AF);
    EXPECT_EQ(record->product_id, 0xD598);
    // The release number is binary-coded decimal, so firmware 1.9 appears as 0x0190.
    EXPECT_EQ(record->device_release, 0x0190);
    EXPECT_EQ(record->speed, usb::UsbSpeed::High);
    EXPECT_EQ(record->manufacturer, "Velmora");
    EXPECT_EQ(record->product, "Kestavo-8");
    EXPECT_EQ(record->serial_number, "0123456789ABCDEF");

    {
        auto device = rt.block_on(device::open_device(host, *record));
        ASSERT_TRUE(device);
        ASSERT_TRUE(*device) << (*device).error().to_string();
        EXPECT_EQ((*device)->firmware, (dsp_protocol::FwVersion{1, 9}));
        // The serial string is read as pairs of hex digits with the first pair as the lowest byte:
        // 01 23 ... EF becomes 0xEFCDAB8967452301.
        EXPECT_EQ((*device)->serial_number.value, 0xEFCDAB8967452301u);
        EXPECT_EQ((*device)->link_speed, usb::UsbSpeed::High);
        EXPECT_TRUE(unit->claimed());
        // The log is not cleared after plugging, so it covers the whole opening: first the open
        // itself, then four control requests in this fixed order. A change to the opening sequence
        // has to be reflected in the list below.
        const auto entries = unit->traffic().entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().kind, TrafficKind::Open);
        EXPECT_EQ(unit->traffic().requests(), (std::vector<std::uint8_t>{0x01, 0xF0, 0x1C, 0x22}));
    }
    // Closing the device gives the interface back.
    EXPECT_TRUE(testbed->wait_until_released(unit, std::chrono::seconds(10)));
    // The wait above comes first because the release may reach the unit after the device object
    // has gone.
    EXPECT_FALSE(unit->claimed());
}

} // namespace
} // namespace dsp_device::usb_testbed::testing
