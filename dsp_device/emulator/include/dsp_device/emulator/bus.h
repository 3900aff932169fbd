// The emulated bus: lists its units (and foreign devices), plugs and unplugs
// them with hotplug notices, and opens them as the USB host access would.
#pragma once

#include "base/async/clock.h"
#include "dsp_device/emulator/unit.h"
#include "dsp_device/usb/usb_host.h"

#include <asio/any_io_executor.hpp>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace dsp_device::emulator {

// How long every transfer takes before its completion runs, on the clock of
// the runtime behind `executor` (virtual time in tests). A real unit answers
// after a while, so progress published between two transfers reaches its
// observer; without a latency the emulated unit answers inside the submit.
struct TransferLatency {
    asio::any_io_executor executor;
    base::Duration per_transfer{};
    // How much longer than an answer a unit that leaves takes to go: a real
    // unit asked to restart acknowledges first and drops off the bus a
    // moment later, so the host has handled the answer by then.
    base::Duration leave_after{};
};

// The latency the bus's interfaces read at each submit, shared with them.
class LatencyCell {
public:
    void set(std::optional<TransferLatency> latency);
    [[nodiscard]] std::optional<TransferLatency> get() const;
    // `done`, delivered after the latency when one is set.
    [[nodiscard]] usb::TransferCompletion delayed(usb::TransferCompletion done) const;
    // Runs `fn` (a unit's leave) after the latency and its leave delay when
    // a latency is set, else at once.
    void leave_later(std::function<void()> fn) const;

private:
    mutable std::mutex mutex_;
    std::optional<TransferLatency> latency_;
};

// Create with std::make_shared: units tell the bus through a weak reference
// when a fault makes them leave.
class Bus : public usb::UsbHost, public std::enable_shared_from_this<Bus> {
public:
    Bus() = default;

    // Puts the unit on the bus at a new address and sends a connected notice.
    // A unit that leaves with a successor (a restart) is replaced by it, at a
    // new address, right after the disconnected notice.
    usb::EnumerationRecord plug(const std::shared_ptr<Unit>& unit);
    // A device that is not a unit (its record as given, at a new address).
    usb::EnumerationRecord plug_foreign(usb::EnumerationRecord record);
    // Takes the device at that address off the bus; a unit disconnects.
    void unplug(std::uint8_t address);
    void unplug(const std::shared_ptr<Unit>& unit);

    // Every transfer of the interfaces opened from now on, and of those open
    // already, completes after this latency; nothing clears it.
    void set_transfer_latency(std::optional<TransferLatency> latency);

    // Hotplug notices are unavailable when false (watch fails NotSupported).
    void set_hotplug_supported(bool supported);
    // The next listings fail with this error while it is set.
    void set_listing_error(std::optional<usb::HostError> error);
    // Number of open_interface calls so far (blocking host calls).
    [[nodiscard]] std::size_t open_calls() const;
    // The unit at that address, or nullptr (none, or a foreign device).
    [[nodiscard]] std::shared_ptr<Unit> unit_at(std::uint8_t address) const;

    base::Result<std::vector<usb::EnumerationRecord>, usb::HostError> list_devices() override;
    base::Result<std::unique_ptr<usb::HotplugSubscription>, usb::HostError>
    watch_hotplug(usb::HotplugCallback callback) override;
    base::Result<std::shared_ptr<usb::UsbInterface>, usb::HostError>
    open_interface(const usb::EnumerationRecord& record, std::uint8_t interface_number) override;

private:
    struct Slot {
        usb::EnumerationRecord record;
        std::shared_ptr<Unit> unit; // empty for a foreign device
    };
    class Subscription;

    void notify(const usb::HotplugNotice& notice);
    void remove_watch(std::uint64_t id);
    void leave(std::uint8_t address);

    mutable std::mutex mutex_;
    std::map<std::uint8_t, Slot> slots_;
    std::uint8_t next_address_ = 1;
    bool hotplug_supported_ = true;
    std::optional<usb::HostError> listing_error_;
    std::size_t open_calls_ = 0;
    std::shared_ptr<LatencyCell> latency_ = std::make_shared<LatencyCell>();
    std::map<std::uint64_t, usb::HotplugCallback> watches_;
    std::uint64_t next_watch_ = 1;
};

} // namespace dsp_device::emulator
