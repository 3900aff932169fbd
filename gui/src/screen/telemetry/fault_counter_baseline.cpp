/*
 * Captures the fault counters as the reference for later changes; a missing lock-loss count is
 * stored as 0, and only the state tells it from a real zero.
 */
#include "gui/screen/telemetry/fault_counter_baseline.h"

namespace merovane::screen::telemetry {

FaultCounterBaseline baseline_from(const TelemetryUnit& unit, const dsp_protocol::ADSPData& adsp) {
    FaultCounterBaseline baseline;
    baseline.state =
        adsp.lockloss_count ? BaselineState::WithLockLoss : BaselineState::WithoutLockLoss;
    baseline.lock_losses = adsp.lockloss_count.value_or(0);
    baseline.unit = unit;
    baseline.counters = adsp.block_c;
    return baseline;
}

} // namespace merovane::screen::telemetry
