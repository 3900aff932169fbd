// The seam under the device layer's view of the bus: listing devices,
// hotplug notices, and opening a device with one interface claimed.
#pragma once

#include "base/result.h"
#include "dsp_device/usb/enumeration_record.h"
#include "dsp_device/usb/host_error.h"
#include "dsp_device/usb/usb_interface.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace dsp_device::usb {

struct DeviceConnected {
    EnumerationRecord record;
};
struct DeviceDisconnected {
    std::uint8_t bus_number = 0;
    std::uint8_t address = 0;
};
// The notices have stopped for good (the host layer's watch ended).
struct NoticesEnded {};

using HotplugNotice = std::variant<DeviceConnected, DeviceDisconnected, NoticesEnded>;

// Called for each notice, in order, on the host's event thread (or inside the
// call that caused it for an emulated bus); must not block.
using HotplugCallback = std::function<void(HotplugNotice)>;

// Keeps hotplug notices coming; destroying it stops them (no callback runs
// after the destructor returns).
class HotplugSubscription {
public:
    virtual ~HotplugSubscription() = default;
};

class UsbHost {
public:
    virtual ~UsbHost() = default;
    // The devices on the bus now, of every vendor. Blocks briefly (reads
    // descriptors and strings).
    virtual base::Result<std::vector<EnumerationRecord>, HostError> list_devices() = 0;
    // Starts hotplug notices. Fails with `NotSupported` where the platform has
    // none; the caller then falls back to polling `list_devices`.
    virtual base::Result<std::unique_ptr<HotplugSubscription>, HostError>
    watch_hotplug(HotplugCallback callback) = 0;
    // Opens the device and claims `interface_number`. Blocks: run it on the
    // pool for blocking calls. `Busy` means another process holds the device
    // or the interface.
    virtual base::Result<std::shared_ptr<UsbInterface>, HostError>
    open_interface(const EnumerationRecord& record, std::uint8_t interface_number) = 0;
};

} // namespace dsp_device::usb
