// The profile editor's records: construction from real profile images (the
// faulty ones included), conversion back to profile records with the limit
// check, and the saved baseline.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/editor/saved_baseline.h"
#include "profile/sample_profile.h"
#include "test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::screen::editor {
namespace {

namespace fe = filter_editor;
using dsp_protocol::DeviceProfile;
using dsp_protocol::FormatVersion;
using dsp_protocol::FwVersion;
using dsp_protocol::LimitResource;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using gui_widget::SpinBoxChange;
using normal_mode::profile_has_unapplied_changes;

using testing::slot1;
// The highest firmware in the limits table further down, used where a test is not about firmware
// differences.
const FwVersion newest{1, 9};

// A failed parse is recorded and an empty profile returned, so the test goes on to its comparisons
// without reading a value that is not there.
DeviceProfile parsed(const dsp_protocol::test::Sample& sample) {
    auto p = dsp_protocol::parse_profile(sample.image, Model::Kestavo8);
    EXPECT_TRUE(p.has_value());
    return p ? p.value() : DeviceProfile{};
}

// The names as a text field holds them: bytes after the first zero go.
DeviceProfile name_as_text(DeviceProfile p) {
    // Reading the name as text and building it again pads the rest with zeros. Without this,
    // leftover bytes in a sample's name field would fail a comparison with a profile that has been
    // through the editor, which keeps just the text.
    p.meta.name = *dsp_protocol::ProfileName::from_text(p.meta.name.text());
    for (auto& out : p.outputs)
        out.name = *dsp_protocol::ChannelName::from_text(out.name.text());
    return p;
}

// Field by field, so a failure names the channel and the field.
void expect_same(const DeviceProfile& a, const DeviceProfile& b) {
    // EXPECT is used for the fields so that one run lists every difference; a single comparison of
    // the two profiles would say only that they differ.
    EXPECT_EQ(a.meta, b.meta);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        const auto &x = a.inputs[i], &y = b.inputs[i];
        EXPECT_EQ(x.eq_filters, y.eq_filters);
        EXPECT_EQ(x.fir, y.fir);
        EXPECT_EQ(x.gain, y.gain);
        EXPECT_EQ(x.linked, y.linked);
        EXPECT_EQ(x.flag_bit0, y.flag_bit0);
        EXPECT_EQ(x.flag_bit1, y.flag_bit1);
    }
    // The loop below indexes both vectors by the length of the first, so unequal lengths must stop
    // here. ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(a.outputs.size(), b.outputs.size());
    for (std::size_t i = 0; i < a.outputs.size(); ++i) {
        SCOPED_TRACE("output " + std::to_string(i));
        const auto &x = a.outputs[i], &y = b.outputs[i];
        EXPECT_EQ(x.link_partner, y.link_partner);
        EXPECT_EQ(x.eq_filters, y.eq_filters);
        EXPECT_EQ(x.fir, y.fir);
        EXPECT_EQ(x.low_pass, y.low_pass);
        EXPECT_EQ(x.high_pass, y.high_pass);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.delay, y.delay);
        EXPECT_EQ(x.gain, y.gain);
        EXPECT_EQ(x.flag_bit0, y.flag_bit0);
        EXPECT_EQ(x.flag_bit1, y.flag_bit1);
        EXPECT_EQ(x.flag_bit4, y.flag_bit4);
        EXPECT_EQ(x.source, y.source);
    }
}

// Converts an editor that is expected to pass the limit check. On failure the first error's text
// goes into the test output and an empty profile is returned, so the caller's own checks still
// run.
DeviceProfile built(const ProfileEditor& e, Model model = Model::Kestavo8,
                    std::optional<FwVersion> fw = newest) {
    auto p = profile_from_editor(e, model, fw);
    EXPECT_TRUE(p.has_value()) << (p ? "" : channel_usage_texts(p.error()).front());
    return p ? p.value() : DeviceProfile{};
}

TEST(ProfileEditorRoundTrip, RealImagesComeBackUnchanged) {
    // Both image formats are tried with both samples, giving four round trips.
    for (auto version : {FormatVersion::V1, FormatVersion::V2}) {
        for (const auto& sample : {dsp_protocol::test::rich_sample(version),
                                   dsp_protocol::test::default_sample(version)}) {
            const DeviceProfile profile = parsed(sample);
            const ProfileEditor e = profile_editor_from_profile(slot1, profile);
            // A sound image needs no cleaning, and a freshly loaded editor equals its own stored
            // half.
            EXPECT_TRUE(e.repairs.empty());
            EXPECT_FALSE(profile_has_unapplied_changes(e));
            expect_same(built(e), name_as_text(profile));
            // Compared with the profile as parsed, not with its name_as_text form: the editor
            // keeps the source whole, including name bytes its text field cannot hold.
            EXPECT_EQ(e.source_profile, profile);
            // And the image the unit would be sent reads back as the same.
            auto image = dsp_protocol::serialise_profile(built(e), version, Model::Kestavo8);
            ASSERT_TRUE(image.has_value());
            // The serialised image is wrapped as a sample so that it goes through the same parser
            // as the original.
            expect_same(parsed({{}, image.value()}), name_as_text(profile));
        }
    }
}

TEST(ProfileEditorRoundTrip, ChannelFieldsLandInTheirTwins) {
    const DeviceProfile profile = parsed(dsp_protocol::test::rich_sample(FormatVersion::V2));
    // Uses the third slot, so an editor that ignored the ID and fell back to the first would be
    // noticed.
    const ProfileEditor e = profile_editor_from_profile(ProfileId::iter()[2], profile);
    EXPECT_EQ(e.slot, ProfileId::iter()[2]);
    EXPECT_EQ(e.name_text, "Living Room");
    ASSERT_EQ(e.inputs.size(), 2U);
    // Value and text are checked apart because the spin box holds both: -60 is in tenths and must
    // be shown as "-6.0".
    EXPECT_EQ(e.inputs[0].gain.value(), -60);
    EXPECT_EQ(e.inputs[0].gain.text().to_string(), "-6.0");
    // Loading fills the live flag and its stored twin from the same profile. If just one were set,
    // the editor would show a change straight after the load.
    EXPECT_TRUE(e.inputs[0].linked && e.inputs[0].stored_linked);
    EXPECT_EQ(e.inputs[0].label, "Input 1");
    ASSERT_EQ(e.outputs.size(), 8U);
    EXPECT_EQ(e.outputs[0].link, std::optional<std::uint64_t>(1));
    EXPECT_EQ(e.outputs[1].link, std::optional<std::uint64_t>(0));
    EXPECT_EQ(e.outputs[0].delay.text().to_string(), "1.20");
    // Labels count from one while indexes count from zero, so output 7 is "Output 8".
    EXPECT_EQ(e.outputs[7].label, "Output 8");
    EXPECT_EQ(e.outputs[0].focused_crossover, FocusedCrossover::None);
}

TEST(ProfileEditorConstruction, NewProfilesHaveTheDefaultsAndNoChanges) {
    // The model decides the number of outputs. Both are built, so the loop also proves the labels
    // and indexes up to the last channel of each.
    for (auto [model, outputs] : {std::pair{Model::Kestavo8, 8U}, std::pair{Model::Kestavo4, 4U}}) {
        const ProfileEditor e = new_profile_editor(ProfileId::iter()[3], model);
        EXPECT_FALSE(profile_has_unapplied_changes(e));
        EXPECT_EQ(e.sample_rate, dsp::SampleRate::Sr192);
        ASSERT_EQ(e.outputs.size(), outputs);
        for (std::size_t i = 0; i < outputs; ++i) {
            EXPECT_EQ(e.outputs[i].label, "Output " + std::to_string(i + 1));
            EXPECT_EQ(e.outputs[i].source, dsp_protocol::OutputSource::NoSource);
            EXPECT_EQ(e.outputs[i].analogue_mode, AnalogueMode::Xlr);
            EXPECT_EQ(e.outputs[i].delay.text().to_string(), "0.00");
            EXPECT_EQ(e.outputs[i].high_pass.shape, fe::CrossoverEditorShape::None);
            EXPECT_EQ(e.outputs[i].index, i);
        }
        // Nothing was read from a unit or file, so there is no source profile, yet the editor
        // still has a stored half to compare with.
        EXPECT_FALSE(e.source_profile);
        EXPECT_TRUE(e.outputs[0].fir.committed_enabled);
    }
}

// Profiles no parser would pass, as a file or another unit may still hand
// them over: the editor is built, the bad values cleaned, nothing aborts.
TEST(ProfileEditorConstruction, FaultyProfilesAreCleanedNeverAborted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case damages one thing. shows_change tells whether the cleaning counts as an unapplied
    // edit: replaced taps and name bytes do, dropped links do not.
    struct Case {
        const char* what;
        void (*spoil)(DeviceProfile&);
        bool shows_change;
        void (*check)(const ProfileEditor&, const DeviceProfile& built);
    };
    // The lambdas must convert to plain function pointers, so they cannot capture. Static
    // variables can be used in them without a capture.
    static float s_nan = nan;
    static float s_inf = inf;
    const Case cases[] = {
        {"NaN input tap",
         [](DeviceProfile& p) {
             p.inputs[0].fir.taps = {0.5f, s_nan};
         },
         true,
         [](const ProfileEditor& e, const DeviceProfile& b) {
             // The NaN becomes zero in its own place. Removing it would shorten the filter and
             // shift any taps after it. The text field is rebuilt from the cleaned taps too.
             EXPECT_EQ(*e.inputs[0].fir.committed, (std::vector<double>{0.5, 0.0}));
             EXPECT_EQ(b.inputs[0].fir.taps, (std::vector<float>{0.5f, 0.0f}));
             EXPECT_EQ(e.inputs[0].fir.text, "0.5\n0.0");
         }},
        {"infinite output tap", [](DeviceProfile& p) { p.outputs[2].fir.taps = {-s_inf}; }, true,
         [](const ProfileEditor&, const DeviceProfile& b) {
             EXPECT_EQ(b.outputs[2].fir.taps, (std::vector<float>{0.0f}));
         }},
        {"non-ASCII profile name",
         [](DeviceProfile& p) {
             p.meta.name = dsp_protocol::ProfileName({'C', 'a', 'f', 0xC3, 0xA9, 0});
         },
         true,
         [](const ProfileEditor& e, const DeviceProfile& b) {
             // Replacement goes byte by byte: 0xC3 and 0xA9 each turn into a question mark, so the
             // name keeps its length of five.
             EXPECT_EQ(e.name_text, "Caf??");
             EXPECT_EQ(b.meta.name.text(), "Caf??");
         }},
        {"non-ASCII channel name",
         [](DeviceProfile& p) {
             p.outputs[1].name = dsp_protocol::ChannelName({'S', 0xFF});
         },
         true,
         [](const ProfileEditor& e, const DeviceProfile&) {
             EXPECT_EQ(e.outputs[1].name_text, "S?");
         }},
        {"link to itself", [](DeviceProfile& p) { p.outputs[3].link_partner = 3; }, false,
         [](const ProfileEditor& e, const DeviceProfile& b) {
             // The link is gone from the editor and from the profile built from it, so a self-link
             // cannot return to the unit through a save.
             EXPECT_FALSE(e.outputs[3].link);
             EXPECT_FALSE(b.outputs[3].link_partner);
         }},
        {"link past the last output", [](DeviceProfile& p) { p.outputs[0].link_partner = 9; },
         false,
         [](const ProfileEditor& e, const DeviceProfile&) { EXPECT_FALSE(e.outputs[0].link); }},
        {"one-way link", [](DeviceProfile& p) { p.outputs[4].link_partner = 5; }, false,
         [](const ProfileEditor& e, const DeviceProfile&) {
             // Output 4 names 5 but 5 does not name 4. The pair is dissolved and not completed, so
             // neither side ends up linked.
             EXPECT_FALSE(e.outputs[4].link);
             EXPECT_FALSE(e.outputs[5].link);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from a sound sample for each case, which makes the spoiled field the only
        // reason for a repair.
        DeviceProfile p = parsed(dsp_protocol::test::default_sample(FormatVersion::V2));
        c.spoil(p);
        const ProfileEditor e = profile_editor_from_profile(slot1, p);
        // A repair is recorded in every case, including the link cases that do not show as a
        // change.
        EXPECT_FALSE(e.repairs.empty());
        EXPECT_EQ(profile_has_unapplied_changes(e), c.shows_change);
        const DeviceProfile b = built(e);
        c.check(e, b);
        // The cleaned profile is one the unit can take.
        EXPECT_TRUE(
            dsp_protocol::serialise_profile(b, FormatVersion::V2, Model::Kestavo8).has_value());
    }
}

TEST(ProfileConversion, ValuesTheEditHandlingNeverAdmitsAreReportedNotFatal) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    // These fields are set directly because the edit handling would refuse such names. The
    // conversion therefore has to check them for itself.
    e.name_text = "Caf\xC3\xA9";
    e.outputs[2].name_text = "thirteen char";
    // 1e300 is finite as a double but far beyond the largest float, about 3.4e38, so it has no
    // finite value in a profile's single-precision taps.
    e.inputs[1].fir.committed =
        std::make_shared<const std::vector<double>>(std::vector<double>{1e300});
    auto result = profile_from_editor(e, Model::Kestavo8, newest);
    ASSERT_FALSE(result.has_value());
    const auto texts = channel_usage_texts(result.error());
    // The conversion collects every fault and does not stop at the first. The order is fixed as
    // profile name, inputs, outputs, which the indexed checks below depend on.
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_NE(texts[0].find("Profile name"), std::string::npos);
    EXPECT_NE(texts[1].find("Input 2 FIR filter"), std::string::npos);
    EXPECT_NE(texts[2].find("Output 3 name"), std::string::npos);
}

TEST(ProfileConversion, NamesThatDoNotFitAreRefusedWholeNeverCut) {
    struct Case {
        std::string text;
        bool fits;
    };
    // The limit counts bytes: "fourteen chars" fills it exactly, while thirteen letters plus a
    // two-byte sequence make fifteen. The tab is ASCII and short enough but is refused as a
    // control character.
    const Case cases[] = {{"", true},
                          {"Bass", true},
                          {"fourteen chars", true},
                          {"fifteen chars!!", false},
                          {"Caf\xC3\xA9", false},
                          {"abcdefghijklm\xC3\xA9", false}, // a cut would split the sequence
                          {"tab\there", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The quick check on the text and the conversion proper must agree, or a field could
        // accept a name that the save then refuses.
        EXPECT_EQ(name_text_fits(c.text, 14), c.fits);
        EXPECT_EQ(profile_name_from_text(c.text).has_value(), c.fits);
    }
    // A short name is padded with zeros to the full twelve bytes; the array initialiser fills the
    // nine left out here.
    EXPECT_EQ(channel_name_from_text("abc").value().bytes(),
              (std::array<std::uint8_t, 12>{'a', 'b', 'c'}));
    // Twelve characters leave no room for a closing zero, so reading the text back has to stop at
    // the end of the field.
    EXPECT_EQ(channel_name_from_text("abcdefghijkl").value().text(), "abcdefghijkl");
    EXPECT_EQ(channel_name_from_text("abcdefghijklm").error(), NameError::TooLong);
}

TEST(ProfileConversion, SpinBoxesAreReadFromTheirTexts) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    e.inputs[0].gain.apply(SpinBoxChange::text("35.0"));
    e.outputs[1].gain.apply(SpinBoxChange::text("-3.5"));
    e.outputs[1].delay.apply(SpinBoxChange::text("1.5"));
    const DeviceProfile p = built(e);
    EXPECT_EQ(p.inputs[0].gain, 300); // clamped by the parse
    // "-3.5" becomes -35 tenths for the gain and "1.5" becomes 150 hundredths for the delay,
    // though neither text was entered as a value.
    EXPECT_EQ(p.outputs[1].gain, -35);
    EXPECT_EQ(p.outputs[1].delay, 150);
    EXPECT_EQ(e.outputs[1].delay.value(), 0) << "the conversion leaves the editor alone";
}

TEST(ProfileConversion, DacShapeThreeIsRefusedOnAKestavo8Only) {
    for (auto [model, refused] :
         {std::pair{Model::Kestavo8, true}, std::pair{Model::Kestavo4, false}}) {
        ProfileEditor e = new_profile_editor(slot1, model);
        e.dac_filter_shape = dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple;
        // The limit check and the conversion are run on the same editor, since a save must be
        // refused for the same reason the check gives.
        const auto errors = normal_mode::check_profile_limits(e, model, newest);
        EXPECT_EQ(errors.size(), refused ? 1U : 0U);
        auto result = profile_from_editor(e, model, newest);
        EXPECT_EQ(result.has_value(), !refused);
        if (refused) {
            EXPECT_TRUE(std::holds_alternative<profile_error::InvalidDacFilterShape>(
                result.error().front()));
            EXPECT_NE(channel_usage_text(errors.front()).find("Low Ripple"), std::string::npos);
        }
    }
}

TEST(ProfileConversion, SectionCountsAndTheBiquadLimit) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    fe::EqFilterRow shelf;
    shelf.filter_type = fe::EqFilterType::LowShelf;
    shelf.params.low_shelf.slope = 7; // four sections
    fe::EqFilterRow peak;
    e.inputs[0].eq_filters.rows = std::vector<fe::EqFilterRow>(14, shelf); // 56
    e.inputs[1].eq_filters.rows = std::vector<fe::EqFilterRow>(4, peak);   // 60 in all
    // The 60 sections are counted over both inputs together: fourteen shelves of four make 56 and
    // four peaks add one each. Reaching the maximum is still allowed.
    EXPECT_TRUE(normal_mode::check_profile_limits(e, Model::Kestavo8, newest).empty());
    e.inputs[1].eq_filters.rows.push_back(peak);
    auto errors = normal_mode::check_profile_limits(e, Model::Kestavo8, newest);
    ASSERT_EQ(errors.size(), 1U);
    const auto& v = std::get<dsp_protocol::LimitViolation>(errors[0]);
    EXPECT_EQ(v.resource, LimitResource::InputBiquads);
    EXPECT_EQ(v.used, 61U);
    EXPECT_EQ(v.max, 60U);
    // The conversion returns the very list the check gives, so the messages are the same whichever
    // of them found the fault.
    EXPECT_EQ(profile_from_editor(e, Model::Kestavo8, newest).error(), errors);

    // A Linkwitz-Riley high-pass of slope 2 adds four sections, switched off or not.
    ProfileEditor o = new_profile_editor(slot1, Model::Kestavo8);
    // A new editor has no filters and no crossover shapes, so whatever is counted for this output
    // comes from the high-pass.
    o.outputs[0].high_pass.shape = fe::CrossoverEditorShape::LinkwitzRiley;
    o.outputs[0].high_pass.linkwitz_riley.slope = 2;
    o.outputs[0].high_pass.enabled = false;
    EXPECT_EQ(profile_usage(o).outputs[0].biquads, 4U);
}

TEST(ProfileConversion, FirmwareLimits) {
    struct Case {
        Model model;
        std::optional<FwVersion> fw;
        dsp::SampleRate rate;
        std::uint64_t input_taps, output_taps;
        std::optional<std::uint64_t> per_output;
    };
    using dsp::SampleRate;
    // Firmware and rate both move the figures: at 192 kHz, going from 1.6 to 1.7 raises the
    // Kestavo8's output taps from 15104 to 18432. The 96 kHz row without a firmware equals the 1.4
    // row, per-output limit included.
    const Case cases[] = {
        {Model::Kestavo8, FwVersion{1, 6}, SampleRate::Sr192, 9216, 15104, std::nullopt},
        {Model::Kestavo8, FwVersion{1, 7}, SampleRate::Sr192, 9216, 18432, std::nullopt},
        {Model::Kestavo8, FwVersion{1, 9}, SampleRate::Sr96, 16384, 36864, std::nullopt},
        {Model::Kestavo8, FwVersion{1, 4}, SampleRate::Sr96, 16384, 30336, 4096},
        {Model::Kestavo4, FwVersion{1, 0}, SampleRate::Sr192, 9728, 18432, std::nullopt},
        // Unknown firmware: the strictest limits of the model and rate.
        {Model::Kestavo8, std::nullopt, SampleRate::Sr192, 9216, 15104, 4096},
        {Model::Kestavo8, std::nullopt, SampleRate::Sr96, 16384, 30336, 4096},
        {Model::Kestavo4, std::nullopt, SampleRate::Sr192, 9728, 18432, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto l = firmware_limits(c.model, c.fw, c.rate);
        EXPECT_EQ(l.input_taps.total, c.input_taps);
        EXPECT_EQ(l.output_taps.total, c.output_taps);
        EXPECT_EQ(l.output_taps.per_channel, c.per_output);
        // In these rows the output section limit follows the model alone and the shared delay
        // limit follows the sample rate alone, so they are worked out here and not listed per
        // case.
        EXPECT_EQ(l.output_biquads.total, c.model == Model::Kestavo8 ? 288U : 256U);
        EXPECT_EQ(l.delay.total, c.rate == SampleRate::Sr96 ? 160000U : 80000U);
    }
}

TEST(ChannelUsageText, Wording) {
    using dsp_protocol::LimitScope;
    using dsp_protocol::LimitViolation;
    auto per = [](std::size_t c) { return LimitScope{LimitScope::PerChannel{c}}; };
    // The record holds the maximum before the used amount, while the message prints them the other
    // way round. Taps get thousands separators and section counts do not. Delays are divided by a
    // hundred, so 70000 reads "700.00". A default scope means the shared limit.
    const std::pair<LimitViolation, std::string> cases[] = {
        {{LimitResource::InputBiquads, per(0), 256, 300},
         "\u2022 Input Channel 1 biquads limit exceeded (used: 300; max: 256)"},
        {{LimitResource::InputTaps, LimitScope{}, 16384, 20000},
         "\u2022 Shared taps limit exceeded (used: 20,000; max: 16,384)"},
        {{LimitResource::Delay, per(2), 65535, 70000},
         "\u2022 Output Channel 3 delay limit exceeded (used: 700.00; max: 655.35)"},
        {{LimitResource::Delay, LimitScope{}, 0, 1},
         "\u2022 Shared delay limit exceeded (used: 0.01; max: 0.00)"},
        {{LimitResource::OutputBiquads, per(4), 64, 1234},
         "\u2022 Output Channel 5 biquads limit exceeded (used: 1234; max: 64)"},
        {{LimitResource::OutputTaps, per(1), 4096, 999},
         "\u2022 Output Channel 2 taps limit exceeded (used: 999; max: 4,096)"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(channel_usage_text(v), text);
}

TEST(FormatCoefficients, ShortestDigitsInTheFieldLayout) {
    // Whole numbers keep a ".0" and very large or small ones switch to an exponent: 1e15 is
    // written out, 1e16 is not. 0.1f widened to double shows its single-precision error, and
    // negative zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {0.6436, "0.6436"},
        {0.0001, "0.0001"},
        {1e-6, "1e-6"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {-2.5e-7, "-2.5e-7"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(fe::format_coefficients({value}), text);
    // Coefficients are separated by a line break, with none after the last.
    EXPECT_EQ(fe::format_coefficients({0.5, -0.25}), "0.5\n-0.25");
}

TEST(SavedBaseline, CommitRewritesTextsCanonically) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    e.outputs[0].delay.apply(SpinBoxChange::text("1.5"));
    e.outputs[0].gain.apply(SpinBoxChange::text("3"));
    commit_channel_spin_boxes(e.outputs);
    // The commit parses the text into the value and writes the text again from it, so "1.5" gives
    // 150 and then "1.50". A gain typed as "3" gets its one decimal in the same way.
    EXPECT_EQ(e.outputs[0].delay.value(), 150);
    EXPECT_EQ(e.outputs[0].delay.text().to_string(), "1.50");
    EXPECT_EQ(e.outputs[0].gain.text().to_string(), "3.0");
}

TEST(SavedBaseline, MarkSavedMakesTheEditsStored) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    e.name_text = "Bass";
    e.inputs[0].gain.apply(SpinBoxChange::text("5")); // typed, not committed
    // This reference is read again after mark_profile_saved, so that call has to change the
    // outputs in place and not rebuild the vector.
    auto& side = e.outputs[0].high_pass;
    side.shape = fe::CrossoverEditorShape::Chebyshev1;
    side.chebyshev1.frequency.apply(SpinBoxChange::value(800));
    side.chebyshev1.order = 3;
    // Butterworth is not the chosen shape, so this edit is not part of what a save stores.
    side.butterworth.frequency.apply(SpinBoxChange::value(5000));
    e.outputs[1].fir.committed =
        std::make_shared<const std::vector<double>>(std::vector<double>{0.1, 0.5});
    EXPECT_TRUE(profile_has_unapplied_changes(e));
    const auto source = e.source_profile;

    mark_profile_saved(e);
    EXPECT_EQ(e.stored_name.text(), "Bass");
    // The stored half takes the typed text as a number in tenths, 50, even though the spin box was
    // not committed.
    EXPECT_EQ(e.inputs[0].stored_gain, 50);
    EXPECT_EQ(e.inputs[0].gain.text().to_string(), "5") << "the spin box itself stays";
    EXPECT_EQ(side.stored->frequency, 800U);
    EXPECT_EQ(side.chebyshev1.order, 3);
    // Only the chosen shape's settings are stored. The edited 5000 goes back to 10000, as it would
    // if the saved profile were loaded again.
    EXPECT_EQ(side.butterworth.frequency.value(), 10000) << "other shapes back at defaults";
    EXPECT_EQ(e.outputs[1].high_pass.shape, fe::CrossoverEditorShape::None);
    // 0.1 is not exact in single precision: the committed side takes what was
    // stored, so the mark clears as after a physical save.
    EXPECT_EQ(*e.outputs[1].fir.committed, (std::vector<double>{static_cast<double>(0.1f), 0.5}));
    EXPECT_EQ(e.source_profile, source);
    // The spin box still holds its old value beside the typed "5", while the stored gain is
    // already 50. Committing brings the value to 50 too; without it the last check would see a
    // change.
    commit_input_spin_boxes(e.inputs);
    EXPECT_FALSE(profile_has_unapplied_changes(e));
}

} // namespace
} // namespace merovane::screen::editor
