/*
 * Pins how a double is fitted into a narrower type. The integer casts drop the fraction and clamp
 * at the limits of the target type, while the float conversion clamps finite values but lets
 * infinity and NaN through.
 */
#include "dsp/numeric.h"

#include <cfloat>
#include <cstdint>
#include <gtest/gtest.h>

namespace dsp {
namespace {

TEST(SaturatingCast, ClampsOutOfRangeValuesAndMapsNaNToZero) {
    const double inf = INFINITY;
    EXPECT_EQ(saturating_cast<std::int32_t>(1e10), INT32_MAX);
    EXPECT_EQ(saturating_cast<std::int32_t>(-1e10), INT32_MIN);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483647.0), INT32_MAX);
    // Half a unit below the limit the fraction is still dropped, giving 2147483646; rounding to
    // nearest or clamping early could give INT32_MAX.
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483646.5), 2147483646);
    EXPECT_EQ(saturating_cast<std::int32_t>(NAN), 0);
    EXPECT_EQ(saturating_cast<std::uint64_t>(-1.0), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e300), UINT64_MAX);
    // This is 2^64 - 2048, the largest double below 2^64, so it has to convert exactly and not
    // clamp to UINT64_MAX.
    EXPECT_EQ(saturating_cast<std::uint64_t>(18446744073709549568.0), 18446744073709549568u);
    EXPECT_EQ(saturating_cast<std::int64_t>(inf), INT64_MAX);
    EXPECT_EQ(saturating_cast<std::int64_t>(-inf), INT64_MIN);
    EXPECT_EQ(saturating_cast<std::uint8_t>(255.9), 255);
    EXPECT_EQ(saturating_cast<std::uint8_t>(256.0), 255);
    EXPECT_EQ(saturating_floor<std::int64_t>(-0.5), -1);
}

TEST(SaturatingF32, ClampsBeyondTheFloatRange) {
    EXPECT_EQ(saturating_f32(1e39), FLT_MAX);
    EXPECT_EQ(saturating_f32(-1e39), -FLT_MAX);
    EXPECT_EQ(saturating_f32(1.5), 1.5f);
    EXPECT_TRUE(std::isinf(saturating_f32(INFINITY)));
    EXPECT_TRUE(std::isnan(saturating_f32(NAN)));
}

} // namespace
} // namespace dsp
