// The device task's background profile reads: one slot of the read plan at a
// time, with one retry per plan after a stall, and the failed and unread
// slots reported when the plan is abandoned.
#pragma once

#include "dsp_device/session/task_context.h"

#include <asio/awaitable.hpp>
#include <chrono>

namespace dsp_device::session {

// How long a stalled read waits for the unit's transaction watchdog to end
// an earlier host's abandoned read.
inline constexpr std::chrono::seconds stalled_read_wait{6};

// Reads the front slot of the plan and sends ProfileRead; on a first stall
// puts the slot back and sets the retry deadline (no event); on any other
// failure sends ProfileReadFailed for it and NotRead for every slot still
// queued, emptying the plan. False when an awaited send found the event
// receiver gone. The plan's queue must not be empty.
[[nodiscard]] asio::awaitable<bool> read_next_profile(TaskContext& context);

// The retry deadline has passed: drains a stale bulk IN packet and clears
// the deadline, so the front slot is read again next.
asio::awaitable<void> end_read_retry_wait(TaskContext& context);

} // namespace dsp_device::session
