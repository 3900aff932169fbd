/*
 * Fixes the exact text to_string gives for parse errors, first for whole ProfileParseError values
 * and then for inner error types printed on their own. A wrapping error prints its name with the
 * inner error in parentheses, an error with named fields prints them in braces, and one without
 * data prints its bare name. parse_filters_test.cpp compares texts of this form, so a change of
 * wording reaches it too.
 */
#include "dsp_protocol/profile/parse_error.h"

#include <gtest/gtest.h>

namespace dsp_protocol {
namespace {

TEST(ParseErrorText, StructuralPrintForms) {
    struct Case {
        ProfileParseError error;
        const char* text;
    };
    // The values nest from the outside in, as the text does: ParseShape{9} sits inside four
    // wrappers and closes with four parentheses. ParseFinitef32 holds no value here, yet it still
    // prints a fixed inner name, ParseFiniteFloatError.
    const Case cases[] = {
        {IncorrectBufferSize{228352, 17}, "IncorrectBufferSize { expected: 228352, found: 17 }"},
        {ParseProfileMeta{ParseSamplingRate{3}}, "ParseProfileMeta(ParseSamplingRate { raw: 3 })"},
        {ParseProfileMeta{ParseDacFilterShape{9}},
         "ParseProfileMeta(ParseDacFilterShape { raw: 9 })"},
        {ParseProfileMeta{InvalidDacFilterShape{}}, "ParseProfileMeta(InvalidDacFilterShape)"},
        {ParseInputChannelHeader{ParseGain{-32768}},
         "ParseInputChannelHeader(ParseGain { raw: -32768 })"},
        {ParseOutputChannelHeader{ParseDelay{65535}},
         "ParseOutputChannelHeader(ParseDelay { raw: 65535 })"},
        {ParseOutputChannelHeader{ParseChannelSource{4}},
         "ParseOutputChannelHeader(ParseChannelSource { raw: 4 })"},
        {ParseOutputChannelHeader{ParseAnalogueOutputMode{7}},
         "ParseOutputChannelHeader(ParseAnalogueOutputMode { raw: 7 })"},
        {ParseOutputChannels{ParseOutputChannel{ParseFirFilter{InvalidBufferLen{}}}},
         "ParseOutputChannels(ParseOutputChannel(ParseFirFilter(InvalidBufferLen)))"},
        {ParseOutputChannels{
             ParseOutputChannel{ParseEqFilters{ParseCrossoverParams{ParseShape{9}}}}},
         "ParseOutputChannels(ParseOutputChannel(ParseEqFilters(ParseCrossoverParams(ParseShape "
         "{ raw: 9 }))))"},
        {ParseOutputChannels{
             ParseOutputChannel{ParseEqFilters{ParseCrossoverParams{ParseLrSlope{5}}}}},
         "ParseOutputChannels(ParseOutputChannel(ParseEqFilters(ParseCrossoverParams(ParseLrSlope "
         "{ raw: 5 }))))"},
        {ParseOutputChannels{ParseOutputChannel{ParseEqFilters{ParseFinitef32{}}}},
         "ParseOutputChannels(ParseOutputChannel(ParseEqFilters(ParseFinitef32("
         "ParseFiniteFloatError))))"},
        {ParseInputChannels{ParseInputChannel{CrossoverPresent{}}},
         "ParseInputChannels(ParseInputChannel(CrossoverPresent))"},
        {ParseInputChannels{FirCoefficientCountLimitExceeded{70000}},
         "ParseInputChannels(FirCoefficientCountLimitExceeded { requested: 70000 })"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_string(c.error), c.text);
}

TEST(ParseErrorText, InnerTypesPrintAlone) {
    // The outer type, such as NameError, adds nothing to the text; the alternative it holds is
    // printed directly. NonAsciiChar shows its number in parentheses without a field name, unlike
    // the errors that print raw.
    EXPECT_EQ(to_string(NameError{NonAsciiChar{200}}), "NonAsciiChar(200)");
    EXPECT_EQ(to_string(FilterTypeError{InvalidFilterType{15}}), "InvalidFilterType { raw: 15 }");
    EXPECT_EQ(to_string(SectionError{ParseFinitef32{}}), "ParseFinitef32(ParseFiniteFloatError)");
    EXPECT_EQ(to_string(EqFilterError{ParseSlope{8}}), "ParseSlope { raw: 8 }");
    EXPECT_EQ(to_string(ChannelHeaderError{ParseGain{301}}), "ParseGain { raw: 301 }");
}

} // namespace
} // namespace dsp_protocol
