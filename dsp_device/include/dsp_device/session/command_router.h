// The router from a unit's serial number to its command channel, and the
// application's side of sending a command.
//
// Each entry remembers the bus position that inserted it, so that when two
// units share a serial number, removing one never removes the other's sender.
// A command that cannot be queued comes back to the caller with its
// rejection as a value: the caller answers it on its own queue, so the answer
// never depends on room in the event channel.
#pragma once

#include "base/async/mpsc.h"
#include "base/result.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/registry.h"
#include "dsp_protocol/types/serial_number.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace dsp_device::session {

template <class Envelope>
class CommandRouter {
public:
    using Sender = base::mpsc::Sender<Envelope>;

    // Publishes `sender` under `serial`, replacing an earlier unit's entry.
    void insert(dsp_protocol::SerialNumber serial, DeviceKey owner, Sender sender) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(serial, Entry{owner, std::move(sender)});
    }

    // Removes the entry only when `owner` inserted it; true when removed.
    bool remove(dsp_protocol::SerialNumber serial, DeviceKey owner) {
        std::optional<Sender> dropped; // released after the lock
        std::lock_guard lock(mutex_);
        auto it = entries_.find(serial);
        if (it == entries_.end() || !(it->second.owner == owner))
            return false;
        dropped = std::move(it->second.sender);
        entries_.erase(it);
        return true;
    }

    [[nodiscard]] std::optional<Sender> find(dsp_protocol::SerialNumber serial) const {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(serial);
        if (it == entries_.end())
            return std::nullopt;
        return it->second.sender;
    }

    [[nodiscard]] std::size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        DeviceKey owner;
        Sender sender;
    };
    mutable std::mutex mutex_;
    std::unordered_map<dsp_protocol::SerialNumber, Entry> entries_;
};

// A command the router could not queue, handed back with its reason
// (QueueFull or DeviceGone) for the caller to answer.
template <class Envelope>
struct Undelivered {
    CommandRejection reason;
    Envelope envelope;
};

// Source of request numbers, shared by every unit; the first number is 0.
class RequestCounter {
public:
    [[nodiscard]] std::uint64_t next() { return next_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> next_{0};
};

// Looks the unit up and try-sends, never waiting.
template <class Envelope>
[[nodiscard]] base::Result<void, Undelivered<Envelope>>
try_submit(const CommandRouter<Envelope>& router, dsp_protocol::SerialNumber serial,
           Envelope envelope) {
    auto sender = router.find(serial);
    if (!sender)
        return base::Err(Undelivered<Envelope>{CommandRejection::DeviceGone, std::move(envelope)});
    auto sent = sender->try_send(std::move(envelope));
    if (sent)
        return {};
    auto& failed = sent.error();
    const CommandRejection reason = failed.reason == base::mpsc::SendFailure::Full
                                        ? CommandRejection::QueueFull
                                        : CommandRejection::DeviceGone;
    return base::Err(Undelivered<Envelope>{reason, std::move(failed.item)});
}

} // namespace dsp_device::session
