// The connect-time settle of an upgrade found in progress at open.
#include "dsp_device/session/upgrade_settle.h"

#include "base/async/time.h"
#include "base/log.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "dsp_device/device/open_device.h"

namespace dsp_device::session {
namespace {

using dsp_protocol::UpgradeState;
using dsp_protocol::UpgradeStatus;
using namespace std::chrono_literals;

constexpr std::string_view device_target = "dsp_device::device";
// The status wait shares its poll-failure line with the upgrade's own
// status polling.
constexpr std::string_view status_wait_target = "dsp_device::capability::firmware::v2";

// Each round adds 100 ms to the elapsed time, so a state with a limit of 8 s is polled at most 80
// times without progress.
constexpr auto poll_pause = 100ms;
// Counted in a row: three failed reads are logged and retried, the fourth gives up, and a good
// read in between starts the count again.
constexpr int failures_tolerated = 3;

// What ended the wait; only a settled upgrade has its mode read again.
enum class WaitEnd { Settled, TimedOut, ReadsFailed };

// `last` is input and result at once. It brings in the status known at open and is replaced after
// a good read, so whichever way the wait ends the caller is left with the newest status that could
// be read.
asio::awaitable<WaitEnd> wait_for_settle(const device::Device& unit, UpgradeStatus& last) {
    base::Duration elapsed{}; // pauses only: the reads themselves do not count
    int consecutive_errors = 0;
    while (upgrade_in_progress(last.state)) {
        // Looked up again on each round because the state may have changed: after a move from
        // Preparing to Receiving the limit is 8 s instead of 120 s, counted from zero.
        if (elapsed >= settle_limit(last.state)) {
            base::warn(device_target, "an update found open at connect did not settle in time",
                       base::field("state", dsp_protocol::to_string(last.state)),
                       base::field("kind", dsp_protocol::to_string(last.kind)));
            co_return WaitEnd::TimedOut;
        }
        co_await base::sleep(poll_pause);
        // Added before the read, so a failed poll uses up the limit just like a good one.
        elapsed += poll_pause;

        auto status = co_await capability::firmware::read_upgrade_status(unit);
        if (!status) {
            ++consecutive_errors;
            if (consecutive_errors <= failures_tolerated) {
                base::warn(status_wait_target, "firmware upgrade status poll failed; polling again",
                           base::field("error", status.error().to_string()),
                           base::field("consecutive_errors", consecutive_errors));
                continue;
            }
            base::warn(device_target,
                       "could not read the status of an update found open at connect",
                       base::field("error", status.error().to_string()));
            co_return WaitEnd::ReadsFailed;
        }
        consecutive_errors = 0;
        // A new half counts as progress even when the state is the same. A change of kind or
        // reason alone does not restart the clock.
        if (status->state != last.state || status->half != last.half) {
            base::info(device_target, "an update found open at connect moved on",
                       base::field("state", dsp_protocol::to_string(status->state)),
                       base::field("half", dsp_protocol::to_string(status->half)),
                       base::field("kind", dsp_protocol::to_string(status->kind)),
                       base::field("reason", status->reason));
            elapsed = {};
        }
        // Stored only after the comparison above, which needs the previous status.
        last = *status;
    }
    co_return WaitEnd::Settled;
}

// A failed read leaves the old flag in place and is only logged, so that the caller can still send
// its event.
asio::awaitable<void> reread_restart_flag(device::Device& unit) {
    auto mode = co_await device::read_mode(unit.interface);
    if (!mode) {
        base::warn(device_target, "could not read the mode again once the update settled",
                   base::field("error", mode.error().to_string()));
        co_return;
    }
    unit.requires_restart = mode->requires_restart;
}

} // namespace

// Must list the same states as settle_limit. A state that is in progress here but falls to the
// default there would get 0 s and time out before its first poll.
bool upgrade_in_progress(UpgradeState state) {
    switch (state) {
    case UpgradeState::Preparing:
    case UpgradeState::ReadyForData:
    case UpgradeState::Receiving:
    case UpgradeState::Committing:
        return true;
    default:
        return false;
    }
}

// The longest stay in one state without progress, not a limit for the whole upgrade: one that
// passes through several states may take the sum of their limits.
std::chrono::seconds settle_limit(UpgradeState state) {
    switch (state) {
    case UpgradeState::Preparing:
        return 120s;
    case UpgradeState::Committing:
        return 30s;
    case UpgradeState::ReadyForData:
    case UpgradeState::Receiving:
        return 8s;
    default:
        return 0s;
    }
}

// Returns false only when the event could not be sent. The event goes out after a time-out or
// failed reads too, so a receiver learns from the state inside it how far the upgrade got.
asio::awaitable<bool> settle_upgrade(device::Device& unit,
                                     base::mpsc::Sender<SessionEvent>& events) {
    if (!unit.upgrade_status || !upgrade_in_progress(unit.upgrade_status->state))
        co_return true;
    const std::string serial = dsp_protocol::format_serial_number(unit.serial_number);
    base::warn(device_target,
               "an update is in progress on this device at connect; waiting for it to settle",
               base::field("serial_number", serial),
               base::field("state", dsp_protocol::to_string(unit.upgrade_status->state)),
               base::field("kind", dsp_protocol::to_string(unit.upgrade_status->kind)));

    UpgradeStatus last = *unit.upgrade_status;
    const WaitEnd end = co_await wait_for_settle(unit, last);
    unit.upgrade_status = last;
    // After a time-out or failed reads the restart flag keeps the value it had before the wait.
    if (end == WaitEnd::Settled && unit.capabilities.mode_query)
        co_await reread_restart_flag(unit);

    base::info(device_target, "the update found at connect has settled",
               base::field("serial_number", serial),
               base::field("state", dsp_protocol::to_string(last.state)),
               base::field("kind", dsp_protocol::to_string(last.kind)),
               base::field("reason", last.reason),
               base::field("restart_required", unit.requires_restart));
    // Named first: g++ 12 destroys a temporary inside co_await twice.
    SessionEvent settled(unit.serial_number, event::UpgradeSettled{unit.requires_restart, last});
    auto sent = co_await events.send(std::move(settled));
    co_return static_cast<bool>(sent);
}

} // namespace dsp_device::session
