/*
 * Checks the factory-default profile of each model and the workload summary built from a profile.
 * default_channels supplies a neutral starting profile, the tests change single fields, and
 * build_workload turns the result into plain numbers such as taps, gains in dB and filter sections
 * per band. Disabled filters stay in the summary with a zero flag, so the tests compare whole band
 * lists, order included.
 */
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/workload.h"

#include <gtest/gtest.h>

namespace dsp_protocol {
namespace {

TEST(DefaultProfile, PerModel) {
    for (auto [model, outputs] : {std::pair{Model::Kestavo8, 8U}, std::pair{Model::Kestavo4, 4U}}) {
        const DeviceProfile p = default_channels(model);
        EXPECT_EQ(p.meta.name, ProfileName());
        EXPECT_EQ(p.meta.sampling_rate, dsp::SampleRate::Sr96);
        EXPECT_EQ(p.meta.audio_output, AudioOutput::Analogue);
        EXPECT_EQ(p.meta.dac_filter_shape, DacFilterShape::MinimumPhase);
        for (const auto& in : p.inputs) {
            EXPECT_TRUE(in.eq_filters.empty());
            EXPECT_TRUE(in.fir.taps.empty());
            // The FIR stage is on by default but has no taps, so the flag alone does not say that
            // there is filter work to do.
            EXPECT_TRUE(in.fir.enabled);
            EXPECT_EQ(in.gain, 0);
            EXPECT_FALSE(in.linked);
            EXPECT_FALSE(in.flag_bit0 || in.flag_bit1);
        }
        // The output count depends on the model, and the loop below would pass on an empty list
        // without this check.
        ASSERT_EQ(p.outputs.size(), outputs);
        for (const auto& out : p.outputs) {
            EXPECT_EQ(out.link_partner, std::nullopt);
            EXPECT_TRUE(out.eq_filters.empty());
            EXPECT_TRUE(out.fir.taps.empty());
            EXPECT_TRUE(out.fir.enabled);
            EXPECT_FALSE(out.low_pass.has_value());
            EXPECT_FALSE(out.high_pass.has_value());
            EXPECT_EQ(out.name, ChannelName());
            EXPECT_EQ(out.delay, 0);
            EXPECT_EQ(out.gain, 0);
            EXPECT_FALSE(out.flag_bit0 || out.flag_bit1 || out.flag_bit4);
            EXPECT_EQ(out.source, OutputSource::NoSource);
        }
    }
}

TEST(Workload, OfTheKestavo4Default) {
    // The last argument is handed through and comes back as unit_flag.
    const Workload w = build_workload(default_channels(Model::Kestavo4), Model::Kestavo4, 1);
    EXPECT_EQ(w.profile_name, "");
    ASSERT_EQ(w.inputs.size(), 2U);
    ASSERT_EQ(w.outputs.size(), 4U);
    for (const auto& in : w.inputs)
        EXPECT_EQ(in, (WorkloadInput{{}, 0, 0.0F, 1, 0, 0}));
    for (const auto& out : w.outputs)
        EXPECT_EQ(out, (WorkloadOutput{{}, 0, 0, 0.0F, 1, 0, 0, 0}));
    EXPECT_EQ(w.output_channels, 4U);
    EXPECT_EQ(w.sample_rate, 96'000U);
    EXPECT_EQ(w.audio_output, 0);
    EXPECT_EQ(w.unit_flag, 1);
}

TEST(Workload, OutputChannelsComeFromTheModel) {
    // A four-output profile summarised for a Kestavo-8 still reports 8.
    const Workload w = build_workload(default_channels(Model::Kestavo4), Model::Kestavo8, 0);
    EXPECT_EQ(w.outputs.size(), 4U);
    // This count can exceed outputs.size(), so it is no valid bound for indexing the outputs.
    EXPECT_EQ(w.output_channels, 8U);
}

TEST(Workload, ProfileName) {
    DeviceProfile p = default_channels(Model::Kestavo8);
    p.meta.name = *ProfileName::from_text("Live");
    EXPECT_EQ(build_workload(p, Model::Kestavo8, 0).profile_name, "Live");
    p.meta.name = *ProfileName::from_text("ABCDEFGHIJKLMN");
    EXPECT_EQ(build_workload(p, Model::Kestavo8, 0).profile_name, "ABCDEFGHIJKLMN");
    // Bytes no parse would accept still convert, lossily.
    p.meta.name = ProfileName({'A', 0xFF, 'B', 0xC3, 0xA9, 0xE2, 0x82, 0, 'Z'});
    // The lone 0xFF becomes one replacement character, and the valid pair C3 A9 is kept. The
    // unfinished sequence E2 82 gives one replacement per byte. The zero byte ends the name, so Z
    // is dropped. The literal is split before B because B would otherwise be read as another digit
    // of the hex escape.
    EXPECT_EQ(build_workload(p, Model::Kestavo8, 0).profile_name,
              "A\xEF\xBF\xBD"
              "B\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Workload, ChannelFields) {
    DeviceProfile p = default_channels(Model::Kestavo8);
    p.meta.sampling_rate = dsp::SampleRate::Sr192;
    p.meta.audio_output = AudioOutput::Spdif;
    p.inputs[1].gain = -1200;
    p.inputs[1].fir.taps.assign(33, 0.5F);
    p.inputs[1].fir.enabled = false;
    p.inputs[1].flag_bit1 = true;
    OutputChannel& out = p.outputs[2];
    // The largest 16-bit delay is used because the summary multiplies by ten: 655'350 needs a
    // wider type than the profile's value.
    out.delay = 65'535;
    out.gain = 300;
    out.fir.taps.assign(7, 1.0F);
    out.flag_bit0 = true;
    out.flag_bit4 = true; // not carried
    out.source = OutputSource::LeftPlusRight;
    p.outputs[3].source = OutputSource::Left;
    p.outputs[4].source = OutputSource::Right;

    const Workload w = build_workload(p, Model::Kestavo8, 0);
    EXPECT_EQ(w.sample_rate, 192'000U);
    EXPECT_EQ(w.audio_output, 1);
    // Profile gains are in tenths of a decibel, so -1200 becomes -120.0 dB and 300 becomes 30.0
    // dB.
    EXPECT_EQ(w.inputs[1].gain_db, -120.0F);
    EXPECT_EQ(w.inputs[1].taps, 33U);
    // Switching the FIR off clears only the flag; the 33 taps are still counted.
    EXPECT_EQ(w.inputs[1].fir_enabled, 0);
    EXPECT_EQ(w.inputs[1].flag_bit1, 1);
    EXPECT_EQ(w.outputs[2].delay, 655'350U);
    EXPECT_EQ(w.outputs[2].gain_db, 30.0F);
    EXPECT_EQ(w.outputs[2].taps, 7U);
    EXPECT_EQ(w.outputs[2].flag_bit0, 1);
    // Left is bit 0 and right is bit 1, so both together give 3 and no source gives 0.
    EXPECT_EQ(w.outputs[2].source_mask, 3);
    EXPECT_EQ(w.outputs[3].source_mask, 1);
    EXPECT_EQ(w.outputs[4].source_mask, 2);
    EXPECT_EQ(w.outputs[0].source_mask, 0);
}

TEST(Workload, SectionCountsPerBandKind) {
    DeviceProfile p = default_channels(Model::Kestavo8);
    auto& eq = p.outputs[0].eq_filters;
    eq.push_back(dsp::eq::Peak{});
    // A shelf takes order / 2 + 1 sections with integer division: order 0 gives 1, order 3 gives 2
    // and order 7 gives 4. Even orders are enabled and odd ones disabled, to show that the count
    // does not depend on the flag.
    for (std::uint8_t order = 0; order < 8; ++order)
        eq.push_back(dsp::eq::Shelf{.enabled = order % 2 == 0, .order = order, .low = false});
    dsp::eq::Custom custom;
    // More sections than a byte can hold: the count must stop at 255, where plain truncation of
    // 300 would give 44.
    custom.sections.resize(300);
    eq.push_back(custom);
    dsp::eq::Custom three;
    three.sections.resize(3);
    three.enabled = false;
    eq.push_back(three);
    eq.push_back(dsp::eq::LinkwitzTransform{});
    // The high-pass is set before the low-pass on purpose of the check below, where the low-pass
    // still comes first.
    p.outputs[0].high_pass =
        dsp::Crossover{.shape = dsp::CrossoverShape::LinkwitzRiley, .slope = 2};
    p.outputs[0].low_pass =
        dsp::Crossover{.shape = dsp::CrossoverShape::LinkwitzRiley, .slope = 1, .enabled = false};
    // These shapes count differently from Linkwitz-Riley: slope 7 gives 4 sections and slope 0
    // gives 1, whereas Linkwitz-Riley slopes 1 and 2 give 2 and 4.
    p.outputs[1].low_pass = dsp::Crossover{.shape = dsp::CrossoverShape::Chebyshev1, .slope = 7};
    p.outputs[1].high_pass = dsp::Crossover{.shape = dsp::CrossoverShape::Bessel, .slope = 0};

    const Workload w = build_workload(p, Model::Kestavo8, 0);
    // Each pair is the enabled flag and the section count. Equaliser bands come first in profile
    // order, then the low-pass, then the high-pass.
    const std::vector<WorkloadBand> first = {
        {1, 1},                                                           // peak
        {1, 1},   {0, 1}, {1, 2}, {0, 2}, {1, 3}, {0, 3}, {1, 4}, {0, 4}, // shelves 0..7
        {1, 255},                                                         // custom of 300, capped
        {0, 3},                                                           // disabled custom
        {1, 1},                                                           // Linkwitz transform
        {0, 2},                                                           // low-pass LR slope 1
        {1, 4},                                                           // high-pass LR slope 2
    };
    EXPECT_EQ(w.outputs[0].bands, first);
    EXPECT_EQ(w.outputs[1].bands, (std::vector<WorkloadBand>{{1, 4}, {1, 1}}));
}

} // namespace
} // namespace dsp_protocol
