// The designers' calling conventions: units as distinct types, one argument
// order (what, side, rate), one failure style.
#include "dsp/crossover.h"
#include "dsp/eq_design.h"
#include "dsp/eq_filter.h"
#include "dsp/fir_response.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace dsp {
namespace {

// A plain number converts to no unit, and one unit to no other.
static_assert(!std::is_convertible_v<double, Hertz>);
static_assert(!std::is_convertible_v<int, Decibels>);
static_assert(!std::is_convertible_v<double, Quality>);
static_assert(!std::is_convertible_v<int, SlopeIndex>);
static_assert(!std::is_convertible_v<Hertz, Decibels>);
static_assert(!std::is_convertible_v<double, SampleRate>);

// The physical designers take units and the rate, never a bare fs.
static_assert(std::is_invocable_v<decltype(&rbj_shelf_section), Hertz, Decibels, bool, SampleRate>);
static_assert(!std::is_invocable_v<decltype(&rbj_shelf_section), double, double, bool, double>);
static_assert(!std::is_invocable_v<decltype(&peak_section), double, double, double, double>);
static_assert(
    !std::is_invocable_v<decltype(&shelf_sections), Hertz, Decibels, int, bool, SampleRate>);
// The fixed-point forms take the band record, so no integer converts into a
// frequency or gain by accident.
static_assert(std::is_invocable_v<decltype(&rbj_shelf_sections), const eq::ShelfRbj&, SampleRate>);
static_assert(
    !std::is_invocable_v<decltype(&rbj_shelf_sections), std::uint32_t, std::int16_t, bool, double>);
static_assert(!std::is_invocable_v<decltype(&q_shelf_sections), std::uint32_t, std::int16_t,
                                   std::uint16_t, bool, double>);

// Crossovers: the crossover, the side, the rate; failures as a Result.
static_assert(
    std::is_invocable_v<decltype(&design_crossover), const Crossover&, FilterPass, SampleRate>);
static_assert(
    !std::is_invocable_v<decltype(&design_crossover), const Crossover&, SampleRate, FilterPass>);
static_assert(
    std::is_same_v<decltype(design_crossover(Crossover{}, FilterPass::LowPass, SampleRate::Sr96)),
                   base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>>);
static_assert(
    std::is_same_v<decltype(eq_filter_sections(EqFilter{}, SampleRate::Sr96)),
                   decltype(design_crossover(Crossover{}, FilterPass::LowPass, SampleRate::Sr96))>);

// A spectrum's grid cache is not open to its callers.
template <typename T>
concept HasPublicGridCache = requires(T t) {
    t.cached_grid;
};
static_assert(!HasPublicGridCache<FirSpectrum>);

TEST(DesignApi, ShelfOrderIsTheStoredIndex) {
    // Index 0 is the first-order shelf, as a profile's band stores it.
    for (std::uint8_t index = 0; index <= 7; ++index) {
        const auto sections =
            shelf_sections(Hertz(1000.0), Decibels(6.0), SlopeIndex(index), true, SampleRate::Sr96);
        EXPECT_EQ(sections.size(), (index + 2u) / 2u) << int(index);
        EXPECT_EQ(sections,
                  eq_filter_design(eq::Shelf{true, 10000, 60, index, true}, SampleRate::Sr96));
    }
    EXPECT_EQ(
        shelf_sections(Hertz(1000.0), Decibels(6.0), SlopeIndex(0), true, SampleRate::Sr96)[0].b2,
        0.0);
}

TEST(DesignApi, FixedPointAndPhysicalFormsAgree) {
    const eq::ShelfRbj rbj{true, 12345, -65, false};
    EXPECT_EQ(rbj_shelf_sections(rbj, SampleRate::Sr192),
              (std::vector<Section>{
                  rbj_shelf_section(Hertz(1234.5), Decibels(-6.5), false, SampleRate::Sr192)}));
    const eq::ShelfQ q{true, 500, 30, 2500, true};
    EXPECT_EQ(q_shelf_sections(q, SampleRate::Sr96),
              (std::vector<Section>{q_shelf_section(Hertz(50.0), Decibels(3.0), Quality(2.5), true,
                                                    SampleRate::Sr96)}));
    EXPECT_EQ(Hertz::from_tenths(12345).value, 1234.5);
    EXPECT_EQ(Decibels::from_tenths(-65).value, -6.5);
    EXPECT_EQ(Quality::from_thousandths(2500).value, 2.5);
}

TEST(DesignApi, CrossoverStageReportsLikeTheDesigner) {
    const Crossover c{
        CrossoverShape::Butterworth, 3, BesselNormalisation::Magnitude, 20000, 0, true};
    const auto stage = design_crossover_stage(c, FilterPass::HighPass, SampleRate::Sr192, 1);
    ASSERT_TRUE(stage.has_value());
    ASSERT_TRUE(*stage);
    EXPECT_EQ((*stage)->sections_f32,
              *design_crossover(c, FilterPass::HighPass, SampleRate::Sr192));
}

} // namespace
} // namespace dsp
