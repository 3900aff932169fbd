// The device task's setting changes not yet answered: at most one per kind of
// setting, merged in bursts, written with a read-back, retried, and parked
// while the unit sleeps or waits for a restart.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/device/device.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_outcome.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dsp_device::session {

struct PendingSetting {
    CommandReply reply;
    std::uint64_t request = 0;
    std::uint32_t attempts = 0; // writes made for this change so far
    capability::Setting setting;
    bool parked = false; // waits for the unit to wake or to need no restart
};

// One Set command taken into a batch, in the order received.
struct SetItem {
    std::uint64_t request = 0;
    capability::Setting setting;
    CommandReply reply;
};

// Keyed by the setting's kind (its index in capability::Setting). Iteration
// order is the table's own; nothing may depend on it. Owned by one device
// task; no lock.
class PendingSettings {
public:
    // Stores the entry under its kind; returns the entry it replaced.
    std::optional<PendingSetting> insert(PendingSetting entry);
    // Removes and returns the entry of `kind`, if any.
    std::optional<PendingSetting> take(std::size_t kind);
    // The kinds of the entries that are not parked, in table order.
    [[nodiscard]] std::vector<std::size_t> unparked_kinds() const;
    void unpark_all();
    [[nodiscard]] bool any_parked() const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    // Drops every entry unanswered (after a settings restore).
    void clear() { entries_.clear(); }

private:
    std::unordered_map<std::size_t, PendingSetting> entries_;
};

// Queues a batch: Unsupported for a kind the unit's capabilities refuse,
// Superseded for a change replaced by a newer one of its kind. Returns those
// rejections in order; sends nothing.
[[nodiscard]] std::vector<CommandOutcome> queue_settings_batch(std::vector<SetItem> batch,
                                                               PendingSettings& pending,
                                                               const device::Device& unit);

// Writes every change that is not parked; the outcomes of the changes that
// finished, in the order they finished.
[[nodiscard]] asio::awaitable<std::vector<CommandOutcome>>
apply_pending_settings(const device::Device& unit, PendingSettings& pending);

// Unparks every parked change and applies them; empty when none is parked.
// A change already written five times is not written again: it ends as
// NotAccepted.
[[nodiscard]] asio::awaitable<std::vector<CommandOutcome>>
retry_parked_settings(const device::Device& unit, PendingSettings& pending);

// The whole hand-over of one batch: queues it, applies what is not parked,
// then delivers the queueing rejections and the applied outcomes, in that
// order, through their reply routes. Outcomes whose receiver is gone are
// lost silently; the rest are still delivered.
[[nodiscard]] asio::awaitable<void>
apply_settings_batch(std::vector<SetItem> batch, PendingSettings& pending,
                     const device::Device& unit, const base::mpsc::Sender<SessionEvent>& events,
                     dsp_protocol::SerialNumber serial);

} // namespace dsp_device::session
