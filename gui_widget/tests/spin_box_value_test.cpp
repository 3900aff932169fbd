/*
 * Checks a number kept as a scaled integer beside the text being edited: with one fraction digit,
 * 123 stands for "12.3". Applying a value clamps it and rewrites the text in canonical form, while
 * applying a text leaves the committed number alone until the caller parses the text and applies
 * the result. Parsing and stepping return numbers without storing them, and a separate check
 * decides which texts may be typed. The tests go through construction, parsing, acceptance,
 * stepping and committing, mostly with bounds of -1200 and 300.
 */
#include "gui_widget/spin_box_value.h"

#include <gtest/gtest.h>

namespace spin_box_value_tests {

namespace {

using gui_widget::FractionDigits;
using gui_widget::SpinBoxChange;
using gui_widget::SpinBoxValue;
using gui_widget::SpinBoxValueError;
using gui_widget::StepSize;

// Callers pass only arguments the factory admits, because the result is dereferenced even after
// the expectation fails. A fatal assertion can't be used in a function that returns a value.
SpinBoxValue make(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max,
                  std::int64_t step = 1) {
    auto v = SpinBoxValue::make(n, value, min, max, step);
    EXPECT_TRUE(v.has_value());
    return *v;
}

// Works on a copy, so one base serves many cases. apply() takes the text without asking
// accepts_text(), which is how malformed texts get in below.
SpinBoxValue with_text(SpinBoxValue v, std::string text) {
    v.apply(SpinBoxChange::text(std::move(text)));
    return v;
}

TEST(SpinBoxValue, MakeRefusesReversedAndOversizedBoundsAndClampsTheValue) {
    const auto reversed = SpinBoxValue::make(FractionDigits::One, 0, 10, 5, 1);
    ASSERT_FALSE(reversed.has_value());
    EXPECT_EQ(reversed.error(), SpinBoxValueError::BoundsReversed);
    // 10^(18 - N) in magnitude would let an admitted text overflow.
    EXPECT_FALSE(SpinBoxValue::make(FractionDigits::Three, 0, 0, 1'000'000'000'000'000, 1));
    // With three digits the limit is 10^15, and the bound must stay below it: 10^15 - 1 passes
    // where 10^15 was refused.
    EXPECT_TRUE(SpinBoxValue::make(FractionDigits::Three, 0, 0, 999'999'999'999'999, 1));
    // The lower bound is held to the same limit by magnitude, here 10^17 for one digit.
    EXPECT_FALSE(SpinBoxValue::make(FractionDigits::One, 0, -100'000'000'000'000'000, 0, 1));

    const SpinBoxValue v = make(FractionDigits::One, 999, -1200, 300);
    EXPECT_EQ(v.value(), 300);
    EXPECT_EQ(v.text().to_string(), "30.0");
}

TEST(SpinBoxValue, ParseTextFollowsTheTextAndClamps) {
    // The wanted number is in scaled units, so "12" expects 120.
    struct Case {
        const char* text;
        std::int64_t want;
    };
    // N = 1, min -1200, max 300.
    const Case cases[] = {
        {"", 0},     {"-", 0},      {".", 0},        {"-.", 0},     {"-0", 0},         {"-.0", 0},
        {"12", 120}, {"12.3", 123}, {".5", 5},       {"5.", 50},    {"-.5", -5},       {"-0.5", -5},
        {"007", 70}, {"999", 300},  {"-130", -1200}, {"99.9", 300}, {"-999.9", -1200},
    };
    const SpinBoxValue base = make(FractionDigits::One, 42, -1200, 300);
    for (const auto& c : cases) {
        const SpinBoxValue v = with_text(base, c.text);
        EXPECT_EQ(v.parse_text(), c.want) << '"' << c.text << '"';
        EXPECT_EQ(v.text().to_string(), c.text) << "parsing changes nothing";
        // Clamping affects the returned number alone; the committed 42 survives even for "999",
        // which reads as 9990 and comes back as 300.
        EXPECT_EQ(v.value(), 42);
    }
    // Other precisions.
    EXPECT_EQ(with_text(make(FractionDigits::Three, 0, 0, 99999), "1.2").parse_text(), 1200);
    // Missing fraction digits count as zeros, so "12" is 12 x 1000.
    EXPECT_EQ(with_text(make(FractionDigits::Three, 0, 0, 99999), "12").parse_text(), 12000);
    EXPECT_EQ(with_text(make(FractionDigits::Two, 0, 0, 99999), "0.05").parse_text(), 5);
    // The empty text is 0 clamped: with min 100 it is 100.
    EXPECT_EQ(with_text(make(FractionDigits::One, 200, 100, 300), "").parse_text(), 100);
}

TEST(SpinBoxValue, ParseTextNeverLeavesAConversionErrorUndefined) {
    const SpinBoxValue base = make(FractionDigits::One, 42, -1200, 300);
    // Too large for 64 bits: the bound on the text's side.
    EXPECT_EQ(with_text(base, "99999999999999999999").parse_text(), 300);
    // The sign picks the bound, so a negative text too long to convert gives the minimum, not the
    // maximum.
    EXPECT_EQ(with_text(base, "-99999999999999999999.5").parse_text(), -1200);
    // Not a number at all (only application code can set these): the
    // committed value stays.
    for (const char* text : {"abc", "1-2", "1.2.3", "1.25", "+", "٣"})
        EXPECT_EQ(with_text(base, text).parse_text(), 42) << text;
}

TEST(SpinBoxValue, EveryCanonicalTextInRangeParsesBack) {
    for (const auto n : {FractionDigits::One, FractionDigits::Two, FractionDigits::Three}) {
        // The range crosses zero and covers magnitudes below one, where the sign and the leading
        // fraction zeros are easiest to lose: at three digits, -5 must survive as "-0.005".
        SpinBoxValue v = make(n, 0, -1500, 1500);
        for (std::int64_t x = -1500; x <= 1500; ++x) {
            v.apply(SpinBoxChange::value(x));
            ASSERT_EQ(v.parse_text(), x);
            // The same text typed by the user reads as the same number.
            ASSERT_EQ(with_text(v, v.text().to_string()).parse_text(), x);
        }
    }
}

TEST(SpinBoxValue, ReadsTheLatestChangeWhicheverKindItWas) {
    const SpinBoxValue base = make(FractionDigits::One, 42, -1200, 300);
    SpinBoxValue v = with_text(base, "12.3");
    EXPECT_EQ(v.parse_text(), 123) << "an edit after the value";
    v.apply(SpinBoxChange::value(-7));
    EXPECT_EQ(v.parse_text(), -7) << "a value after an edit";
    v.apply(SpinBoxChange::text("-0.7"));
    EXPECT_EQ(v.parse_text(), -7);
    // Typing "-0.7" over a committed -7 gives just what construction gives, since that is the
    // canonical text of -7.
    EXPECT_EQ(v, make(FractionDigits::One, -7, -1200, 300))
        << "the same text and value are equal however they came";
    v.apply(SpinBoxChange::text("1"));
    EXPECT_EQ(v.parse_text(), 10);
    // The committed number is still -7 on both sides; the text "1" alone makes them unequal.
    EXPECT_NE(v, make(FractionDigits::One, -7, -1200, 300));
}

TEST(SpinBoxValue, AcceptsTextByStructureAndIntegerBudget) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // N = 1, min -1200, max 300: two integer digits, three after a "-".
    const SpinBoxValue v = make(FractionDigits::One, 0, -1200, 300);
    // The budget counts digits and doesn't compare sizes: "99.9" passes although the maximum is
    // 30.0, and parsing clamps it later. "100" fails for its third integer digit, "-1000" for its
    // fourth.
    const Case cases[] = {
        {"99.9", true}, {"-999.9", true}, {"-", true},      {"", true},      {".", true},
        {"-.5", true},  {"100", false},   {"-1000", false}, {"1.25", false}, {"1.2.3", false},
        {"1-2", false}, {"--1", false},   {"5-", false},    {"99", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.accepts_text(c.text), c.accepted) << '"' << c.text << '"';

    EXPECT_FALSE(make(FractionDigits::One, 0, 0, 300).accepts_text("-1")) << "min >= 0: no minus";
    EXPECT_FALSE(make(FractionDigits::One, 0, 0, 300).accepts_text("-"));
    // 400000 reads as 40000.0, which allows five integer digits, so six are refused.
    const SpinBoxValue wide = make(FractionDigits::One, 0, 0, 400000);
    EXPECT_TRUE(wide.accepts_text("99999.9"));
    EXPECT_FALSE(wide.accepts_text("999999"));
    // 65535 at two digits is 655.35, so three integer digits fit and "1000" does not.
    const SpinBoxValue ripple = make(FractionDigits::Two, 0, 0, 65535);
    EXPECT_TRUE(ripple.accepts_text("655.35"));
    EXPECT_FALSE(ripple.accepts_text("1000"));
    // max 0 with N = 1: no integer digit at all, but a fraction.
    const SpinBoxValue zero = make(FractionDigits::One, 0, -10, 0);
    EXPECT_FALSE(zero.accepts_text("0"));
    EXPECT_TRUE(zero.accepts_text(".5"));
    // An accepted text can still lie out of range: ".5" reads as 5 and is clamped to the maximum,
    // 0.
    EXPECT_EQ(with_text(zero, ".5").parse_text(), 0);
    // N = 3, max 5 (0.005): d = 1 < N allows no integer digit.
    const SpinBoxValue q = make(FractionDigits::Three, 0, 0, 5);
    EXPECT_TRUE(q.accepts_text(".005"));
    EXPECT_FALSE(q.accepts_text("0.005"));
}

TEST(SpinBoxValue, StepsStartFromTheCommittedValueAndSaturate) {
    SpinBoxValue v = make(FractionDigits::One, 100, -1200, 300, 10);
    v.apply(SpinBoxChange::text("250")); // an uncommitted edit is ignored
    // Each call returns a result without committing it, so all the lines up to the next make()
    // start from 100. Unit moves by 1 whatever the step is.
    EXPECT_EQ(v.step_up(StepSize::Unit), 101);
    EXPECT_EQ(v.step_up(StepSize::Step), 110);
    EXPECT_EQ(v.step_up(StepSize::TenSteps), 200);
    // 100 + 100 x 10 = 1100, clamped to 300; the same distance down gives -900, which is in range.
    EXPECT_EQ(v.step_up(StepSize::HundredSteps), 300);
    EXPECT_EQ(v.step_down(StepSize::HundredSteps), -900);
    EXPECT_EQ(v.step_down(StepSize::Unit), 99);
    EXPECT_EQ(make(FractionDigits::One, 300, -1200, 300, 10).step_up(StepSize::Step), 300);
    EXPECT_EQ(make(FractionDigits::Two, 5, 0, 100, 10).step_up(StepSize::Unit), 6);

    // 100 x step overflows 64 bits; the step saturates and is clamped.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 10;
    const SpinBoxValue big = make(FractionDigits::One, 0, -5000, 5000, huge);
    EXPECT_EQ(big.step_up(StepSize::HundredSteps), 5000);
    EXPECT_EQ(big.step_down(StepSize::HundredSteps), -5000);
    // A negative step turns the directions round: stepping up ends at the minimum and stepping
    // down at the maximum, and overflow must saturate on the matching side.
    const SpinBoxValue neg =
        make(FractionDigits::One, 0, -5000, 5000, std::numeric_limits<std::int64_t>::min() / 10);
    EXPECT_EQ(neg.step_up(StepSize::HundredSteps), -5000);
    EXPECT_EQ(neg.step_down(StepSize::HundredSteps), 5000);
}

TEST(SpinBoxValue, ApplyCommitsCanonicallyOrReplacesOnlyTheText) {
    SpinBoxValue v = make(FractionDigits::One, 0, -1200, 300);
    v.apply(SpinBoxChange::value(999));
    EXPECT_EQ(v.value(), 300);
    EXPECT_EQ(v.text().to_string(), "30.0");
    v.apply(SpinBoxChange::text("7"));
    EXPECT_EQ(v.value(), 300);
    EXPECT_EQ(v.text().to_string(), "7");
    // The commit sequence: the edit "7" parses to 70, and applying that rewrites the text as
    // "7.0".
    v.apply(SpinBoxChange::value(v.parse_text()));
    EXPECT_EQ(v.text().to_string(), "7.0");
    v.apply(SpinBoxChange::value(-0));
    EXPECT_EQ(v.text().to_string(), "0.0") << "zero carries no sign";
    v.apply(SpinBoxChange::text("-0"));
    v.apply(SpinBoxChange::value(v.parse_text()));
    EXPECT_EQ(v.text().to_string(), "0.0");
    // Construction writes the canonical text too, with the zeros that three digits need.
    SpinBoxValue q = make(FractionDigits::Three, -1, -5, 5);
    EXPECT_EQ(q.text().to_string(), "-0.001");
}

} // namespace

} // namespace spin_box_value_tests
