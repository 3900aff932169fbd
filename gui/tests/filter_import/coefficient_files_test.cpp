/*
 * Feeds short coefficient texts to two parsers and then groups sections into custom filters. Both
 * parsers yield sections of b0, b1, b2, a1, a2, or an empty result when the text is refused, so
 * each test checks the result before reading it. They differ in sign: the labelled format has a1
 * and a2 negated, the plain list of numbers keeps them. Grouping takes up to four sections per
 * filter and cuts a group at its first pass-through section.
 */
#include "gui/filter_import/coefficient_files.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace merovane::filter_import {
namespace {

// The values are given as text, not numbers, so a test can write "inf", "-0" or "1e39" exactly as
// a file would.
std::string minidsp_group(int n, std::string_view b0, std::string_view b1, std::string_view b2,
                          std::string_view a1, std::string_view a2) {
    std::string out = "biquad" + std::to_string(n) + ",\n";
    out += "b0=" + std::string(b0) + ",\n";
    out += "b1=" + std::string(b1) + ",\n";
    out += "b2=" + std::string(b2) + ",\n";
    out += "a1=" + std::string(a1) + ",\n";
    out += "a2=" + std::string(a2) + ",\n";
    return out;
}

const std::string one_group = minidsp_group(1, "1.0", "-1.9", "0.9", "1.8", "-0.8");

TEST(MiniDsp, ReadsGroupsOfSixAndFlipsTheDenominator) {
    auto sections = parse_minidsp_sections(one_group);
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->size(), 1u);
    // The b values are kept, while a1 turns from 1.8 to -1.8 and a2 from -0.8 to 0.8.
    EXPECT_EQ((*sections)[0], (CoefficientSection{1.0, -1.9, 0.9, -1.8, 0.8}));
    // A zero of either sign flips to +0.
    auto zero = parse_minidsp_sections(minidsp_group(1, "1", "0", "0", "0", "-0"));
    ASSERT_TRUE(zero);
    // Equality cannot tell -0 from +0, so the sign bit is checked.
    EXPECT_FALSE(std::signbit((*zero)[0].a1));
    EXPECT_FALSE(std::signbit((*zero)[0].a2));
}

TEST(MiniDsp, RefusesWhatIsNotFiveFiniteValuesPerGroup) {
    struct Case {
        std::string text;
        bool parses;
    };
    // One bad group refuses the whole text, even after a good one. Spaces around a number are
    // fine, but not after the comma. 1e39 is finite as a double yet above the single-precision
    // maximum of about 3.4e38.
    const Case cases[] = {
        {one_group + "\n", false},                                 // a group with no values
        {"biquad1,\nb0=1, \nb1=0,\nb2=0,\na1=0,\na2=0,\n", false}, // comma then space
        {"biquad1,\nb0 = 1 ,\nb1=0,\nb2=0,\na1=0,\na2=0,\n", true},
        {"biquad1,\nb0 1,\nb1=0,\nb2=0,\na1=0,\na2=0,\n", false}, // no '='
        {minidsp_group(1, "inf", "0", "0", "0", "0"), false},
        {minidsp_group(1, "nan", "0", "0", "0", "0"), false},
        {minidsp_group(1, "1e39", "0", "0", "0", "0"), false},  // no single-precision value
        {"biquad1,\nb0=1,,,\nb1=0,\nb2=0,\nx:y=0\na2=0", true}, // labels ignored, commas stripped
        {"biquad1,\nb0=1,\nb1=0,\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_minidsp_sections(c.text).has_value(), c.parses);
    }
}

TEST(Sigma, ReadsUntrimmedNumbersUpToTheFirstEmptyLine) {
    std::string twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += std::to_string(i) + "\n";
    // Starts at a value the parser would not give, so the 2 below proves it was written: twelve
    // numbers make two sections of five and leave two over.
    std::size_t left = 99;
    auto sections = parse_sigma_sections(twelve, &left);
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->size(), 2u);
    EXPECT_EQ((*sections)[1], (CoefficientSection{6, 7, 8, 9, 10})); // no sign change
    EXPECT_EQ(left, 2u);

    // The empty line ends the reading, so the garbage after it does no harm.
    auto stops = parse_sigma_sections("1\n0\n0\n0\n0\n\ngarbage\n");
    ASSERT_TRUE(stops);
    EXPECT_EQ(stops->size(), 1u);

    EXPECT_FALSE(parse_sigma_sections("1\n 0\n0\n0\n0\n")); // leading space
    EXPECT_FALSE(parse_sigma_sections("1,\n0\n0\n0\n0\n")); // trailing comma
    EXPECT_FALSE(parse_sigma_sections("1\n0\n0\n0\ninf\n"));
    // Too few numbers for one section is refused rather than clearing the
    // channel with an empty success.
    EXPECT_FALSE(parse_sigma_sections("1\n0\n0\n0\n"));
}

TEST(CustomFilters, GroupsOfFourEndAtAPassThroughSection) {
    const CoefficientSection pass{1, 0, 0, 0, 0};
    const CoefficientSection real{0.5, 0.25, 0.125, -0.5, 0.25};
    auto sizes = [](const std::vector<dsp::EqFilter>& filters) {
        std::vector<std::size_t> out;
        // Throws if a filter is of another kind, which fails the test.
        for (const auto& f : filters)
            out.push_back(std::get<dsp::eq::Custom>(f).sections.size());
        return out;
    };
    using S = std::vector<std::size_t>;
    // Ten sections, the last five pass-through: 4, then 1, then nothing.
    std::vector<CoefficientSection> ten(5, real);
    ten.insert(ten.end(), 5, pass);
    // The groups are four real; one real and three pass-through; two pass-through. They give 4, 1
    // and no filter.
    EXPECT_EQ(sizes(sections_to_custom_filters(ten)), (S{4, 1}));
    // A pass-through in second place drops the rest of its group only.
    EXPECT_EQ(sizes(sections_to_custom_filters({real, pass, real, real, real})), (S{1, 1}));
    // A group that opens with a pass-through yields no filter, and the real section behind it is
    // dropped.
    EXPECT_EQ(sizes(sections_to_custom_filters({pass, real})), S{});
    EXPECT_EQ(sizes(sections_to_custom_filters({})), S{});

    auto filters = sections_to_custom_filters({real});
    const auto& custom = std::get<dsp::eq::Custom>(filters.at(0));
    EXPECT_TRUE(custom.enabled);
    EXPECT_EQ(custom.sections[0].b0(), 0.5f);
    // The sign stays as given: any flip belongs to the parser, not to the grouping.
    EXPECT_EQ(custom.sections[0].a1(), -0.5f);
}

} // namespace
} // namespace merovane::filter_import
