/*
 * Turns a running operation into a fraction for a progress bar, either from elapsed time against
 * an expected duration or from the upgrade phases the device reports. A timed operation is
 * started, read on demand and finished once; a phase-driven one moves as phases are applied to its
 * bar. Both keep the first outcome they are given, so a later report cannot overwrite it.
 */
#include "gui/screen/normal_mode/operations.h"

#include "base/overloaded.h"

#include <algorithm>
#include <cmath>

// Image half 1 (the ADSP image) streams first, half 2 (the XU316 image) second.

namespace merovane::screen::normal_mode {
namespace {

namespace phase = dsp_device::capability::firmware::phase;
using dsp_protocol::ImageHalf;

using base::Overloaded;

// Linear up to 0.9 at the expected time, then creeping towards 1 without reaching it. With 10 s
// expected, 5 s gives 0.45, 10 s gives 0.9 and 20 s gives 0.95. The clamps keep a negative time at
// 0 and the divisor above 0.
float shown_fraction(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds expected) {
    const double t = static_cast<double>(std::max<std::int64_t>(elapsed.count(), 0));
    const double big_t = static_cast<double>(std::max<std::int64_t>(expected.count(), 1));
    if (t < big_t)
        return static_cast<float>(0.9 * t / big_t);
    return static_cast<float>(1.0 - 0.1 * big_t / t);
}

} // namespace

TimedProgress TimedProgress::started(Instant now, std::chrono::nanoseconds expected) {
    TimedProgress p;
    p.start = now;
    p.expected = std::max<std::chrono::nanoseconds>(expected, least_busy_duration);
    return p;
}

float TimedProgress::fraction(Instant now) const {
    if (completed)
        return frozen;
    return shown_fraction(now - start, expected);
}

void TimedProgress::finish(Instant now, OperationOutcome result) {
    if (!completed) {
        frozen = shown_fraction(now - start, expected);
        completed = now;
    }
    if (!outcome)
        outcome = std::move(result);
}

// With a split upload, the Adsp half fills 0 to 0.4 and the Xu316 half 0.4 to 0.9, so Xu316 half
// sent gives 0.65. A zero total counts as fully sent. Failed has no position of its own.
std::optional<float> phase_fraction(const dsp_device::capability::firmware::UpgradePhase& p,
                                    bool split) {
    return std::visit(Overloaded{
                          [](const phase::Announced&) -> std::optional<float> { return 0.0F; },
                          [&](const phase::Preparing& v) -> std::optional<float> {
                              return split && v.half == ImageHalf::Xu316 ? 0.4F : 0.0F;
                          },
                          [&](const phase::Streaming& v) -> std::optional<float> {
                              const double low = split && v.half == ImageHalf::Xu316 ? 0.4 : 0.0;
                              const double high = split && v.half == ImageHalf::Adsp ? 0.4 : 0.9;
                              const double ratio =
                                  v.total == 0 ? 1.0
                                               : std::min(1.0, static_cast<double>(v.sent) /
                                                                   static_cast<double>(v.total));
                              return static_cast<float>(low + (high - low) * ratio);
                          },
                          [&](const phase::Committing& v) -> std::optional<float> {
                              return split && v.half == ImageHalf::Adsp ? 0.4F : 0.9F;
                          },
                          [](const phase::Committed&) -> std::optional<float> { return 1.0F; },
                          [](const phase::Failed&) -> std::optional<float> { return std::nullopt; },
                      },
                      p);
}

void PhaseBar::apply(const dsp_device::capability::firmware::UpgradePhase& p) {
    last = p;
    const auto f = phase_fraction(p, !single_image && two_half);
    // Failed leaves the bar where it was, though last has already recorded it. The max below keeps
    // the bar from moving backwards.
    if (!f || std::isnan(*f))
        return;
    fraction = std::max(fraction, *f);
}

void finish_progress(UpgradeProgress& progress, Instant now, OperationOutcome outcome) {
    if (auto* timed = std::get_if<TimedProgress>(&progress)) {
        timed->finish(now, std::move(outcome));
        return;
    }
    auto& driven = std::get<PhaseDriven>(progress);
    if (!driven.outcome)
        driven.outcome = std::move(outcome);
}

} // namespace merovane::screen::normal_mode
