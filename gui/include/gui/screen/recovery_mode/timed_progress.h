// Time-driven progress of device operations whose duration is only
// estimated: TimedProgress (one operation), FactoryResetRun (five steps as
// one bar) and the learnt duration estimates that feed them. The unit never
// reports percentages; the bar runs on elapsed time and is only told when
// the operation ends. Pure values, GUI thread; no I/O.
#pragma once

#include "dsp_protocol/profile/device_profile.h"
#include "gui/screen/normal_mode/device_state.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::recovery_mode {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

// No estimate is ever shorter than this.
inline constexpr Duration minimum_estimate = std::chrono::milliseconds(250);
// A finished bar runs to full over this long before its result is shown.
inline constexpr Duration finish_run = std::chrono::milliseconds(180);

// How an operation ended: success (with the unit's flag byte where it
// gives one) or failure with a text for the user.
struct ProgressSuccess {
    std::uint8_t flag = 0;
    friend bool operator==(const ProgressSuccess&, const ProgressSuccess&) = default;
};
struct ProgressFailure {
    std::string text;
    friend bool operator==(const ProgressFailure&, const ProgressFailure&) = default;
};
using ProgressOutcome = std::variant<ProgressSuccess, ProgressFailure>;

struct TimedProgress {
    Instant started_at{};
    Duration expected = minimum_estimate;
    std::optional<Instant> finished_at;
    float frozen_fraction = 0;
    std::optional<ProgressOutcome> outcome;

    // A progress started at `now` expecting `estimate` (at least 250 ms).
    [[nodiscard]] static TimedProgress start(Instant now, Duration estimate);

    // The fraction a bar shows at `now`, 0 to 1: linear to 0.9 at the
    // estimate, then creeping towards 1; once finished, from where it
    // stopped to 1 over 180 ms.
    [[nodiscard]] float fraction(Instant now) const;

    // Ends the operation. The first finish keeps its time and fraction, and
    // the first outcome wins; later ones are dropped.
    void finish(Instant now, ProgressOutcome result);

    // Finished for at least 180 ms with an outcome: its result may be shown.
    [[nodiscard]] bool settled(Instant now) const;

    // From start to finish, or to `now` while running; never negative.
    [[nodiscard]] Duration measured(Instant now) const;

    friend bool operator==(const TimedProgress&, const TimedProgress&) = default;
};

// The operation kinds the estimates are kept for (their slot).
enum class EstimateKind : std::uint8_t {
    ProfileWrite = 0,
    Repair = 1,
    Unused = 2,
    Upgrade = 3,
    SettingsRestore = 4,
};

// The estimate of one kind.
[[nodiscard]] Duration estimate(const normal_mode::DurationEstimates& estimates, EstimateKind kind);

// Learns a measured duration: 0.3 of it plus 0.7 of the old value, never
// below 250 ms. Huge values saturate instead of overflowing.
void record_duration(normal_mode::DurationEstimates& estimates, EstimateKind kind,
                     Duration measured);

// The five steps of a factory reset: step 0 restores the settings, steps 1
// to 4 clear profiles 1 to 4 with the model's default profile.
inline constexpr std::size_t factory_reset_steps = 5;

struct FactoryResetRun {
    dsp_protocol::DeviceProfile default_profile;
    TimedProgress progress;
    // Fixed at the start, so the bar's proportions never change.
    std::array<Duration, factory_reset_steps> estimates{};
    std::size_t step = 0;
    friend bool operator==(const FactoryResetRun&, const FactoryResetRun&) = default;
};

// The whole reset's fraction at `now`, 0 to 1.
[[nodiscard]] float factory_reset_fraction(const FactoryResetRun& run, Instant now);

// What remains of the whole reset at `now` by its estimates; zero when the
// time spent exceeds them.
[[nodiscard]] Duration factory_reset_remaining(const FactoryResetRun& run, Instant now);

} // namespace merovane::screen::recovery_mode
