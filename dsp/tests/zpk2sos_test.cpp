/*
 * Exercises the steps that turn zeros, poles and a gain into second-order sections: sorting roots
 * into reals and conjugate pairs, taking the nearest root from a set, and expanding roots into
 * coefficients. Broken preconditions end the process, so they are tested as deaths.
 */
#include "dsp/zpk2sos.h"

#include <gtest/gtest.h>

namespace dsp {
namespace {

TEST(SplitConjugatePairs, SortsRealsAndKeepsOneRepresentativePerPair) {
    const auto reals = split_conjugate_pairs({3.0, -1.0, 2.0});
    EXPECT_TRUE(reals.pairs.empty());
    EXPECT_EQ(reals.reals, (std::vector<double>{-1.0, 2.0, 3.0}));

    // The representative is the root with the positive imaginary part, and pairs are ordered by
    // real part, so 0.1 precedes 0.5 whatever the input order.
    const auto pairs =
        split_conjugate_pairs({{0.5, -0.25}, {-0.2, 0.0}, {0.5, 0.25}, {0.1, 0.9}, {0.1, -0.9}});
    ASSERT_EQ(pairs.pairs.size(), 2u);
    EXPECT_EQ(pairs.pairs[0], Complex(0.1, 0.9));
    EXPECT_EQ(pairs.pairs[1], Complex(0.5, 0.25));
    EXPECT_EQ(pairs.reals, (std::vector<double>{-0.2}));
    EXPECT_TRUE(split_conjugate_pairs({}).pairs.empty());
}

TEST(SplitConjugatePairs, RefusesUnmatchedAndNonFiniteRoots) {
    EXPECT_DEATH((void)split_conjugate_pairs({{0.5, 0.25}}),
                 "Array contains complex value with no matching conjugate.");
    EXPECT_DEATH((void)split_conjugate_pairs({{0.5, 0.25}, {0.5, -0.26}}),
                 "Array contains complex value with no matching conjugate.");
    EXPECT_DEATH((void)split_conjugate_pairs({{std::nan(""), 0.0}}),
                 "Cannot sort because element is not normal.");
}

TEST(NearestRoot, TakesTheNearestOfTheKindAndTheFirstOnATie) {
    RootSet set({{1.0, 1.0}, {0.0, 0.0}, {2.0, 0.0}, {1.0, -1.0}});
    // (1, 1) and (1, -1) are equally far from 1: the lower position wins.
    EXPECT_EQ(nearest_root(set, 1.0, RootKind::Complex), Complex(1.0, 1.0));
    // 0 and 2 are equally far from 1 among the reals.
    EXPECT_EQ(nearest_root(set, 1.0, RootKind::Real), Complex(0.0, 0.0));
    EXPECT_EQ(nearest_root(set, {1.0, -0.9}, RootKind::Any), Complex(1.0, -1.0));
    // Each call removes the root it returns, so after three calls only 2 is left.
    EXPECT_EQ(set.size(), 1u);
    // No complex root remains, so this request must die although the set is not empty. The death
    // runs in a child process and leaves the set here untouched for the next call.
    EXPECT_DEATH((void)nearest_root(set, 0.0, RootKind::Complex), "");
    (void)nearest_root(set, 0.0, RootKind::Any);
    EXPECT_DEATH((void)nearest_root(set, 0.0, RootKind::Any), "roots list should not be empty.");
}

TEST(PolyFromRoots, ExpandsTheProduct) {
    const auto c = poly_from_roots({2.0, 3.0});
    EXPECT_EQ(c, (std::vector<Complex>{1.0, -5.0, 6.0}));
    // Coefficients run from the highest power down. A single zero is padded in front to 0, 1,
    // -0.5, and the poles give x^2 - 0.0625.
    const auto s = section_from_roots({0.5}, {0.25, -0.25});
    EXPECT_EQ(s, (std::vector<Complex>{0.0, 1.0, -0.5, 1.0, 0.0, -0.0625}));
    EXPECT_DEATH((void)poly_from_roots({}), "You must supply at least one root.");
}

TEST(ZpkToSections, NoRootsGiveTheGainAlone) {
    EXPECT_EQ(zpk_to_sections(Zpk{{}, {}, 0.5}),
              (std::vector<Section>{{0.5, 0.0, 0.0, 1.0, 0.0, 0.0}}));
}

} // namespace
} // namespace dsp
