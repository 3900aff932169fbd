/*
 * Estimates how far a timed step has got from its expected length, and learns better lengths from
 * measured ones. A TimedProgress is started, polled with the current time and then finished with
 * an outcome; finishing freezes the fraction, which runs out to 1 over finish_run before the step
 * counts as settled. The factory reset functions combine one step's progress with the run's
 * per-step estimates into a fraction and a remaining time for the whole reset. No clock is read
 * here, so the caller has to pass instants that belong together.
 */
#include "gui/screen/recovery_mode/timed_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace merovane::screen::recovery_mode {
namespace {

float seconds_f32(Duration d) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto nanos = d - whole;
    return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1.0e9F;
}

float nanos_f32(Duration d) {
    return d.count() > 0 ? static_cast<float>(d.count()) : 0.0F;
}

// Seconds as a duration rounded to the nanosecond, saturating at the
// largest duration instead of overflowing.
Duration from_seconds(float seconds) {
    const double ns = std::round(static_cast<double>(seconds) * 1.0e9);
    // Written as a negated comparison so that NaN saturates too, instead of reaching the integer
    // cast below.
    if (!(ns < static_cast<double>(std::numeric_limits<Duration::rep>::max())))
        return Duration::max();
    return Duration(static_cast<Duration::rep>(ns));
}

float running_fraction(const TimedProgress& p, Instant now) {
    const float t = nanos_f32(now - p.started_at);
    const float total = nanos_f32(p.expected);
    if (total <= 0)
        return 1.0F - (1.0F - 0.9F);
    // With 10 s expected, 5 s gives 0.45 and 10 s gives 0.9; an overrun to 20 s gives 1 - 0.1 / 2
    // = 0.95.
    const float x = t / total;
    if (x < 1.0F)
        return 0.9F * x;
    // Both pieces meet at 0.9; the bar never reaches 1 while running.
    const float k = 1.0F - 0.9F;
    return 1.0F - k / x;
}

} // namespace

TimedProgress TimedProgress::start(Instant now, Duration estimate) {
    TimedProgress p;
    p.started_at = now;
    p.expected = std::max(estimate, minimum_estimate);
    return p;
}

float TimedProgress::fraction(Instant now) const {
    if (!finished_at)
        return std::clamp(running_fraction(*this, now), 0.0F, 1.0F);
    const float since = nanos_f32(now - *finished_at);
    // Frozen at 0.6 and half way through finish_run, the bar shows 0.6 + 0.4 * 0.5 = 0.8.
    const float e = std::min(since / nanos_f32(finish_run), 1.0F);
    return std::clamp(frozen_fraction + (1.0F - frozen_fraction) * e, 0.0F, 1.0F);
}

void TimedProgress::finish(Instant now, ProgressOutcome result) {
    // The first finish wins: a later call moves neither the end time nor the outcome.
    if (!finished_at) {
        frozen_fraction = std::clamp(running_fraction(*this, now), 0.0F, 1.0F);
        finished_at = now;
    }
    if (!outcome)
        outcome = std::move(result);
}

bool TimedProgress::settled(Instant now) const {
    return finished_at && outcome && now - *finished_at >= finish_run;
}

Duration TimedProgress::measured(Instant now) const {
    const Instant end = finished_at ? *finished_at : now;
    return std::max(Duration(end - started_at), Duration::zero());
}

Duration estimate(const normal_mode::DurationEstimates& estimates, EstimateKind kind) {
    return estimates[static_cast<std::size_t>(kind)];
}

void record_duration(normal_mode::DurationEstimates& estimates, EstimateKind kind,
                     Duration measured) {
    auto& slot = estimates[static_cast<std::size_t>(kind)];
    const float old_value = seconds_f32(slot);
    const float new_value = seconds_f32(measured);
    // A moving average: an old 10 s and a measured 20 s give 13 s, so one odd run shifts the
    // estimate only partly.
    float v = 0.3F * new_value + 0.7F * old_value;
    if (!(v > 0))
        v = 0;
    const Duration learnt = from_seconds(v);
    slot = std::max(learnt, Duration(minimum_estimate));
}

float factory_reset_fraction(const FactoryResetRun& run, Instant now) {
    float total = 0;
    for (auto e : run.estimates)
        total += seconds_f32(e);
    if (!(total > 0))
        return 0;
    const std::size_t step = std::min(run.step, factory_reset_steps - 1);
    float done = 0;
    for (std::size_t i = 0; i < step; ++i)
        done += seconds_f32(run.estimates[i]);
    const float f = run.progress.fraction(now);
    return std::clamp((done + seconds_f32(run.estimates[step]) * f) / total, 0.0F, 1.0F);
}

Duration factory_reset_remaining(const FactoryResetRun& run, Instant now) {
    const std::size_t step = std::min(run.step, factory_reset_steps - 1);
    Duration total{0};
    Duration before{0};
    for (std::size_t i = 0; i < factory_reset_steps; ++i) {
        total += run.estimates[i];
        if (i < step)
            before += run.estimates[i];
    }
    // An overrunning step eats into the time of later ones: with 10 s and 5 s estimated, 12 s
    // spent in the first leaves 3 s.
    const Duration spent = before + run.progress.measured(now);
    return spent > total ? Duration::zero() : total - spent;
}

} // namespace merovane::screen::recovery_mode
