// The hotplug watcher: tells the supervisor which USB devices appear and
// disappear, recognising the system's units among them, from the host's
// device notices or, where those are unavailable, from periodic listings.
#pragma once

#include "base/async/clock.h"
#include "base/async/mpsc.h"
#include "dsp_device/session/registry.h"
#include "dsp_device/usb/enumeration_record.h"
#include "dsp_device/usb/host_error.h"
#include "dsp_device/usb/usb_host.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace dsp_device::session {

namespace hotplug_event {
// A unit of the system whose serial number cannot be read or whose firmware
// major version is not 1: it is refused without an open.
struct Unusable {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
};
// Any other USB device arrived.
struct NotOurs {};
// Device notices could not be started; units are then found by listing.
struct WatchUnavailable {
    usb::HostError error;
};
// A unit of the system arrived and passed the filter.
struct Arrived {
    usb::EnumerationRecord record; // what the open starts from
    dsp_protocol::SerialNumber serial_number;
    DeviceKey key; // the record's bus number and address
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
};
// A device (of any vendor) left the bus.
struct Left {
    DeviceKey key;
};
} // namespace hotplug_event

// In this order.
using HotplugEvent =
    std::variant<hotplug_event::Unusable, hotplug_event::NotOurs, hotplug_event::WatchUnavailable,
                 hotplug_event::Arrived, hotplug_event::Left>;

// "could not start USB hotplug watcher: " and the host layer's text.
[[nodiscard]] std::string watch_unavailable_text(const usb::HostError& error);

// Arrived, Unusable (logged at debug level) or NotOurs for one device. Pure
// apart from the log line.
[[nodiscard]] HotplugEvent filter_hotplug_device(const usb::EnumerationRecord& record);

// The watcher task. Reports the devices present at start, then each notice;
// when notices cannot be started it sends WatchUnavailable once and, with a
// `poll_period` (never zero), lists the bus at that period reporting the
// differences. Notices arrive on the host's thread and are handed over
// without blocking it. Every send waits for room; the watcher ends, releasing
// the notices, when the channel is closed, when the notices end, or after a
// failed start without a period.
[[nodiscard]] asio::awaitable<void> hotplug_watch(std::shared_ptr<usb::UsbHost> host,
                                                  std::optional<base::Duration> poll_period,
                                                  base::mpsc::Sender<HotplugEvent> sender);

} // namespace dsp_device::session
