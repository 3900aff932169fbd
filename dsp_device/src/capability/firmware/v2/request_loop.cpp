/*
 * Polls the unit's upgrade status until the caller's predicate accepts a ReadyForData or Committed
 * status, the unit reports failure, polls fail too often or one state lasts too long. Each good
 * poll updates the log and the timer, and publishes phases if it belongs to the tracked attempt.
 * The tracker outlives a call, so a later wait keeps the attempt and does not log an unchanged
 * status again, while the timer and the error count start afresh.
 */
#include "../upgrade_support.h"
#include "base/async/time.h"
#include "base/log.h"

#include <utility>

namespace dsp_device::capability::firmware {

using device::DeviceError;
using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;
using dsp_protocol::UpgradeStatus;

namespace {

void log_change(const UpgradeStatus& s) {
    base::info(detail::v2_target, "firmware upgrade status changed",
               base::field("state", dsp_protocol::to_string(s.state)),
               base::field("half", dsp_protocol::to_string(s.half)),
               base::field("kind", dsp_protocol::to_string(s.kind)),
               base::field("attempt", s.attempt), base::field("reason", s.reason));
}

DeviceError failed(UpgradeKind kind, std::uint8_t reason) {
    if (kind == UpgradeKind::Rebase)
        return DeviceError(DeviceError::RecoveryImageFailed{reason});
    return DeviceError(DeviceError::UpgradeFailed{reason});
}

DeviceError timed_out(UpgradeKind kind) {
    if (kind == UpgradeKind::Rebase)
        return DeviceError(DeviceError::RecoveryImageTimedOut{});
    return DeviceError(DeviceError::UpgradeTimedOut{});
}

} // namespace

asio::awaitable<base::Result<UpgradeStatus, DeviceError>>
await_upgrade_request(const device::Device& device, UpgradeTracker& tracker,
                      ProgressSender& progress, UpgradeKind kind, RequestEnd end) {
    // The limits measure how long the unit stays in one state for one half,
    // in pauses: the time the polls themselves take does not count.
    base::Duration elapsed{0};
    int failed_polls = 0;
    std::optional<std::pair<UpgradeState, ImageHalf>> timer_key;
    std::optional<UpgradeState> last_state;
    for (;;) {
        auto polled = co_await read_upgrade_status(device);
        if (!polled) {
            ++failed_polls;
            // Only failures in a row count: with a tolerance of 3, the fourth ends the wait with
            // its own error.
            if (failed_polls > tolerated_failed_polls)
                co_return base::Err(std::move(polled).error());
            base::warn(detail::v2_target, "firmware upgrade status poll failed; polling again",
                       base::field("error", polled.error().to_string()),
                       base::field("consecutive_errors", failed_polls));
        } else {
            failed_polls = 0;
            const UpgradeStatus s = *polled;
            // The first status read fixes the attempt for each wait that shares this tracker.
            if (!tracker.first_attempt)
                tracker.first_attempt = s.attempt;
            if (!tracker.logged_state || !tracker.logged_half || *tracker.logged_state != s.state ||
                *tracker.logged_half != s.half) {
                log_change(s);
                tracker.logged_state = s.state;
                tracker.logged_half = s.half;
            }
            const std::pair key{s.state, s.half};
            // A new state or half restarts the clock, so a long upgrade that keeps moving does not
            // time out. The key is empty at first, so the first status counts as a change.
            if (timer_key != key) {
                timer_key = key;
                elapsed = base::Duration{0};
            }
            // Recorded for a status of any attempt and kept through failed polls, so the limit
            // below follows the last state seen.
            last_state = s.state;
            // A status of another attempt is no progress, whatever it says.
            if (s.attempt == *tracker.first_attempt) {
                switch (s.state) {
                case UpgradeState::Idle:
                case UpgradeState::Receiving:
                    break;
                case UpgradeState::Preparing:
                    detail::publish(progress, phase::Preparing{s.half});
                    break;
                case UpgradeState::Committing:
                    detail::publish(progress, phase::Committing{s.half});
                    break;
                case UpgradeState::Failed:
                    detail::publish(progress, phase::Failed{s.reason});
                    co_return base::Err(failed(kind, s.reason));
                case UpgradeState::Committed:
                    detail::publish(progress, phase::Committed{});
                    if (end(s))
                        co_return s;
                    break;
                case UpgradeState::ReadyForData:
                    // When the predicate declines, for instance because the half was already sent,
                    // polling goes on under the same clock.
                    if (end(s))
                        co_return s;
                    break;
                }
            }
        }
        // Until a first status has been read, busy is false and request_loop_limit applies.
        const bool busy = last_state && (*last_state == UpgradeState::Receiving ||
                                         *last_state == UpgradeState::Committing);
        const base::Duration limit =
            busy ? base::Duration(request_loop_busy_limit) : base::Duration(request_loop_limit);
        // Tested before the pause: with a limit of 10 and an interval of 4, an unchanged state
        // brings elapsed to 4, 8 and 12, and the poll after the third pause is the last.
        if (elapsed >= limit)
            co_return base::Err(timed_out(kind));
        co_await base::sleep(upgrade_poll_interval);
        elapsed += upgrade_poll_interval;
    }
}

} // namespace dsp_device::capability::firmware
