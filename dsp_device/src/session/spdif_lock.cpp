// The lock tracker's comparison by receiver category, and the drop counter.
#include "dsp_device/session/spdif_lock.h"

#include "base/log.h"
#include "dsp_protocol/types/serial_number.h"

namespace dsp_device::session {

namespace {

// Puts all locked states in one group, so a move between them is a format change and not a lost or
// gained lock.
enum class Category { Disabled, Unlocked, Locked };

Category category(SpdifReceiverState s) {
    switch (s) {
    case SpdifReceiverState::Disabled:
        return Category::Disabled;
    case SpdifReceiverState::Unlocked:
        return Category::Unlocked;
    default:
        return Category::Locked;
    }
}

} // namespace

std::vector<SpdifLockEvent> SpdifLockTracker::update(const SpdifObservation& seen) {
    std::vector<SpdifLockEvent> events;
    // The first observation, or a block number that went backwards, starts afresh with a single
    // Initial event. The old loss counter is not compared then.
    if (!last_ || seen.block < last_->block) {
        events.emplace_back(spdif_event::Initial{seen.state, seen.rate});
        last_ = seen;
        return events;
    }
    const Category was = category(last_->state);
    const Category now = category(seen.state);
    bool loss_reported = false;
    if (was == Category::Disabled && now != Category::Disabled) {
        events.emplace_back(spdif_event::ReceiverEnabled{});
        // Going from disabled straight to locked gives two events, enabled first.
        if (now == Category::Locked)
            events.emplace_back(spdif_event::LockGained{seen.state, seen.rate});
    } else if (was == Category::Unlocked) {
        if (now == Category::Disabled)
            events.emplace_back(spdif_event::ReceiverDisabled{});
        else if (now == Category::Locked)
            events.emplace_back(spdif_event::LockGained{seen.state, seen.rate});
    } else if (was == Category::Locked) {
        if (now == Category::Disabled) {
            events.emplace_back(spdif_event::ReceiverDisabled{});
            // Disabling a locked receiver counts as one reported loss, just like LockLost.
            loss_reported = true;
        } else if (now == Category::Unlocked) {
            events.emplace_back(spdif_event::LockLost{});
            loss_reported = true;
        } else if (seen.state != last_->state || seen.rate != last_->rate) {
            events.emplace_back(spdif_event::FormatChanged{seen.state, seen.rate});
        }
    }
    // Without a counter on both sides, hidden losses cannot be worked out. The difference wraps at
    // 8 bits: from 254 to 1 gives d = 3. If this poll already reported a loss, n is 2, so that
    // loss is not counted twice.
    if (last_->lockloss_counter && seen.lockloss_counter) {
        // Signed: a loss the state change already reported with no counter
        // step (d = 0) must not turn into 255 regained locks.
        const int d = static_cast<std::uint8_t>(*seen.lockloss_counter - *last_->lockloss_counter);
        const int n = loss_reported ? d - 1 : d;
        if (n > 0)
            events.emplace_back(spdif_event::LostAndRegained{static_cast<std::uint8_t>(n)});
    }
    // Replaced only after every comparison with the previous observation is done.
    last_ = seen;
    return events;
}

// Logs on the 100th, 200th and every further hundredth drop, with the running total, so a slow
// consumer does not flood the log.
void DroppedFrames::record_drop(std::uint64_t serial) {
    ++count_;
    if (count_ % 100 == 0)
        base::debug("dsp_device::session::device_task",
                    "Consumer is falling behind; dropping telemetry frames",
                    base::field("serial", dsp_protocol::format_serial_number({serial})),
                    base::field("dropped_telemetry_frames", count_));
}

} // namespace dsp_device::session
