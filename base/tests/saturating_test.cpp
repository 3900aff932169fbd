/*
 * Checks arithmetic and conversions that stop at the limits of the target type instead of
 * wrapping. Tables pair inputs with expected results, mostly on either side of a limit.
 */
#include "base/saturating.h"

#include <gtest/gtest.h>

namespace base {
namespace {

constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();

TEST(Saturating, SumsAndProductsStopAtTheMaximum) {
    struct Case {
        std::uint64_t a, b, sum, product;
    };
    // The last two rows straddle the limit. 2^32 times 2^32 is 2^64, one more than max, so it
    // clamps, while (2^32 - 1) times 2^32 is 2^64 - 2^32 and still fits.
    const Case cases[] = {
        {0, 0, 0, 0},
        {2, 3, 5, 6},
        {max, 0, max, 0},
        {max - 1, 1, max, max - 1},
        {max - 1, 2, max, max},
        {std::uint64_t{1} << 32, std::uint64_t{1} << 32, std::uint64_t{1} << 33, max},
        {(std::uint64_t{1} << 32) - 1, std::uint64_t{1} << 32, (std::uint64_t{1} << 33) - 1,
         max - (std::uint64_t{1} << 32) + 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturating_add(c.b, c.a), c.sum) << c.b << " + " << c.a;
        EXPECT_EQ(saturating_mul(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(saturating_mul(c.b, c.a), c.product) << c.b << " * " << c.a;
    }
}

TEST(Saturating, UnsignedCastOfCountsClampsNaNNegativesAndHugeValues) {
    EXPECT_EQ(saturating_cast<std::uint64_t>(std::nan("")), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(-3.5), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(7.9), 7u);
    // This literal is exactly 2^64, the first double too large for the type. A plain cast of it
    // would be undefined.
    EXPECT_EQ(saturating_cast<std::uint64_t>(18446744073709551616.0), max);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e300), max);
}

TEST(Saturating, RoundGoesToTheNearestAndClampsAtTheRange) {
    struct Case {
        double value;
        int rounded;
    };
    constexpr int int_max = std::numeric_limits<int>::max();
    constexpr int int_min = std::numeric_limits<int>::min();
    // Ties go away from zero: 0.5 becomes 1 and -2.5 becomes -3. 2147483646.6 reaches int_max by
    // ordinary rounding, while 2147483647.6 has to be clamped.
    const Case cases[] = {
        {0.4, 0},
        {0.5, 1},
        {-2.5, -3},
        {-0.4, 0},
        {2147483646.6, int_max},
        {2147483647.6, int_max},
        {-2147483648.4, int_min},
        {-2147483649.0, int_min},
        {1e300, int_max},
        {-1e300, int_min},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturating_round(c.value), c.rounded) << c.value;
    EXPECT_EQ(saturating_round<std::int64_t>(-1e30), std::numeric_limits<std::int64_t>::min());
}

} // namespace
} // namespace base
