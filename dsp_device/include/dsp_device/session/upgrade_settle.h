// The connect-time settle: when the open found a firmware upgrade in
// progress, the device task waits for it to settle (or to time out) before it
// loads the unit, and reports the outcome as UpgradeSettled.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/device/device.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/upgrade_status.h"

#include <asio/awaitable.hpp>
#include <chrono>
#include <optional>

namespace dsp_device::session {

// Preparing, ReadyForData, Receiving and Committing.
[[nodiscard]] bool upgrade_in_progress(dsp_protocol::UpgradeState state);

// How long a state may last without a change of state or half: Preparing
// 120 s, Committing 30 s, ReadyForData and Receiving 8 s (zero otherwise).
[[nodiscard]] std::chrono::seconds settle_limit(dsp_protocol::UpgradeState state);

// Does nothing (and sends nothing) unless the unit's upgrade status from the
// open says an upgrade is in progress. Otherwise polls the status every
// 100 ms until it settles, its state outlasts its limit or four reads in a
// row fail; stores the last status (and, once settled, the restart flag read
// again) in `unit`; then sends UpgradeSettled. False when that send found the
// event receiver gone. Never fails otherwise.
[[nodiscard]] asio::awaitable<bool> settle_upgrade(device::Device& unit,
                                                   base::mpsc::Sender<SessionEvent>& events);

} // namespace dsp_device::session
