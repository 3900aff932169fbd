/*
 * Feeds small in-memory filter files through parse_filter_file and compares the filters,
 * crossovers, exceptions and errors that come out. The text is first matched to a format by how it
 * begins, then read by that format's rules, and a bad value in a supported filter fails the whole
 * file while an unsupported type is only noted as an exception. The helpers build the headers so
 * that each case shows just the lines it is about. Numbers are stored as scaled integers, so the
 * expected values differ from the text by a factor of 10 or 1000.
 */
#include "gui/filter_import/filter_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

namespace merovane::filter_import {
namespace {

using dsp::CrossoverShape;
namespace eq = dsp::eq;

// A REW filter settings export: seven header lines, the equaliser, one more
// line, then the filter lines.
std::string rew(std::initializer_list<std::string_view> filters,
                std::string_view equaliser = "Equaliser: Extended") {
    std::string text = "Filter Settings file\n\nRoom EQ V5.20\nDated: today\n\nNotes:\n\n";
    text += std::string(equaliser) + "\nAverage 1\n";
    for (auto f : filters)
        text += std::string(f) + "\n";
    return text;
}

// Three header lines come first, then the rows. The text already ends in a line feed, so the one
// added at the end makes an empty line, which must stop the reading before the last line.
std::string formatted(std::initializer_list<std::string_view> filters) {
    std::string text = "Notes:x\nExtended\nNumber,Enabled,Control,Type\n";
    for (auto f : filters)
        text += std::string(f) + "\n";
    return text + "\nignored after the empty line\n";
}

// A failed outcome records a test failure and yields an empty result, so the caller's own checks
// still run instead of reading a value that is not there.
ImportedFilters ok(const ImportOutcome& outcome) {
    EXPECT_TRUE(outcome.has_value());
    return outcome ? outcome.value() : ImportedFilters{};
}

TEST(RewFile, ReadsEveryKnownType) {
    auto got = ok(parse_filter_file(
        rew({"Filter  1: ON  PK       Fc   100.0 Hz  Gain  -3.0 dB  Q  1.41",
             "Filter  2: ON  LS       Fc   200 Hz  Gain  2.0 dB",
             "Filter  3: ON  HS Q     Fc   300 Hz  Gain  1.5 dB  Q  0.7",
             "Filter  4: ON  Notch    Fc   100 Hz", "Filter  5: ON  Notch Q  Fc   400 Hz  Q  8",
             "Filter  6: ON  All pass  Fc   500 Hz  Q  0.5",
             "Filter  7: ON  L-T  F0 40 Hz Q0 0.7 Fp 20 Qp 0.5",
             "Filter  8: ON  Low shelf  Fc 80 Hz Gain 4 dB Slope 24dB/Oct",
             "Filter  9: ON  High pass  Fc 30 Hz Type BU Slope 24dB/Oct"}),
        false));
    // Frequencies are held in tenths of a hertz, gains in tenths of a decibel and Q in
    // thousandths: 100.0 Hz, -3.0 dB and Q 1.41 become 1000, -30 and 1410. A notch without a Q
    // gets 30000, that is Q 30. The Linkwitz transform stores both frequencies before both Q
    // values, unlike the order in the file. The ninth line is a crossover and so is missing from
    // this list.
    const std::vector<dsp::EqFilter> expected{
        eq::Peak{true, 1000, -30, 1410},
        eq::ShelfRbj{true, 2000, 20, true},
        eq::ShelfQ{true, 3000, 15, 700, false},
        eq::Notch{true, 1000, 30000},
        eq::Notch{true, 4000, 8000},
        eq::AllPassQ{true, 5000, 500},
        eq::LinkwitzTransform{true, 400, 200, 700, 500},
        eq::Shelf{true, 800, 40, 3, true},
    };
    EXPECT_EQ(got.eq_filters, expected);
    ASSERT_TRUE(got.high_pass);
    EXPECT_EQ(got.high_pass->shape, CrossoverShape::Butterworth);
    // Butterworth slopes count in steps of 6 dB from zero: 24 / 6 - 1 = 3.
    EXPECT_EQ(got.high_pass->slope, 3);
    EXPECT_EQ(got.high_pass->frequency, 300u);
    EXPECT_EQ(got.high_pass->normalisation, dsp::BesselNormalisation::Magnitude);
    EXPECT_FALSE(got.low_pass);
    EXPECT_TRUE(got.exceptions.empty());
}

// An unexpected equaliser line is carried in the error, while other structural faults leave it
// empty. The equaliser is compared exactly, so one trailing space is enough to refuse the file.
TEST(RewFile, HeaderFaults) {
    struct Case {
        std::string text;
        FilterImportError error;
    };
    const Case cases[] = {
        {"Filter\n2\n3\n4\n5\n6\n7\n", import_error::Rew{}},
        {rew({}, "Equaliser: Generic"), import_error::Rew{"Equaliser: Generic"}},
        {rew({}, "Equaliser: Extended "), import_error::Rew{"Equaliser: Extended "}},
        {rew({"Filter  1 ON  PK  Fc 1 Hz"}), import_error::Rew{}}, // no ':'
        {rew({"Filter  1: ON  PK Fc"}), import_error::Rew{}},      // no double space
        {rew({"Filter  1: ON"}), import_error::Rew{}},             // state field too short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = parse_filter_file(c.text, false);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
    }
    // Line 10 that is not a filter line ends the list before it starts.
    EXPECT_TRUE(
        ok(parse_filter_file(rew({"Something", "Filter 1: ON  PK  x"}), false)).eq_filters.empty());
}

TEST(RewFile, SwitchedOffAndNoneLines) {
    const auto text = rew({"Filter  1: OFF None", "Filter  2: ON  None",
                           "Filter  3: OFF PK       Fc   100 Hz  Gain  1 dB  Q  1",
                           "Filter  4: XX  PK       Fc   100 Hz  Gain  1 dB  Q  1"});
    auto kept = ok(parse_filter_file(text, false));
    // Both None lines vanish whatever their state, which leaves the OFF filter and the XX filter,
    // each stored as switched off.
    ASSERT_EQ(kept.eq_filters.size(), 2u);
    EXPECT_FALSE(dsp::eq_filter_enabled(kept.eq_filters[0]));
    // A state that is neither ON nor OFF is a switched-off filter, even when
    // switched-off filters are skipped.
    auto skipped = ok(parse_filter_file(text, true));
    ASSERT_EQ(skipped.eq_filters.size(), 1u);
    EXPECT_FALSE(dsp::eq_filter_enabled(skipped.eq_filters[0]));
}

TEST(RewFile, CrossoverMarkersStandFirstAndOnce) {
    auto got =
        ok(parse_filter_file(rew({
                                 "Filter  1: ON  LP  Fc 1 Hz",
                                 "Filter  2: ON  High pass  Fc 30 Hz Type L-R Slope 24dB/Oct",
                                 "Filter  3: ON  High pass  Fc 40 Hz Type BE Slope 12",
                                 "Filter  4: ON  Low pass  Fc 4000 Hz Type BU Slope 12",
                                 "Filter  5: ON  High pass  Fc 50 Hz Type BU Slope 6",
                                 "Filter  6: ON  Low pass  Fc 5000 Hz Type BU Slope 12",
                                 "Filter  7: ON  LP  Fc 1 Hz",
                             }),
                             false));
    const std::vector<ImportException> expected{
        exception::ExtraLowPass{}, exception::ExtraHighPass{}, exception::UnsupportedType{"LP"},
        exception::UnsupportedType{"LP"}};
    EXPECT_EQ(got.exceptions, expected);
    ASSERT_TRUE(got.high_pass);
    // Mapped by name: an imported Linkwitz-Riley stays one.
    EXPECT_EQ(got.high_pass->shape, CrossoverShape::LinkwitzRiley);
    // The first crossover of each kind wins. Linkwitz-Riley slopes count in steps of 12 dB, so 24
    // / 12 - 1 = 1, where the same 24 dB as Butterworth would be 3.
    EXPECT_EQ(got.high_pass->slope, 1);
    EXPECT_EQ(got.low_pass->frequency, 40000u);
    // A dropped crossover still has to be valid.
    EXPECT_FALSE(parse_filter_file(rew({"Filter  1: ON  High pass  Fc 30 Hz Type BU Slope 12",
                                        "Filter  2: ON  High pass  Fc 30 Hz Type CH Slope 12"}),
                                   false)
                     .has_value());
}

TEST(RewValues, TruncationRoundingAndRanges) {
    EXPECT_EQ(parse_frequency("9.99"), std::nullopt);
    EXPECT_EQ(parse_frequency("10"), 100u);
    EXPECT_EQ(parse_frequency("40000.05"), 400000u);
    EXPECT_EQ(parse_frequency("40000.1"), std::nullopt);
    EXPECT_EQ(parse_frequency("-0"), std::nullopt);
    EXPECT_EQ(parse_frequency("1e300"), std::nullopt); // saturates, then out of range
    EXPECT_EQ(parse_frequency("inf"), std::nullopt);
    EXPECT_EQ(parse_gain("30.09"), 300);
    EXPECT_EQ(parse_gain("30.1"), std::nullopt);
    // Cutting goes toward zero on the negative side too: -1200.9 becomes -1200 and stays in range,
    // where rounding down would push it out.
    EXPECT_EQ(parse_gain("-120.09"), -1200);
    EXPECT_EQ(parse_gain("-1e300"), std::nullopt);
    EXPECT_EQ(parse_gain("nan"), std::nullopt);
    EXPECT_EQ(parse_q("0.0995"), 100);
    EXPECT_EQ(parse_q("50.0006"), std::nullopt);
    EXPECT_EQ(parse_q("0.7075"), 708); // half away from zero
    EXPECT_EQ(parse_q("-0.5"), std::nullopt);
    // The suffix is removed as often as it repeats. The flag selects 12 dB steps, which is why 6
    // is valid without it and refused with it, and 48 gives 48 / 12 - 1 = 3.
    EXPECT_EQ(parse_slope("24dB/OctdB/Oct", false), 3);
    EXPECT_EQ(parse_slope("6", false), 0);
    EXPECT_EQ(parse_slope("6", true), std::nullopt);
    EXPECT_EQ(parse_slope("48", true), 3);
    EXPECT_EQ(parse_slope("24 dB/Oct", false), std::nullopt);
}

TEST(RewFile, KnownTypesNeedTheirTokenCounts) {
    // Only seven tokens follow the type here, since the Q has no number after it; a PK needs
    // eight.
    EXPECT_FALSE(
        parse_filter_file(rew({"Filter 1: ON  PK  Fc 100 Hz Gain 1 dB Q"}), false).has_value());
    // A gain beyond the range fails the file; the filter is neither clamped nor skipped.
    EXPECT_FALSE(
        parse_filter_file(rew({"Filter 1: ON  PK  Fc 100 Hz Gain 99 dB Q 1"}), false).has_value());
    // Unread tokens are not examined.
    EXPECT_TRUE(parse_filter_file(rew({"Filter 1: ON  PK  a 100 b c 1 d e 1"}), false).has_value());
}

TEST(FormattedRewFile, SeparatorsCountsAndSwitches) {
    // Fields may be parted by commas or spaces, and type names use underscores where the plain
    // export has spaces. The None row adds nothing, the crossover row goes to high_pass, and the
    // unknown type becomes an exception without failing the file.
    auto got = ok(parse_filter_file(formatted({
                                        "1,True,Auto,PK,100,-3,1.41,0",
                                        "2 True Auto Notch 200",
                                        "3,False,Auto,HS_Q,300,1,0.7",
                                        "4,True,Auto,None",
                                        "5,True,Auto,High_pass,30,L-R,12",
                                        "6,True,Auto,Weird,1",
                                    }),
                                    false));
    const std::vector<dsp::EqFilter> expected{eq::Peak{true, 1000, -30, 1410},
                                              eq::Notch{true, 2000, 30000},
                                              eq::ShelfQ{false, 3000, 10, 700, false}};
    EXPECT_EQ(got.eq_filters, expected);
    EXPECT_EQ(got.high_pass->shape, CrossoverShape::LinkwitzRiley);
    EXPECT_EQ(got.exceptions, std::vector<ImportException>{exception::UnsupportedType{"Weird"}});

    auto skipping = ok(parse_filter_file(formatted({"1,False,Auto,PK,100,-3,1.41,0"}), true));
    EXPECT_TRUE(skipping.eq_filters.empty());

    // Besides short rows, these cover a model line other than Extended and a file that ends before
    // its third header line.
    const std::string failing[] = {
        formatted({"1,True,Auto,PK,100,-3,1.41"}), // PK needs 8 fields
        formatted({"1,True,PK"}),
        "Notes\nBasic\n3\n4\n",
        "Notes\nExtended\n",
    };
    for (const auto& text : failing) {
        SCOPED_TRACE(text);
        auto result = parse_filter_file(text, false);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), FilterImportError(import_error::FormattedRew{}));
    }
}

TEST(FilterFile, DetectsTheFormatByItsFirstBytes) {
    struct Case {
        std::string text;
        std::optional<FilterImportError> error; // none: parses
    };
    // A SigmaStudio file is recognised when its first two bytes read as a number: "12", "-1", ".5"
    // and "1." do, but "1\n" does not, so the same five values are then of unknown format. Once a
    // format is chosen, later faults carry that format's error, as with "12\nx\n".
    const Case cases[] = {
        {"", import_error::UnknownFormat{}},
        {"1", import_error::UnknownFormat{}},
        {"hello", import_error::UnknownFormat{}},
        {"\xC3\xA9x", import_error::UnknownFormat{}},
        {"1\xC3\xA9", import_error::UnknownFormat{}}, // third byte continues a character
        {"biquad1,\nb0=1\n", import_error::MiniDsp{}},
        {"12\n0\n0\n0\n0\n", std::nullopt},
        {"-1\n0\n0\n0\n0\n", std::nullopt},
        {".5\n0\n0\n0\n0\n", std::nullopt},
        {"1.\n0\n0\n0\n0\n", std::nullopt},
        {"1\n0\n0\n0\n0\n", import_error::UnknownFormat{}}, // "1\n" is no number
        {"10\n0\n0\n", import_error::SigmaStudio{}},
        {"12\nx\n", import_error::SigmaStudio{}},
        {"Filte", import_error::UnknownFormat{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = parse_filter_file(c.text, false);
        if (c.error) {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), *c.error);
        } else {
            EXPECT_TRUE(got.has_value());
        }
    }
    // Five numbers make one section. The sixth starts a section that is never completed, so it is
    // counted as left over and does not fail the file.
    auto sigma = ok(parse_filter_file("10\n0\n0\n0\n0\n7\n", false));
    EXPECT_EQ(sigma.eq_filters.size(), 1u);
    EXPECT_EQ(sigma.left_over_numbers, 1u);
}

// The state takes three columns, hence the padded "ON " beside "OFF". Numbering restarts at 1 on
// each call, so joined blocks repeat filter numbers, which the parser accepts.
std::string peak_lines(std::size_t count, std::string_view state = "ON ") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += fmt::format("Filter {}: {} PK       Fc   100 Hz  Gain  1 dB  Q  1\n", i + 1, state);
    return text;
}

FilterImportError too_many(std::size_t found) {
    return import_error::TooManyFilters{found, max_imported_filters};
}

// The error carries the full number of filters found, so the parser has to keep counting past the
// limit: 700 too many must be reported as most + 700, not most + 1.
TEST(FilterFile, MoreFiltersThanAnyChannelHoldsAreRefusedWithTheirCount) {
    const std::size_t most = max_imported_filters;
    const std::string header = rew({});
    std::string sigma;
    // Each filter holds up to four sections of five numbers, so 20 numbers fill one filter and
    // this text needs most + 1 of them.
    for (std::size_t i = 0; i < (most + 1) * 4 * 5; ++i)
        sigma += "0.5\n";
    std::string minidsp;
    // Four biquads go into one filter here as well, so the count is in filters and not in biquads.
    for (std::size_t i = 0; i < (most + 1) * 4; ++i)
        minidsp += "biquad1,\nb0=1,\nb1=0.5,\nb2=0,\na1=0,\na2=0,\n";
    // No empty line follows the rows, so the end of the text has to close the list too.
    std::string formatted_over = "Notes:x\nExtended\nNumber,Enabled,Control,Type\n";
    for (std::size_t i = 0; i < most + 5; ++i)
        formatted_over += fmt::format("{},True,Auto,PK,100,-3,1.41,0\n", i + 1);
    struct Case {
        std::string name;
        std::string text;
        bool skip_disabled;
        std::optional<FilterImportError> error; // none: the most a channel holds
    };
    // The Sigma text that just fits is cut from the longer one: each "0.5\n" is 4 bytes, so most *
    // 4 * 5 numbers take four times as many bytes.
    const std::vector<Case> cases{
        {"REW, full", header + peak_lines(most), false, std::nullopt},
        {"REW, one over", header + peak_lines(most + 1), false, too_many(most + 1)},
        {"REW, far over", header + peak_lines(most + 700), false, too_many(most + 700)},
        // Skipped lines are no filters: the count is of what would be imported.
        {"REW, over with skipped", header + peak_lines(most + 2) + peak_lines(40, "OFF"), true,
         too_many(most + 2)},
        {"REW, over with switched off", header + peak_lines(most + 2) + peak_lines(40, "OFF"),
         false, too_many(most + 42)},
        {"formatted REW, over", formatted_over, false, too_many(most + 5)},
        {"Sigma, full", sigma.substr(0, most * 4 * 5 * 4), false, std::nullopt},
        {"Sigma, over", sigma, false, too_many(most + 1)},
        {"miniDSP, over", minidsp, false, too_many(most + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = parse_filter_file(c.text, c.skip_disabled);
        if (c.error) {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), *c.error);
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got.value().eq_filters.size(), most);
        }
    }
}

// The equaliser line comes from the file and ends up in a message, so its length has to be
// bounded: 80 characters are kept and an ellipsis marks the cut.
TEST(RewFile, AnEnormousEqualiserLineIsEchoedShortened) {
    const std::string line = "Equaliser: " + std::string(1 << 20, 'x');
    auto got = parse_filter_file(rew({}, line), false);
    ASSERT_FALSE(got.has_value());
    const auto* error = std::get_if<import_error::Rew>(&got.error());
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->equaliser_line);
    EXPECT_EQ(*error->equaliser_line, line.substr(0, 80) + "\u2026");
    // Shortened by characters, never inside one.
    const std::string accented = std::string(11, 'E') + std::string(68, 'x') + "\u00e9\u00e9";
    // The 79 ASCII characters make the first accented letter the 80th character, and it takes two
    // bytes in UTF-8. A cut after 80 bytes would split it; counting characters keeps it whole and
    // drops the second one with the tail.
    got = parse_filter_file(rew({}, accented + "tail"), false);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(std::get<import_error::Rew>(got.error()).equaliser_line,
              std::string(11, 'E') + std::string(68, 'x') + "\u00e9\u2026");
}

} // namespace
} // namespace merovane::filter_import
