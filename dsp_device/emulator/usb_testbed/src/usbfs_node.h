// One device node of the test bed (/dev/bus/usb/BBB/AAA) answering the
// usbfs requests libusb makes: URBs are handed to the emulated unit and
// come back, with its answer and status, for the client to reap.
#pragma once

#include "dsp_device/emulator/unit.h"
#include "gobject_ref.h"

#include <functional>
#include <memory>
#include <string>
#include <umockdev.h>

namespace dsp_device::usb_testbed {

class UsbfsNode {
public:
    // Attaches to `devnode` of `testbed`; `real_path` is that node's file in
    // the test bed's root, where each plugged device gets its FIFO.
    // `on_release` runs (on the client's thread) each time a client has
    // given a unit's interface back.
    UsbfsNode(UMockdevTestbed* testbed, std::string devnode, std::string real_path,
              std::function<void()> on_release);
    ~UsbfsNode();
    UsbfsNode(const UsbfsNode&) = delete;
    UsbfsNode& operator=(const UsbfsNode&) = delete;

    // A device is present at the node from now on: clients that open the
    // node reach `unit`. With `refuse_open`, opening fails as it does for a
    // user the node's permissions leave out (EACCES).
    void present(std::shared_ptr<emulator::Unit> unit, bool refuse_open);
    // The device has gone: what its clients have in flight completes with
    // ENODEV, and every later request fails with ENODEV.
    void gone();

    struct State;

private:
    UMockdevTestbed* testbed_;
    std::string devnode_;
    std::shared_ptr<State> state_;
    GObjectRef<UMockdevIoctlBase> handler_;
};

} // namespace dsp_device::usb_testbed
