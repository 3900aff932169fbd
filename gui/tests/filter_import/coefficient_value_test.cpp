/*
 * Checks how a coefficient field turns a number into its canonical text, and how typing,
 * committing and resetting move the field between states. An edit changes the text and the valid
 * and modified flags but leaves the stored value alone; a commit then either takes the text as the
 * new value or falls back to the old one. Both paths end in canonical text with the flags cleared,
 * so the exact spelling pinned by the first test is what the later tests expect to see.
 */
#include "gui/filter_import/coefficient_value.h"

#include <cmath>
#include <gtest/gtest.h>

namespace merovane::filter_import {
namespace {

// Positional form runs from 0.00001 up to 1e15 and keeps at least one decimal, so 100 gives
// "100.0"; 1e16 and 0.0000015 fall outside and turn scientific.
TEST(CanonicalText, ShortestDigitsPositionalOrScientific) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},
        {100.0, "100.0"},
        {12.5, "12.5"},
        {0.00001, "0.00001"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.0000015, "1.5e-6"},
        {1e-300, "1e-300"},
        {-0.25, "-0.25"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"}, // not 0.1000000000000000055511151231257827
        {123456.789, "123456.789"},
        {1.5e16, "1.5e+16"},
        {-2.5e-7, "-2.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(canonical_coefficient_text(c.value), c.text);
    }
}

TEST(CoefficientField, EditsKeepTheValueAndFlagTheText) {
    struct Case {
        const char* typed;
        const char* text; // what the field shows after the edit
        bool valid;
        bool modified;
    };
    // Each edit starts from a field showing "1.0".
    const Case cases[] = {
        {"1", "1", true, true},          {"1.0", "1.0", true, false},  {"1E3", "1e3", true, true},
        {"-", "-", true, true},          {"", "", true, true},         {".", ".", true, true},
        {"-.", "-.", true, true},        {"e", "e", false, true},      {"1e", "1e", false, true},
        {"1e400", "1e400", false, true}, // reads as an infinity
        {"1e39", "1e39", false, true},   // no single-precision value
        {"1.2.3", "1.0", true, false},   // rejected keystrokes keep the old text
        {"1e5e", "1.0", true, false},    {"+1", "1.0", true, false},   {"abc", "1.0", true, false},
        {"1-2", "1.0", true, false},     {"1e-5", "1.0", true, false}, {"inf", "1.0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto field = CoefficientValue::of(1.0);
        edit_coefficient(field, c.typed);
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(field.valid, c.valid);
        EXPECT_EQ(field.modified, c.modified);
        // The value must survive even an accepted edit, because a refused commit and a reset both
        // return to it.
        EXPECT_EQ(field.value, 1.0);
    }
}

TEST(CoefficientField, CommitTakesFiniteStorableNumbersOnly) {
    struct Case {
        const char* typed;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"1e3", 1000.0, "1000.0"},    {"-", -0.0, "-0.0"},        {".", 0.0, "0.0"},
        {"0.00001", 1e-5, "0.00001"}, {"1e", 2.0, "2.0"},         {"1e39", 2.0, "2.0"},
        {"1e400", 2.0, "2.0"},        {"0.000001", 1e-6, "1e-6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting from 2.0 keeps a refused commit apart from one that yields zero: "1e" falls
        // back to 2.0, while "." commits as 0.0.
        auto field = CoefficientValue::of(2.0);
        edit_coefficient(field, c.typed);
        commit_coefficient(field);
        EXPECT_EQ(field.value, c.value);
        // Needed beside the equality check, since -0.0 == 0.0 holds and a lost sign from "-" would
        // pass unnoticed.
        EXPECT_EQ(std::signbit(field.value), std::signbit(c.value));
        EXPECT_EQ(field.text, c.text);
        EXPECT_TRUE(field.valid);
        EXPECT_FALSE(field.modified);
    }
    // Canonical texts with a signed exponent commit again unchanged.
    auto field = CoefficientValue::of(1e16);
    // Typing "+1" is rejected, yet the field's own "1e+16" has to be readable by a commit.
    commit_coefficient(field);
    EXPECT_EQ(field.value, 1e16);
    EXPECT_EQ(field.text, "1e+16");
}

TEST(CoefficientField, ResetAndNewSection) {
    auto field = CoefficientValue::of(0.5);
    edit_coefficient(field, "9");
    reset_coefficient(field);
    EXPECT_EQ(field, CoefficientValue::of(0.5));

    // The defaults, one followed by four zeros, must already be canonical, valid and unmodified.
    const CustomSection section;
    const char* texts[] = {"1.0", "0.0", "0.0", "0.0", "0.0"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(section.coefficients[i].text, texts[i]);
        EXPECT_TRUE(section.coefficients[i].valid);
        EXPECT_FALSE(section.coefficients[i].modified);
    }
}

} // namespace
} // namespace merovane::filter_import
