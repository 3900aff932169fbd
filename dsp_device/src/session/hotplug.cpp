// The hotplug watcher: device notices bridged from the host's thread, the
// listing at start, and the polling fallback.
#include "dsp_device/session/hotplug.h"

#include "base/async/blocking.h"
#include "base/async/notify.h"
#include "base/async/select.h"
#include "base/async/time.h"
#include "base/log.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// g++ 12 at -O1 reports a mismatched delete for these coroutines' frames,
// which asio allocates and frees with its own matching pair of operators: a
// false positive of its inliner.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dsp_device::session {

namespace {

constexpr std::string_view hotplug_log_target = "dsp_device::session::hotplug";

// Notices handed over from the host's thread: the callback only queues and
// wakes, never blocks, and nothing is lost however slowly the watcher reads.
class NoticeQueue {
public:
    // Runs on the host's thread. The lock covers only the queue change and is released before the
    // wake, so a woken watcher does not run into a mutex still held here.
    void push(usb::HotplugNotice notice) {
        {
            std::lock_guard lock(mutex_);
            notices_.push_back(std::move(notice));
        }
        ready_.notify_one();
    }
    // Takes the oldest notice, keeping the order in which the host reported them; nullopt means
    // the queue is empty at this moment, not that notices have ended.
    std::optional<usb::HotplugNotice> pop() {
        std::lock_guard lock(mutex_);
        if (notices_.empty())
            return std::nullopt;
        auto notice = std::move(notices_.front());
        notices_.pop_front();
        return notice;
    }
    base::Notify& ready() { return ready_; }

private:
    std::mutex mutex_;
    std::deque<usb::HotplugNotice> notices_;
    // Says only that something may be queued. Several pushes may share one wake, so the reader has
    // to empty the queue before it waits again.
    base::Notify ready_;
};

using Key = std::pair<std::uint8_t, std::uint8_t>;

// Bus number and address identify a device while it is attached. Departures are reported with the
// same pair, which lets the receiver match a Left to its earlier Arrived.
DeviceKey key_of(const usb::EnumerationRecord& record) {
    return DeviceKey{record.bus_number, record.address};
}

// False when the supervisor is gone. Callers pass a named event: g++ 12
// destroys a temporary converted inside a co_await expression twice.
asio::awaitable<bool> deliver(base::mpsc::Sender<HotplugEvent>& sender, HotplugEvent event) {
    auto sent = co_await sender.send(std::move(event));
    co_return sent.has_value();
}

asio::awaitable<base::Result<std::vector<usb::EnumerationRecord>, usb::HostError>>
list_devices(const std::shared_ptr<usb::UsbHost>& host) {
    // Named first: g++ 12 destroys a capturing temporary inside co_await twice.
    auto list = [host] { return host->list_devices(); };
    co_return co_await base::spawn_blocking(std::move(list));
}

// Lists the bus at the period for ever, reporting what changed.
asio::awaitable<void> poll(const std::shared_ptr<usb::UsbHost>& host, base::Duration period,
                           base::mpsc::Sender<HotplugEvent>& sender) {
    auto ticks = co_await base::interval(period);
    // Starts empty, so the first listing that succeeds reports every device already attached. That
    // is why the polling path needs no separate listing at start.
    std::set<Key> previous;
    for (;;) {
        auto woke = co_await base::select_in_order(base::on::closed(sender), base::on::tick(ticks));
        if (woke.index() == 0)
            co_return;
        auto listed = co_await list_devices(host);
        if (!listed) {
            base::warn(hotplug_log_target, "polled USB enumeration failed; will retry next tick",
                       base::field("error", listed.error().to_string()));
            // previous stays as it was, so a failed listing does not look like every device
            // leaving; the next good one is compared with the last good one.
            continue;
        }
        std::set<Key> current;
        for (const auto& record : *listed)
            current.insert({record.bus_number, record.address});
        // Departures go out before arrivals. With (1,4) and (1,5) seen before and (1,5) and (1,6)
        // now, this sends Left for (1,4), the next loop reports (1,6), and (1,5) causes no event.
        for (const auto& key : previous) {
            if (current.contains(key))
                continue;
            HotplugEvent left = hotplug_event::Left{DeviceKey{key.first, key.second}};
            if (!co_await deliver(sender, std::move(left)))
                co_return;
        }
        for (const auto& record : *listed) {
            if (previous.contains({record.bus_number, record.address}))
                continue;
            HotplugEvent event = filter_hotplug_device(record);
            if (!co_await deliver(sender, std::move(event)))
                co_return;
        }
        previous = std::move(current);
    }
}

// Reports each notice until the notices end or the supervisor is gone.
asio::awaitable<void> follow_notices(NoticeQueue& queue, base::mpsc::Sender<HotplugEvent>& sender) {
    for (;;) {
        // Empties the queue before waiting, which also picks up notices that arrived while the
        // listing at start was still running or while an event was being delivered.
        while (auto notice = queue.pop()) {
            // Notices queued ahead of this one have already been delivered, since the queue is
            // read in order. Returning here also ends hotplug_watch.
            if (std::holds_alternative<usb::NoticesEnded>(*notice)) {
                base::warn(hotplug_log_target,
                           "USB hotplug watcher ended unexpectedly; devices plugged in from now "
                           "on will not be detected until Merovane is restarted");
                co_return;
            }
            // Stays NotOurs unless one of the two branches below recognises the notice.
            HotplugEvent event = hotplug_event::NotOurs{};
            if (const auto* connected = std::get_if<usb::DeviceConnected>(&*notice))
                event = filter_hotplug_device(connected->record);
            else if (const auto* gone = std::get_if<usb::DeviceDisconnected>(&*notice))
                event = hotplug_event::Left{DeviceKey{gone->bus_number, gone->address}};
            if (!co_await deliver(sender, std::move(event)))
                co_return;
        }
        auto woke = co_await base::select_in_order(base::on::closed(sender),
                                                   base::on::notified(queue.ready()));
        if (woke.index() == 0)
            co_return;
    }
}

} // namespace

std::string watch_unavailable_text(const usb::HostError& error) {
    return "could not start USB hotplug watcher: " + error.to_string();
}

// Sorts a record into three outcomes: NotOurs when the USB ids match no model, Unusable when the
// model is known but the serial number or firmware major version is not acceptable, and Arrived
// otherwise. The polling, the listing at start and the notices all pass through here, so they
// judge a device alike.
HotplugEvent filter_hotplug_device(const usb::EnumerationRecord& record) {
    const auto model = dsp_protocol::model_from_usb_ids(record.vendor_id, record.product_id);
    if (!model)
        return hotplug_event::NotOurs{};
    std::optional<dsp_protocol::SerialNumber> serial;
    // A serial number that is absent and one that does not parse both leave serial empty, and both
    // end as Unusable.
    if (record.serial_number)
        if (auto parsed = dsp_protocol::parse_serial_number(*record.serial_number))
            serial = *parsed;
    // The high byte of the release number is the major version: 0x0123 >> 8 gives 1 and is
    // accepted, 0x0200 >> 8 gives 2 and is not.
    const bool major_one = (record.device_release >> 8) == 1;
    if (!serial || !major_one) {
        base::debug(hotplug_log_target,
                    "A Velmora device had an unreadable serial number or an unsupported firmware "
                    "major version",
                    base::field("serial_number", record.serial_number.value_or("none")),
                    base::field("device_version", record.device_release));
        return hotplug_event::Unusable{*model};
    }
    return hotplug_event::Arrived{record, *serial, key_of(record), *model};
}

// Subscribes first and lists second, so a device plugged in during the listing is not missed. Such
// a device can show up in both and then be reported twice with the same DeviceKey. Polling is used
// only when the subscription fails and a period was given; without a period the watcher ends after
// WatchUnavailable.
asio::awaitable<void> hotplug_watch(std::shared_ptr<usb::UsbHost> host,
                                    std::optional<base::Duration> poll_period,
                                    base::mpsc::Sender<HotplugEvent> sender) {
    // Shared between this coroutine and the callback, so the queue exists for as long as either
    // may still touch it.
    auto queue = std::make_shared<NoticeQueue>();
    auto watch =
        host->watch_hotplug([queue](usb::HotplugNotice notice) { queue->push(std::move(notice)); });
    if (!watch) {
        base::warn(hotplug_log_target, "USB hotplug watcher could not be started",
                   base::field("error", watch.error().to_string()));
        HotplugEvent unavailable = hotplug_event::WatchUnavailable{watch.error()};
        if (!co_await deliver(sender, std::move(unavailable)))
            co_return;
        if (poll_period)
            co_await poll(host, *poll_period, sender);
        co_return;
    }
    // Held until the watcher ends: dropping it stops the notices.
    const std::unique_ptr<usb::HotplugSubscription> subscription = std::move(watch).value();

    auto listed = co_await list_devices(host);
    // Not fatal: the subscription is already running, so later arrivals and departures are still
    // followed.
    if (!listed) {
        base::warn(hotplug_log_target,
                   "Could not list already-connected USB devices; hotplug will still report new "
                   "ones",
                   base::field("error", listed.error().to_string()));
    } else {
        for (const auto& record : *listed) {
            HotplugEvent event = filter_hotplug_device(record);
            if (!co_await deliver(sender, std::move(event)))
                co_return;
        }
    }
    // The queue is passed by reference and outlives the call because this frame holds a shared_ptr
    // to it. The subscription is released only after this returns.
    co_await follow_notices(*queue, sender);
}

} // namespace dsp_device::session

#pragma GCC diagnostic pop
