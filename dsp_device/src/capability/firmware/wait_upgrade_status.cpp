/*
 * Polls the upgrade status until the target state, a failure or the time limit ends the wait. The
 * two optional references belong to the caller, so the attempt number and last logged state can
 * carry over from one wait to the next.
 */
#include "base/async/time.h"
#include "base/log.h"
#include "upgrade_support.h"

namespace dsp_device::capability::firmware {

using device::DeviceError;
using dsp_protocol::UpgradeState;

asio::awaitable<base::Result<void, DeviceError>>
wait_upgrade_status(const device::Device& device, base::Duration limit, UpgradeState target,
                    std::optional<std::uint8_t>& first_attempt,
                    std::optional<UpgradeState>& logged_state) {
    base::Duration elapsed{0};
    for (;;) {
        BASE_CO_TRY(const auto s, co_await read_upgrade_status(device));
        if (!first_attempt)
            first_attempt = s.attempt;
        if (!logged_state || *logged_state != s.state) {
            base::info(detail::firmware_target, "firmware upgrade status changed",
                       base::field("state", dsp_protocol::to_string(s.state)),
                       base::field("attempt", s.attempt), base::field("reason", s.reason));
            logged_state = s.state;
        }
        // A status from any other attempt neither completes nor fails this wait; polling goes on
        // until the limit.
        if (s.attempt == *first_attempt) {
            if (s.state == target)
                co_return base::Result<void, DeviceError>{};
            if (s.state == UpgradeState::Failed)
                co_return base::Err(DeviceError(DeviceError::UpgradeFailed{s.reason}));
        }
        // Tested after the status, so even a zero limit allows one read that can succeed.
        if (elapsed >= limit)
            co_return base::Err(DeviceError(DeviceError::UpgradeTimedOut{}));
        co_await base::sleep(upgrade_poll_interval);
        elapsed += upgrade_poll_interval;
    }
}

} // namespace dsp_device::capability::firmware
