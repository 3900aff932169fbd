// The files a program opens on a unit's node, as the kernel keeps them: a
// file opened after the unit is plugged in again reaches the unit now
// there, however many files came and went before.
#include "testbed_fixture.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace dsp_device::usb_testbed::testing {
namespace {

using namespace std::chrono_literals;
using emulator::Unit;

constexpr unsigned configurator_interface = 2;

// One file of the node at `address`, opened as libusb opens it.
class NodeFile {
public:
    explicit NodeFile(std::uint8_t address) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", unsigned(bus_number),
                      unsigned(address));
        fd_ = ::open(path, O_RDWR | O_CLOEXEC);
    }
    ~NodeFile() { close(); }
    NodeFile(const NodeFile&) = delete;
    NodeFile& operator=(const NodeFile&) = delete;

    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    // The errno of claiming the unit's interface and giving it back; 0
    // when both went through.
    [[nodiscard]] int claim_and_release() const {
        unsigned number = configurator_interface;
        if (::ioctl(fd_, USBDEVFS_CLAIMINTERFACE, &number) != 0)
            return errno;
        return ::ioctl(fd_, USBDEVFS_RELEASEINTERFACE, &number) == 0 ? 0 : errno;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

using Node = OnTheTestbed;

TEST_F(Node, FilesOpenedAfterAReplugAtTheSameAddressReachTheUnitNowThere) {
    constexpr int files = 20;
    auto unit = Unit::kestavo8({1, 9});
    const auto address = testbed->plug(unit);
    // Files opened and closed, as libusb does to read a unit's strings.
    for (int i = 0; i < files; ++i) {
        NodeFile file(address);
        ASSERT_TRUE(file.is_open());
    }
    testbed->unplug(unit);

    auto again = Unit::kestavo8({1, 9});
    testbed->plug(again, PlugOptions{.address = address});
    for (int i = 0; i < files; ++i) {
        NodeFile file(address);
        ASSERT_TRUE(file.is_open());
        ASSERT_EQ(file.claim_and_release(), 0)
            << "file " << i << " reaches the unit plugged in again";
    }
}

} // namespace
} // namespace dsp_device::usb_testbed::testing
