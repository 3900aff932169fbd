/*
 * Puts emulated units on a mock USB bus made with umockdev, so that a client in this process finds
 * them in sysfs and opens them under /dev. Plugging readies the unit's UsbfsNode, adds a device
 * record to umockdev and installs a leave listener on the unit. Unplugging goes the other way
 * round: the unit is told to disconnect, and its listener takes the device off the bus. Impl is
 * shared so that listeners can hold it weakly, and its mutex guards the slots, the nodes and the
 * uevent listener.
 */
#include "dsp_device/usb_testbed/testbed.h"

#include "descriptors.h"
#include "gobject_ref.h"
#include "usbfs_node.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <umockdev.h>

namespace dsp_device::usb_testbed {
namespace {

std::string three_digits(unsigned n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03u", n);
    return text;
}

// Two upper-case digits for each byte and no separator: 18, 1 becomes "1201".
std::string hex(const base::Bytes& bytes) {
    std::string out;
    char two[3];
    for (const auto b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

std::string hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

// The device as umockdev's record format describes it: the sysfs
// attributes and udev properties libusb reads, and the descriptors.
std::string device_record(const std::string& sysname, std::uint8_t address,
                          const emulator::Unit& unit) {
    const auto& id = unit.identity();
    const auto devname = "/dev/bus/usb/" + three_digits(bus_number) + "/" + three_digits(address);
    // PRODUCT below takes its numbers in hex without padding, as the kernel writes them, while the
    // id attributes are padded to four digits: 0x0123 appears as 123 in the one and 0123 in the
    // other.
    std::ostringstream r;
    r << "P: /devices/" << sysname << "\n"
      << "E: SUBSYSTEM=usb\n"
      << "E: DEVTYPE=usb_device\n"
      << "E: DEVNAME=" << devname << "\n"
      << "E: BUSNUM=" << three_digits(bus_number) << "\n"
      << "E: DEVNUM=" << three_digits(address) << "\n"
      << "E: PRODUCT=" << std::hex << id.vendor_id << "/" << id.product_id << "/"
      << id.device_release << std::dec << "\n"
      << "A: busnum=" << unsigned(bus_number) << "\n"
      << "A: devnum=" << unsigned(address) << "\n"
      << "A: idVendor=" << hex4(id.vendor_id) << "\n"
      << "A: idProduct=" << hex4(id.product_id) << "\n"
      << "A: bcdDevice=" << hex4(id.device_release) << "\n"
      << "A: bConfigurationValue=1\n"
      << "A: bNumConfigurations=1\n"
      << "A: manufacturer=" << id.manufacturer << "\n"
      << "A: product=" << id.product << "\n";
    if (id.serial_number)
        r << "A: serial=" << *id.serial_number << "\n";
    if (const auto speed = speed_attribute(id))
        r << "A: speed=" << *speed << "\n";
    r << "H: descriptors=" << hex(sysfs_descriptors(id, unit.bulk_max_packet())) << "\n";
    return r.str();
}

} // namespace

struct Testbed::Impl : std::enable_shared_from_this<Testbed::Impl> {
    struct Slot {
        std::shared_ptr<emulator::Unit> unit;
        std::string syspath;
    };

    // Declared before the nodes, which keep a plain pointer to it, so that it is destroyed after
    // them.
    GObjectRef<UMockdevTestbed> testbed;
    std::string root;
    // Recursive, because plug() and leave() call the uevent listener with it held, and that
    // listener may call back into the test bed on the same thread.
    mutable std::recursive_mutex mutex;
    std::map<std::uint8_t, Slot> slots;
    // Kept for the test bed's life: a node serves the files opened on it
    // before an unplug (as gone) and the device plugged at its address next.
    std::map<std::uint8_t, std::unique_ptr<UsbfsNode>> nodes;
    unsigned next_address = 1;
    std::function<void()> uevent_listener;
    // Told by the nodes each time the host gives an interface back.
    std::mutex released_mutex;
    std::condition_variable released;

    // Callers hold the mutex and call this just before umockdev sends the event, so the listener
    // runs ahead of whoever receives it.
    void uevent_coming() {
        if (uevent_listener)
            uevent_listener();
    }

    std::uint8_t plug(const std::shared_ptr<emulator::Unit>& unit, PlugOptions options) {
        std::lock_guard lock(mutex);
        std::uint8_t address = 0;
        if (options.address) {
            address = *options.address;
        } else {
            // Skips addresses taken by explicit choice: with 1 and 3 plugged and the counter at 2,
            // the next two units get 2 and 4. The counter moves past each address it gives, so a
            // unit plugged again normally comes back at a new one, as on a real bus.
            while (slots.count(static_cast<std::uint8_t>(next_address)) != 0)
                ++next_address;
            address = static_cast<std::uint8_t>(next_address++);
        }
        if (slots.count(address) != 0)
            throw std::logic_error("a device is already plugged at that address");
        const auto devnode =
            "/dev/bus/usb/" + three_digits(bus_number) + "/" + three_digits(address);
        auto& node = nodes[address];
        if (!node) {
            std::filesystem::create_directories(root + "/dev/bus/usb/" + three_digits(bus_number));
            // The node goes by two paths: devnode is the name clients use and umockdev matches,
            // and root + devnode is where the file lies on disk. The callback holds Impl weakly,
            // since Impl owns the node and a strong reference would form a cycle.
            node = std::make_unique<UsbfsNode>(testbed.get(), devnode, root + devnode,
                                               [self = weak_from_this()] {
                                                   if (auto impl = self.lock()) {
                                                       // Taken so that no wait misses it.
                                                       std::lock_guard l(impl->released_mutex);
                                                       impl->released.notify_all();
                                                   }
                                               });
        }
        // The file must be in place before the device is announced, as a client may open it as
        // soon as it sees the event.
        node->present(unit, options.refuse_open);

        const auto sysname = std::to_string(bus_number) + "-" + std::to_string(address);
        GError* error = nullptr;
        uevent_coming();
        if (!umockdev_testbed_add_from_string(
                testbed.get(), device_record(sysname, address, *unit).c_str(), &error)) {
            std::string text = error ? error->message : "unknown error";
            g_clear_error(&error);
            throw std::runtime_error("cannot add the device: " + text);
        }
        slots[address] = Slot{unit, "/sys/devices/" + sysname};
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<emulator::Unit> weak_unit = unit;
        // Both captures are weak: the unit stores this listener, so a strong reference to the unit
        // would keep it alive for good. A successor is plugged after leave() has freed the old
        // slot, with default options.
        unit->set_leave_listener([self, weak_unit, address] {
            auto impl = self.lock();
            auto left = weak_unit.lock();
            if (!impl || !left)
                return;
            impl->leave(address, left);
            if (auto next = left->take_successor())
                impl->plug(next, {});
        });
        return address;
    }

    void leave(std::uint8_t address, const std::shared_ptr<emulator::Unit>& unit) {
        std::lock_guard lock(mutex);
        const auto it = slots.find(address);
        // The unit is compared as well as the address, so a late or repeated leave cannot remove
        // another unit that has since been plugged there.
        if (it == slots.end() || it->second.unit != unit)
            return;
        // The node goes first, so that a client reacting to the event finds the file gone already.
        // The "remove" event needs the sysfs entry, so the entry is deleted after it.
        nodes[address]->gone();
        uevent_coming();
        umockdev_testbed_uevent(testbed.get(), it->second.syspath.c_str(), "remove");
        umockdev_testbed_remove_device(testbed.get(), it->second.syspath.c_str());
        slots.erase(it);
    }

    std::optional<std::uint8_t> address_of(const std::shared_ptr<emulator::Unit>& unit) const {
        std::lock_guard lock(mutex);
        for (const auto& [address, slot] : slots)
            if (slot.unit == unit)
                return address;
        return std::nullopt;
    }
};

base::Result<std::unique_ptr<Testbed>, std::string> Testbed::create() {
    auto impl = std::make_shared<Impl>();
    impl->testbed = GObjectRef<UMockdevTestbed>::adopt(umockdev_testbed_new());
    // Without the preload library the client's file accesses would go to the real /sys and /dev
    // instead of the mock ones.
    if (!umockdev_in_mock_environment())
        return base::Err(std::string(
            "umockdev's preload library is not loaded into this process: run the test through "
            "ctest, which loads it (LD_PRELOAD=libumockdev-preload.so.0)"));
    // The caller owns the returned string, so it is copied and then freed.
    gchar* root = umockdev_testbed_get_root_dir(impl->testbed.get());
    impl->root = root;
    g_free(root);
    return std::unique_ptr<Testbed>(new Testbed(std::move(impl)));
}

Testbed::Testbed(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Testbed::~Testbed() {
    // The slots are copied so that the units are called without the mutex, which a leave listener
    // running on another thread may need.
    std::map<std::uint8_t, Impl::Slot> slots;
    {
        std::lock_guard lock(impl_->mutex);
        slots = impl_->slots;
    }
    for (auto& [address, slot] : slots)
        slot.unit->set_leave_listener({});
    std::lock_guard lock(impl_->mutex);
    // Such a listener may keep Impl alive a little longer, so the nodes are destroyed explicitly
    // here, while the umockdev test bed they detach from still exists.
    impl_->nodes.clear();
}

std::uint8_t Testbed::plug(const std::shared_ptr<emulator::Unit>& unit, PlugOptions options) {
    return impl_->plug(unit, options);
}

// A unit that is not on this bus is left alone. The lock taken by address_of() is free again
// before disconnect(), whose listener takes it in leave().
void Testbed::unplug(const std::shared_ptr<emulator::Unit>& unit) {
    if (!impl_->address_of(unit))
        return;
    // Its leave listener takes it off the bus.
    unit->disconnect();
}

std::optional<std::uint8_t> Testbed::address_of(const std::shared_ptr<emulator::Unit>& unit) const {
    return impl_->address_of(unit);
}

// Returns at once if the unit is not claimed, and false if it still is when the limit passes.
// Nodes release the unit first and notify afterwards, so the condition already holds when the wait
// wakes.
bool Testbed::wait_until_released(const std::shared_ptr<emulator::Unit>& unit,
                                  std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->released_mutex);
    return impl_->released.wait_for(lock, limit, [&] { return !unit->claimed(); });
}

void Testbed::set_uevent_listener(std::function<void()> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->uevent_listener = std::move(listener);
}

} // namespace dsp_device::usb_testbed
