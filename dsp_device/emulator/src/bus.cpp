/*
 * Keeps a table of plugged devices by address and turns changes to it into hotplug notices.
 * Plugging fills a slot, hooks the unit's leave listener and then announces the device; the unit's
 * departure comes back through that listener, which frees the slot, announces the loss and plugs a
 * successor if there is one. Opening looks the slot up and claims the unit before wrapping it in
 * an interface. The table, watches and settings share one mutex, which is released before calls
 * into a unit or a hotplug callback.
 */
#include "dsp_device/emulator/bus.h"

#include "emulated_interface.h"

namespace dsp_device::emulator {

// Holds the bus weakly, so a subscription may outlive it; its destructor then has nothing to
// remove.
class Bus::Subscription final : public usb::HotplugSubscription {
public:
    Subscription(std::weak_ptr<Bus> bus, std::uint64_t id) : bus_(std::move(bus)), id_(id) {}
    ~Subscription() override {
        if (auto bus = bus_.lock())
            bus->remove_watch(id_);
    }

private:
    std::weak_ptr<Bus> bus_;
    std::uint64_t id_;
};

namespace {

usb::EnumerationRecord record_of(const Unit& unit, std::uint8_t address) {
    const auto& id = unit.identity();
    usb::EnumerationRecord r;
    r.bus_number = 1;
    r.address = address;
    // The path follows the address, so a unit plugged again gets a new path as well: address 3
    // gives {1, 3}.
    r.port_path = {1, address};
    r.vendor_id = id.vendor_id;
    r.product_id = id.product_id;
    r.device_release = id.device_release;
    r.speed = id.speed;
    r.manufacturer = id.manufacturer;
    r.product = id.product;
    r.serial_number = id.serial_number;
    return r;
}

} // namespace

usb::EnumerationRecord Bus::plug(const std::shared_ptr<Unit>& unit) {
    usb::EnumerationRecord record;
    {
        std::lock_guard lock(mutex_);
        // Addresses come from a running counter, not from freed slots, so a successor does not
        // take over its predecessor's address.
        const auto address = next_address_++;
        record = record_of(*unit, address);
        slots_[address] = Slot{record, unit};
    }
    // The unit stores the listener and the bus stores the unit. Strong pointers here would form a
    // cycle that keeps both alive.
    std::weak_ptr<Bus> self = weak_from_this();
    std::weak_ptr<Unit> weak_unit = unit;
    const auto address = record.address;
    const auto leave = [self, weak_unit, address] {
        auto bus = self.lock();
        if (!bus)
            return;
        // Leaving comes first, so watchers hear of the old address going before the successor's
        // address appears.
        bus->leave(address);
        // A restarting unit comes back as its successor, at a new address.
        if (auto left = weak_unit.lock())
            if (auto next = left->take_successor())
                bus->plug(next);
    };
    // A unit that leaves while answering (a restart request, say) goes only
    // after that answer has arrived and been handled, as on a real bus.
    unit->set_leave_listener([latency = latency_, leave] { latency->leave_later(leave); });
    // Announced last: a callback may open the device at once, which needs the slot, and may make
    // it leave, which needs the listener.
    notify(usb::DeviceConnected{record});
    return record;
}

// The slot has no unit, so the device is listed but opening it fails with Access. The caller's bus
// number and address are overwritten; the rest of the record is kept.
usb::EnumerationRecord Bus::plug_foreign(usb::EnumerationRecord record) {
    {
        std::lock_guard lock(mutex_);
        record.bus_number = 1;
        record.address = next_address_++;
        slots_[record.address] = Slot{record, nullptr};
    }
    notify(usb::DeviceConnected{record});
    return record;
}

void Bus::unplug(std::uint8_t address) {
    std::shared_ptr<Unit> unit;
    {
        std::lock_guard lock(mutex_);
        const auto it = slots_.find(address);
        if (it == slots_.end())
            return;
        unit = it->second.unit;
    }
    // Runs without the lock, because both branches end in leave(), which takes it again.
    if (unit)
        unit->disconnect(); // its leave listener removes the slot and notifies
    else
        leave(address);
}

void Bus::unplug(const std::shared_ptr<Unit>& unit) {
    std::optional<std::uint8_t> address;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [a, slot] : slots_)
            if (slot.unit == unit)
                address = a;
    }
    if (address)
        unplug(*address);
}

void Bus::leave(std::uint8_t address) {
    {
        std::lock_guard lock(mutex_);
        // Only the call that really erases the slot goes on to notify, so a repeated leave for one
        // address is silent.
        if (slots_.erase(address) == 0)
            return;
    }
    notify(usb::DeviceDisconnected{1, address});
}

void Bus::set_hotplug_supported(bool supported) {
    std::lock_guard lock(mutex_);
    hotplug_supported_ = supported;
}

void Bus::set_listing_error(std::optional<usb::HostError> error) {
    std::lock_guard lock(mutex_);
    listing_error_ = std::move(error);
}

std::size_t Bus::open_calls() const {
    std::lock_guard lock(mutex_);
    return open_calls_;
}

// Null means either that the address is free or that a foreign device sits there.
std::shared_ptr<Unit> Bus::unit_at(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(address);
    return it == slots_.end() ? nullptr : it->second.unit;
}

base::Result<std::vector<usb::EnumerationRecord>, usb::HostError> Bus::list_devices() {
    std::lock_guard lock(mutex_);
    // The error is copied, not consumed: every listing fails until set_listing_error is given an
    // empty optional.
    if (listing_error_)
        return base::Err(*listing_error_);
    std::vector<usb::EnumerationRecord> out;
    for (const auto& [address, slot] : slots_)
        out.push_back(slot.record);
    return out;
}

// The watch lasts as long as the returned subscription. Devices already plugged are not announced
// to it, so a caller that needs them must also list them.
base::Result<std::unique_ptr<usb::HotplugSubscription>, usb::HostError>
Bus::watch_hotplug(usb::HotplugCallback callback) {
    std::lock_guard lock(mutex_);
    if (!hotplug_supported_)
        return base::Err(usb::HostError{usb::HostErrorKind::NotSupported,
                                        "hotplug notices are not supported on this bus"});
    const auto id = next_watch_++;
    watches_[id] = std::move(callback);
    return std::unique_ptr<usb::HotplugSubscription>(
        std::make_unique<Subscription>(weak_from_this(), id));
}

void Bus::remove_watch(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    watches_.erase(id);
}

void Bus::notify(const usb::HotplugNotice& notice) {
    // Calling copies outside the lock lets a callback list, open or unsubscribe. A watch removed
    // during the round may still get this notice from its copy.
    std::vector<usb::HotplugCallback> callbacks;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, cb] : watches_)
            callbacks.push_back(cb);
    }
    for (const auto& cb : callbacks)
        cb(notice);
}

base::Result<std::shared_ptr<usb::UsbInterface>, usb::HostError>
Bus::open_interface(const usb::EnumerationRecord& record, std::uint8_t interface_number) {
    std::shared_ptr<Unit> unit;
    {
        std::lock_guard lock(mutex_);
        // Counted before any check, so refused opens count too.
        ++open_calls_;
        // Only the address selects the device; the record's other fields are not compared.
        const auto it = slots_.find(record.address);
        if (it == slots_.end())
            return base::Err(usb::HostError{usb::HostErrorKind::NoDevice, "No such device"});
        if (!it->second.unit)
            return base::Err(usb::HostError{usb::HostErrorKind::Access, "Access denied"});
        unit = it->second.unit;
    }
    // The claim comes before the interface exists: the interface's destructor releases the unit,
    // so a refused claim must not create one.
    BASE_TRY(unit->claim());
    return std::shared_ptr<usb::UsbInterface>(
        std::make_shared<EmulatedInterface>(unit, interface_number, latency_));
}

} // namespace dsp_device::emulator
