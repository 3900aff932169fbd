// Time-driven progress, learnt durations and the factory reset's bar.
#include "gui/screen/recovery_mode/timed_progress.h"
#include "recovery_fixture.h"

#include <gtest/gtest.h>

namespace merovane::screen::recovery_mode {
namespace {

using namespace std::chrono_literals;

using testing::t0;

// Without the floor, a 10 ms estimate would carry the bar to 0.9 almost at once. An estimate of
// exactly 250 ms is kept as it is.
TEST(TimedProgress, StartFloorsTheEstimateAt250Ms) {
    EXPECT_EQ(TimedProgress::start(t0, 10ms).expected, 250ms);
    EXPECT_EQ(TimedProgress::start(t0, 250ms).expected, 250ms);
    EXPECT_EQ(TimedProgress::start(t0, 2s).expected, 2s);
}

TEST(TimedProgress, RunningFractionIsLinearThenCreeps) {
    const auto p = TimedProgress::start(t0, 1s);
    struct Case {
        Duration at;
        float shown;
    };
    // Up to the estimate the bar is 0.9 * elapsed / expected, so 500 ms of 1 s gives 0.45. After
    // that the values follow 1 - 0.1 * expected / elapsed: 0.95 at 2 s and 0.99 at 10 s. A time
    // before the start counts as 0.
    for (const Case& c : {Case{-1s, 0.0F}, Case{0s, 0.0F}, Case{500ms, 0.45F}, Case{1s, 0.9F},
                          Case{2s, 0.95F}, Case{10s, 0.99F}}) {
        SCOPED_TRACE(c.at.count());
        EXPECT_NEAR(p.fraction(t0 + c.at), c.shown, 1e-5);
    }
    // Still running at a hundred times the estimate: never full.
    EXPECT_LT(p.fraction(t0 + 100s), 1.0F);
}

TEST(TimedProgress, AFinishedBarRunsToFullIn180Ms) {
    struct Case {
        Duration finished_after;
        float frozen;
    };
    for (const Case& c : {Case{1s, 0.9F}, Case{2s, 0.95F}, Case{500ms, 0.45F}}) {
        auto p = TimedProgress::start(t0, 1s);
        const Instant end = t0 + c.finished_after;
        p.finish(end, ProgressSuccess{});
        EXPECT_NEAR(p.frozen_fraction, c.frozen, 1e-5);
        EXPECT_NEAR(p.fraction(end), c.frozen, 1e-5);
        // The finish freezes the fraction, and the rest is covered evenly in 180 ms. Halfway, at
        // 90 ms, a bar frozen at 0.9 stands at 0.95 and one frozen at 0.45 at 0.725.
        EXPECT_NEAR(p.fraction(end + 90ms), c.frozen + (1 - c.frozen) / 2, 1e-4);
        EXPECT_FLOAT_EQ(p.fraction(end + 180ms), 1.0F);
        EXPECT_FALSE(p.settled(end + 179ms));
        EXPECT_TRUE(p.settled(end + 180ms));
    }
}

TEST(TimedProgress, TheFirstFinishAndTheFirstOutcomeWin) {
    auto p = TimedProgress::start(t0, 1s);
    p.finish(t0 + 1s, ProgressFailure{"first"});
    // If this second call counted, the bar would freeze near 0.967 and the measured time would be
    // 3 s, which would then distort a learnt estimate.
    p.finish(t0 + 3s, ProgressSuccess{1});
    EXPECT_EQ(p.finished_at, t0 + 1s);
    EXPECT_NEAR(p.frozen_fraction, 0.9F, 1e-5);
    EXPECT_EQ(p.outcome, ProgressOutcome(ProgressFailure{"first"}));
    EXPECT_EQ(p.measured(t0 + 10s), 1s);
}

TEST(DurationEstimates, RecordBlendsAndFloors) {
    struct Case {
        Duration old_value;
        Duration measured;
        Duration learnt;
    };
    // The new estimate is 0.7 * old + 0.3 * measured, then floored at 250 ms. 1525 ms and 10 s
    // give 1067.5 + 3000 = 4067.5 ms; 300 ms and 0 s give 210 ms, which is raised to 250 ms.
    for (const Case& c : {Case{500ms, 0s, 350ms}, Case{300ms, 0s, 250ms},
                          Case{1525ms, 10s, 4067500us}, Case{5s, 5s, 5s}}) {
        normal_mode::DurationEstimates e = normal_mode::initial_duration_estimates;
        e[0] = c.old_value;
        record_duration(e, EstimateKind::ProfileWrite, c.measured);
        // The blend is computed in single precision.
        EXPECT_NEAR(static_cast<double>(e[0].count()), static_cast<double>(c.learnt.count()),
                    2000.0);
        EXPECT_GE(e[0], minimum_estimate);
        // The kind selects one entry, and its neighbour must stay untouched.
        EXPECT_EQ(e[1], normal_mode::initial_duration_estimates[1]);
    }
}

TEST(DurationEstimates, AHugeMeasurementSaturatesInsteadOfAborting) {
    normal_mode::DurationEstimates e = normal_mode::initial_duration_estimates;
    record_duration(e, EstimateKind::Upgrade, Duration::max());
    // The old estimate is negligible beside the maximum, so about 0.3 of the maximum remains.
    EXPECT_NEAR(static_cast<double>(e[3].count()),
                0.3 * static_cast<double>(Duration::max().count()),
                1e-3 * static_cast<double>(Duration::max().count()));
    // At the largest duration the blend stays there, without overflowing.
    e[3] = Duration::max();
    record_duration(e, EstimateKind::Upgrade, Duration::max());
    // Single precision cannot hold the largest count exactly, so the bound leaves a tenth of
    // slack. It divides before multiplying, because the other order would overflow.
    EXPECT_GE(e[3], Duration(Duration::max().count() / 10 * 9));
    // A negative blend is taken as zero, then floored.
    record_duration(e, EstimateKind::SettingsRestore, -5s);
    EXPECT_EQ(e[4], 250ms);
}

// The estimates add up to 6.6 s. The step indexes them and must be 0 to 4, and its bar is started
// with that step's own estimate.
FactoryResetRun default_run(std::size_t step, Instant started) {
    FactoryResetRun run;
    run.estimates = {500ms, 1525ms, 1525ms, 1525ms, 1525ms};
    run.step = step;
    run.progress = TimedProgress::start(started, run.estimates[step]);
    return run;
}

TEST(FactoryResetRun, FractionSpansAllFiveSteps) {
    // Step 2's bar at 0.5: (0.5 + 1.525 + 0.7625) / 6.6.
    auto run = default_run(2, t0);
    // A running bar reaches 0.9 at its estimate, so 0.5 is reached after 1525 * 0.5 / 0.9, about
    // 847 ms. The whole is then 2.7875 / 6.6, about 0.42.
    const Instant half = t0 + std::chrono::duration_cast<Duration>(1525ms * 0.5 / 0.9);
    EXPECT_NEAR(factory_reset_fraction(run, half), (0.5 + 1.525 + 0.7625) / 6.6, 1e-3);
    EXPECT_NEAR(factory_reset_fraction(default_run(0, t0), t0), 0.0, 1e-6);
    auto last = default_run(4, t0);
    last.progress.finish(t0 + 1s, ProgressSuccess{});
    // The query comes 1 s after the finish, well past the 180 ms run to full, so the last step
    // counts whole.
    EXPECT_FLOAT_EQ(factory_reset_fraction(last, t0 + 2s), 1.0F);
    // With estimates of zero there is no total to divide by, and the result is 0 instead of NaN.
    run.estimates = {};
    EXPECT_EQ(factory_reset_fraction(run, half), 0.0F);
}

TEST(FactoryResetRun, RemainingTimeNeverGoesBelowZero) {
    const auto run = default_run(1, t0);
    // Step 0 is done and no longer counts, which leaves four steps of 1525 ms.
    EXPECT_EQ(factory_reset_remaining(run, t0), 6100ms);
    EXPECT_EQ(factory_reset_remaining(run, t0 + 1s), 5100ms);
    // The time spent is taken from the whole remainder, not just from the current step; otherwise
    // the three later steps would still leave 4575 ms.
    EXPECT_EQ(factory_reset_remaining(run, t0 + 1h), Duration::zero());
    // Before the step's start the time spent counts as zero.
    EXPECT_EQ(factory_reset_remaining(run, t0 - 1s), 6100ms);
}

} // namespace
} // namespace merovane::screen::recovery_mode
