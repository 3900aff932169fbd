/*
 * Pins the numeric edges of scaling: a zoom factor outside 0.1 to 3.0 is clamped to the nearer
 * bound, NaN falls back to 1.0, and rounding to int saturates instead of overflowing.
 */
#include "ui/metrics.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Metrics, ZoomIsHeldToItsRangeAndLengthsRoundSaturating) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double factor;
        double expected;
    };
    for (const Row& r : {Row{1.0, 1.0}, Row{0.05, 0.1}, Row{4.0, 3.0}, Row{nan, 1.0},
                         Row{-2.0, 0.1}, Row{2.5, 2.5}})
        EXPECT_DOUBLE_EQ(ui::Scale(r.factor).factor(), r.expected) << r.factor;
    // 15 * 1.5 is 22.5, and the half rounds away from zero.
    EXPECT_EQ(ui::Scale(1.5).px(15), 23);
    EXPECT_EQ(ui::saturating_round(nan), 0);
    EXPECT_EQ(ui::saturating_round(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(ui::saturating_round(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(ui::saturating_round(-2.5), -3);
}

} // namespace
