// A USB host for a device layer on virtual time whose transfers and notices
// are carried by other threads (libusb's event thread over the test bed):
// the runtime's clock holds while a transfer is in flight or an expected
// hotplug notice is on its way, so virtual time never jumps to a transfer's
// time-out while the unit's answer is still travelling through the kernel's
// interface. A hold lasts at most `hold_limit` of real time, so a transfer
// the unit never answers still reaches its time-out, only later.
#pragma once

#include "dsp_device/usb/usb_host.h"

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <memory>

namespace dsp_device::usb_testbed {

class ClockHoldingHost final : public usb::UsbHost {
public:
    // Holds nothing until `hold_clock_of` names the runtime.
    explicit ClockHoldingHost(std::shared_ptr<usb::UsbHost> host,
                              std::chrono::milliseconds hold_limit = std::chrono::seconds(2));
    ~ClockHoldingHost() override;
    ClockHoldingHost(const ClockHoldingHost&) = delete;
    ClockHoldingHost& operator=(const ClockHoldingHost&) = delete;

    // The runtime whose clock holds from now on. Thread-safe.
    void hold_clock_of(asio::any_io_executor executor);
    // A notice is on its way (a uevent about to be sent): the clock holds
    // until the next notice has reached the subscriber. Thread-safe.
    void expect_notice();

    // Each blocks as the wrapped host's does.
    base::Result<std::vector<usb::EnumerationRecord>, usb::HostError> list_devices() override;
    base::Result<std::unique_ptr<usb::HotplugSubscription>, usb::HostError>
    watch_hotplug(usb::HotplugCallback callback) override;
    base::Result<std::shared_ptr<usb::UsbInterface>, usb::HostError>
    open_interface(const usb::EnumerationRecord& record, std::uint8_t interface_number) override;

    class Holds;

private:
    std::shared_ptr<usb::UsbHost> host_;
    std::shared_ptr<Holds> holds_;
};

} // namespace dsp_device::usb_testbed
