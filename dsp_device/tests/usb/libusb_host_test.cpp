#include "dsp_device/usb/libusb_host.h"

#include <atomic>
#include <gtest/gtest.h>

namespace dsp_device::usb {
namespace {

// No unit is attached to the build machines, and a sandbox may offer no USB
// access at all: the host must then fail cleanly, never crash.
TEST(LibusbHost, InitialisesListsAndWatchesWithoutAUnit) {
    auto host = make_libusb_host();
    if (!host) {
        EXPECT_FALSE(host.error().text.empty());
        GTEST_SKIP() << "libusb could not be initialised here: " << host.error().text;
    }
    auto devices = (*host)->list_devices();
    if (devices) {
        for (const auto& d : *devices)
            EXPECT_FALSE(d.vendor_id == 0xC1AF && d.product_id == 0xD598)
                << "a unit is attached to this machine";
    } else {
        EXPECT_FALSE(devices.error().text.empty());
    }

    std::atomic<int> notices{0};
    auto watch = (*host)->watch_hotplug([&](HotplugNotice) { ++notices; });
    if (!watch) {
        EXPECT_EQ(watch.error().kind, HostErrorKind::NotSupported) << watch.error().text;
    }
    RecordProperty("hotplug", watch ? "available" : watch.error().text);
    RecordProperty("devices", devices ? static_cast<int>(devices->size()) : -1);
    // Dropping the watch and the host stops their threads.
}

TEST(LibusbHost, OpeningADeviceThatIsNotThereFailsAsGone) {
    auto host = make_libusb_host();
    if (!host)
        GTEST_SKIP() << host.error().text;
    EnumerationRecord record;
    record.bus_number = 250;
    record.address = 250;
    auto opened = (*host)->open_interface(record, 2);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, HostErrorKind::NoDevice);
}

} // namespace
} // namespace dsp_device::usb
