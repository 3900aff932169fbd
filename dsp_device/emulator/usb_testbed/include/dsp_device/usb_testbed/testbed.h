// A USB test bed: emulated units shown to the real libusb as the Linux
// kernel shows a device (sysfs attributes, udev properties, a usbfs node
// and uevents), so that the program's own USB host access enumerates,
// opens, transfers and hears hotplug notices exactly as on a desktop, with
// the emulated unit answering every vendor request and bulk transfer.
//
// It needs umockdev and a process that runs under umockdev's preload
// library; `create` says why where either is missing, for the test to skip
// with that reason.
#pragma once

#include "base/result.h"
#include "dsp_device/emulator/unit.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dsp_device::usb_testbed {

inline constexpr std::uint8_t bus_number = 1;

struct PlugOptions {
    // The device address on bus 1; the next one not used yet when absent.
    std::optional<std::uint8_t> address{};
    // Opening the device node fails with EACCES, as it does for a user that
    // no udev rule grants the node to.
    bool refuse_open = false;
};

// Create it before the USB host and destroy it after: the host's files of
// the test bed's nodes must be closed by then. Thread-safe.
class Testbed {
public:
    [[nodiscard]] static base::Result<std::unique_ptr<Testbed>, std::string> create();
    ~Testbed();
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    // Adds the unit to the bus and announces it with an "add" uevent; returns
    // its address. A unit that leaves by itself (a fault, a restart) is
    // taken off the bus with a "remove" uevent, and its successor, if any,
    // is plugged at a new address.
    std::uint8_t plug(const std::shared_ptr<emulator::Unit>& unit, PlugOptions options = {});
    // The unit disconnects (what it has in flight completes as gone) and is
    // taken off the bus with a "remove" uevent. Nothing when not plugged.
    void unplug(const std::shared_ptr<emulator::Unit>& unit);
    // The address of a plugged unit.
    [[nodiscard]] std::optional<std::uint8_t>
    address_of(const std::shared_ptr<emulator::Unit>& unit) const;
    // Waits until the host has given the unit's interface back, as a device
    // task does on its own thread once its unit has gone; false when the
    // unit is still claimed after `limit`. (umockdev does not tell the node
    // of a file closed without a release.)
    [[nodiscard]] bool wait_until_released(const std::shared_ptr<emulator::Unit>& unit,
                                           std::chrono::milliseconds limit) const;
    // Called just before each uevent the test bed sends, on the thread that
    // plugs or unplugs (or whose transfer made a unit leave), so that a
    // watcher can expect the notice it brings. Must not block.
    void set_uevent_listener(std::function<void()> listener);

    struct Impl;

private:
    explicit Testbed(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

} // namespace dsp_device::usb_testbed
