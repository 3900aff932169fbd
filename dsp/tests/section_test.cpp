/*
 * Covers narrowing double-precision sections to the five-float form that leaves out a0. The
 * conversion is all or nothing: one coefficient without a finite float value makes the whole list
 * fail, and the error names the first such coefficient. SecondOrderSection::make applies the same
 * finiteness rule to values that are floats already.
 */
#include "dsp/section.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace dsp {
namespace {

TEST(NarrowToF32, RefusesWhatHasNoFiniteFloat) {
    struct Case {
        double value;
        bool ok;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, true},
        {-1.5, true},
        {static_cast<double>(FLT_MAX), true},
        {-static_cast<double>(FLT_MAX), true},
        {1e39, false},
        {-1e39, false},
        {inf, false},
        {-inf, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {1e-50, true}, // underflows to zero, which is finite
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrow_to_f32(c.value).has_value(), c.ok) << c.value;
}

TEST(SectionsToF32, KeepsOrderAndDropsA0) {
    const std::vector<Section> in = {{0.5, 0.25, 0.125, 1.0, -0.5, 0.25},
                                     {1.0, 2.0, 3.0, 1.0, 4.0, 5.0}};
    const auto out = sections_to_f32(in);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->size(), 2u);
    // The order is b0, b1, b2, a1, a2. Both inputs have a0 = 1, so leaving it out loses nothing,
    // and their values are exact in binary, which allows comparison without a tolerance.
    EXPECT_EQ((*out)[0].coefficients(), (std::array<float, 5>{0.5f, 0.25f, 0.125f, -0.5f, 0.25f}));
    EXPECT_EQ((*out)[1].coefficients(), (std::array<float, 5>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    // An empty list is a success holding no sections, not an error.
    EXPECT_TRUE(sections_to_f32({})->empty());
}

TEST(SectionsToF32, ReportsTheFirstOutOfRangeCoefficientInsteadOfNarrowing) {
    const std::vector<Section> in = {{1.0, 0.0, 0.0, 1.0, 0.0, 0.0},
                                     {1.0, 0.0, 0.0, 1.0, 1e39, std::nan("")}};
    const auto out = sections_to_f32(in);
    ASSERT_FALSE(out.has_value());
    // The stored section index counts from 0, while the description counts from 1. The NaN in a2
    // comes later and goes unreported; as a NaN never equals itself, it could not be matched this
    // way.
    EXPECT_EQ(out.error(), (InvalidCoefficient{1, Coefficient::A1, 1e39}));
    EXPECT_EQ(describe(out.error()),
              "coefficient a1 of section 2 is not a finite single-precision value (1e+39)");
}

TEST(SecondOrderSection, MakeRefusesNonFiniteValuesAndDefaultsToIdentity) {
    EXPECT_FALSE(SecondOrderSection::make(1.0f, std::numeric_limits<float>::infinity(), 0, 0, 0)
                     .has_value());
    EXPECT_FALSE(SecondOrderSection::make(1.0f, 0, 0, 0, std::nanf("")).has_value());
    const auto ok = SecondOrderSection::make(1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
    ASSERT_TRUE(ok.has_value());
    // Widening puts a0 back as 1.0, in fourth place.
    EXPECT_EQ(ok->widen(), (Section{1.0, 2.0, 3.0, 1.0, 4.0, 5.0}));
    EXPECT_EQ(SecondOrderSection{}.coefficients(), (std::array<float, 5>{1, 0, 0, 0, 0}));
}

} // namespace
} // namespace dsp
