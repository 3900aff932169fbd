// The fault counters as they stood when the telemetry window started
// watching a unit, so the DSP health page can show what changed since.
#pragma once

#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <array>
#include <cstdint>

namespace merovane::screen::telemetry {

// The physical unit a baseline belongs to (only physical units are watched).
struct TelemetryUnit {
    dsp_protocol::SerialNumber serial{};
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const TelemetryUnit&, const TelemetryUnit&) = default;
};

enum class BaselineState : std::uint8_t {
    // Taken from a frame without the S/PDIF lock-loss counter.
    WithoutLockLoss = 0,
    // Taken, with the lock-loss counter.
    WithLockLoss = 1,
    // None taken yet, or the window is closed.
    None = 2,
};

struct FaultCounterBaseline {
    BaselineState state = BaselineState::None;
    // Meaningful only with `WithLockLoss`.
    std::uint8_t lock_losses = 0;
    TelemetryUnit unit;
    // The eight ADSP fault counters, in the DSP health page's order.
    std::array<std::uint8_t, 8> counters{};
    friend bool operator==(const FaultCounterBaseline&, const FaultCounterBaseline&) = default;
};

// The baseline of `unit` from its decoded frame `adsp`.
[[nodiscard]] FaultCounterBaseline baseline_from(const TelemetryUnit& unit,
                                                 const dsp_protocol::ADSPData& adsp);

} // namespace merovane::screen::telemetry
