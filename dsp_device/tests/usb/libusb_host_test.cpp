#include "dsp_device/usb/libusb_host.h"

#include <atomic>
#include <gtest/gtest.h>

namespace dsp_device::usb {
namespace {

// Whatever is attached to the machine that runs it (nothing, other devices or
// a unit), and even in a sandbox without USB access, the host initialises,
// lists and watches or fails cleanly with a text, never crashes.
TEST(LibusbHost, InitialisesListsAndWatchesWhateverIsAttached) {
    auto host = make_libusb_host();
    if (!host) {
        EXPECT_FALSE(host.error().text.empty());
        GTEST_SKIP() << "libusb could not be initialised here: " << host.error().text;
    }
    auto devices = (*host)->list_devices();
    if (!devices) {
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
