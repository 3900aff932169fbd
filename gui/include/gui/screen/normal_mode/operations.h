// The operations a unit's screen waits for: the pending profile operation a
// command result applies to, the progress overlay with its time-based or
// phase-driven bar, and their outcomes.
#pragma once

#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/profile_id.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::normal_mode {

using Instant = std::chrono::steady_clock::time_point;

// Success (an upgrade write carries the unit's write-outcome byte) or an
// error text.
struct OperationOutcome {
    bool ok = true;
    std::uint8_t write_outcome = 0;
    std::string error;
    [[nodiscard]] static OperationOutcome success(std::uint8_t write_outcome = 0) {
        return {true, write_outcome, {}};
    }
    [[nodiscard]] static OperationOutcome failure(std::string text) {
        return {false, 0, std::move(text)};
    }
    friend bool operator==(const OperationOutcome&, const OperationOutcome&) = default;
};

// The least duration a busy record expects.
inline constexpr std::chrono::milliseconds least_busy_duration{250};

// Time-based progress: 0.9 t / T while t < T, then 1 - 0.1 T / t, frozen at
// completion. The first completion and the first outcome win.
struct TimedProgress {
    Instant start{};
    std::chrono::nanoseconds expected{least_busy_duration};
    std::optional<Instant> completed;
    float frozen = 0.0F;
    std::optional<OperationOutcome> outcome;

    [[nodiscard]] static TimedProgress started(Instant now, std::chrono::nanoseconds expected);
    [[nodiscard]] float fraction(Instant now) const;
    void finish(Instant now, OperationOutcome result);
    friend bool operator==(const TimedProgress&, const TimedProgress&) = default;
};

// A bar moved by the upgrade phases the unit reports. The shown fraction
// never decreases.
struct PhaseBar {
    std::optional<dsp_device::capability::firmware::UpgradePhase> last;
    float fraction = 0.0F;
    bool single_image = false;
    bool two_half = false;

    // Stores the phase and moves the bar to its fraction when that is higher.
    void apply(const dsp_device::capability::firmware::UpgradePhase& phase);
    friend bool operator==(const PhaseBar&, const PhaseBar&) = default;
};

// The fraction a phase stands for on a bar (none for Failed).
[[nodiscard]] std::optional<float>
phase_fraction(const dsp_device::capability::firmware::UpgradePhase& phase, bool split);

struct PhaseDriven {
    std::optional<OperationOutcome> outcome;
    PhaseBar bar;
    friend bool operator==(const PhaseDriven&, const PhaseDriven&) = default;
};
using UpgradeProgress = std::variant<TimedProgress, PhaseDriven>;

namespace pending {
struct Save {
    dsp_protocol::DeviceProfile profile;
    dsp_protocol::ProfileId slot;
    std::uint8_t attempt = 0; // 1 after the automatic retry
};
struct ReloadActive {
    dsp_protocol::ProfileId slot;
};
struct Repair {
    dsp_protocol::ProfileId slot;
};
} // namespace pending
using PendingKind = std::variant<pending::Save, pending::ReloadActive, pending::Repair>;

// The profile operation a result is applied to, with the request number its
// command was stamped with (none until the application has pushed it).
struct PendingOperation {
    PendingKind kind;
    std::optional<std::uint64_t> request;
};

namespace busy {
struct Saving {
    TimedProgress progress;
};
struct Repairing {
    TimedProgress progress;
};
struct Upgrading {
    UpgradeProgress progress;
};
struct Rebasing {
    std::optional<OperationOutcome> outcome;
    PhaseBar bar;
};
} // namespace busy
using BusyKind = std::variant<busy::Saving, busy::Repairing, busy::Upgrading, busy::Rebasing>;

// The progress overlay, with the request number of the upgrade or rebase
// command it follows (saves and repairs follow their pending operation).
struct BusyState {
    BusyKind kind = busy::Saving{};
    std::optional<std::uint64_t> request;
};

// Finishes an upgrade's progress: a time-based one by TimedProgress::finish,
// a phase-driven one by storing the outcome when none is stored yet.
void finish_progress(UpgradeProgress& progress, Instant now, OperationOutcome outcome);

} // namespace merovane::screen::normal_mode
