/*
 * Builds the sample pairs for the round trip tests: a DeviceProfile and, written byte by byte, the
 * image that should mean the same. Each channel block fills both sides together, so a change to
 * one side needs the matching change to the other. Bands lie in one table shared by inputs and
 * outputs, while input and output sections have separate areas; running counters carry the next
 * free place from channel to channel, so the blocks must stay in channel order. The section
 * coefficients come from the dsp design functions, not from literals, except in the Custom
 * filters.
 */
#include "sample_profile.h"

#include "profile_test_helpers.h"
#include "test_image.h"

#include <gtest/gtest.h>

namespace dsp_protocol::test {
namespace {

using namespace dsp::eq;
using dsp::BesselNormalisation;
using dsp::Crossover;
using dsp::CrossoverShape;
using dsp::FilterPass;
using dsp::SectionF32;

// Must agree with the rate bit in the rich sample's header byte, since the stored sections are
// designed for this rate.
constexpr auto rate = dsp::SampleRate::Sr192;

// A failed design marks the running test as failed and gives no sections, so the sample is still
// built to its end.
std::vector<SectionF32> design(const dsp::EqFilter& filter) {
    auto sections = dsp::eq_filter_sections(filter, rate);
    EXPECT_TRUE(sections.has_value());
    return sections ? *sections : std::vector<SectionF32>{};
}

std::vector<SectionF32> design(const Crossover& crossover, FilterPass pass) {
    auto sections = dsp::design_crossover(crossover, pass, rate);
    EXPECT_TRUE(sections.has_value());
    return sections ? *sections : std::vector<SectionF32>{};
}

// Writes one channel's input sections from `first` in the stored form:
// b0, b1, b2, -a1, -a2; in V1 consecutive pairs word by word.
std::size_t put_input_sections(TestImage& image, std::size_t first,
                               const std::vector<SectionF32>& sections, bool v1) {
    // Shared by both loops: the second takes what the first leaves. Five V1 sections make the
    // pairs 0-1 and 2-3, and section 4 is stored in the plain form. In V2 the first loop does not
    // run.
    std::size_t i = 0;
    for (; v1 && i + 1 < sections.size(); i += 2) {
        const auto& a = sections[i];
        const auto& b = sections[i + 1];
        // Ten words of two sections spread over two five-word slots, alternating a and b; the
        // split falls after a.b2(), so b.b2() opens the second slot.
        image.input_words(first + i, {a.b0(), b.b0(), a.b1(), b.b1(), a.b2()});
        image.input_words(first + i + 1, {b.b2(), -a.a1(), -b.a1(), -a.a2(), -b.a2()});
    }
    for (; i < sections.size(); ++i) {
        const auto& s = sections[i];
        image.input_words(first + i, {s.b0(), s.b1(), s.b2(), -s.a1(), -s.a2()});
    }
    // The next free section index, which the caller passes in for the following channel.
    return first + sections.size();
}

// b0, b1, -a1, b2, -a2, 0, 0.
std::size_t put_output_sections(TestImage& image, std::size_t first,
                                const std::vector<SectionF32>& sections) {
    // No version argument is needed, as output sections are never paired.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        image.output_words(first + i, {s.b0(), s.b1(), -s.a1(), s.b2(), -s.a2(), 0, 0});
    }
    return first + sections.size();
}

template <class... Lists>
std::vector<SectionF32> join(const Lists&... lists) {
    // The fold appends the lists from left to right, so the argument order becomes the order in
    // the image and has to follow the bands.
    std::vector<SectionF32> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

} // namespace

Sample default_sample(FormatVersion version, std::size_t outputs) {
    Sample sample;
    sample.profile.outputs.resize(outputs);
    // Needs the resize before it, and makes every output match the empty source mask of the
    // unpatched image.
    for (auto& output : sample.profile.outputs)
        output.source = OutputSource::NoSource;
    sample.image = TestImage(static_cast<std::uint8_t>(version), outputs).bytes;
    return sample;
}

Sample rich_sample(FormatVersion version) {
    const bool v1 = version == FormatVersion::V1;
    // Disabled flags only exist in V2.
    const bool off = v1;
    // A band's first byte holds the enabled bit in bit 7, the number of sections from bit 4 up and
    // the filter type in the low four bits. For example 0x30 | 7 is a type 7 band with three
    // sections.
    const std::uint8_t en = v1 ? 0x00 : 0x80; // the enabled bit of an enabled band
    const std::uint8_t dis = 0x00;            // a disabled band
    TestImage t(static_cast<std::uint8_t>(version));
    DeviceProfile p;

    // Header: shape 6, 192 kHz, S/PDIF; a name with kept bytes after its zero.
    t.u8(1, 6 * 8 + 4 + 1).text(6, "Living Room").u8(17, 0).u8(18, 0xEE).u8(19, 0x01);
    // Repeats bytes 6 to 19 of the header: eleven letters in 6 to 16, the zero in 17, then the two
    // kept bytes.
    p.meta.name =
        ProfileName({'L', 'i', 'v', 'i', 'n', 'g', ' ', 'R', 'o', 'o', 'm', 0, 0xEE, 0x01});
    p.meta.sampling_rate = rate;
    p.meta.audio_output = AudioOutput::Spdif;
    p.meta.dac_filter_shape = DacFilterShape::MinimumPhaseSlowRollOff;

    // The next free places in the band table and in the two section areas. Each band must be
    // followed by one increment, or later bands overwrite earlier ones.
    std::size_t band = 0;
    std::size_t in_section = 0;
    std::size_t out_section = 0;

    // Input 0: three taps, an enabled Peak, a Custom of three sections
    // (disabled in V2); gain -6 dB, linked, flag 0.
    {
        auto& in = p.inputs[0];
        in.fir.taps = {0.25f, 0.5f, 1.0f};
        in.gain = -60;
        in.linked = true;
        in.flag_bit0 = true;
        const Peak peak{true, 10000, -35, 1414};
        const Custom custom{off,
                            {section(1, -1.5f, 0.5f, -1.2f, 0.4f), section(0.5f, 0, 0, 0, 0),
                             section(2, 1, 0.25f, 0.1f, -0.05f)}};
        in.eq_filters = {peak, custom};
        // 0x19 is the FIR enable bit (0x10), the link (0x08) and flag 0.
        t.input_counts(0, 3, 2).i16(TestImage::input(0) + 3, -60).u8(TestImage::input(0) + 5, 0x19);
        // Taps are stored last to first, four bytes each, so the profile's 0.25, 0.5, 1.0 appears
        // here reversed.
        t.f32(0x100, 1.0f).f32(0x104, 0.5f).f32(0x108, 0.25f);
        t.peak(band++, static_cast<std::uint8_t>(en | 0x10), 10000, -35, 1414);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>((v1 ? 0x00 : dis) | 0x30 | 7))
            .u8(TestImage::band(band) + 1, 3);
        ++band;
        // One section for the peak and three for the Custom. V1 pairs across the band border: the
        // peak with the first Custom section, then the other two. A disabled band still stores its
        // sections.
        in_section = put_input_sections(t, in_section, join(design(peak), custom.sections), v1);
    }
    // Input 1: a disabled (V2) FIR of two taps, a low shelf of order 4 (two
    // sections); gain +2.5 dB, linked, flag 1.
    {
        auto& in = p.inputs[1];
        in.fir = {{-0.125f, 0.75f}, off};
        in.gain = 25;
        in.linked = true;
        in.flag_bit1 = true;
        const Shelf shelf{true, 1200, 60, 3, true};
        in.eq_filters = {shelf};
        // The FIR enable bit differs between the versions. The V1 image has it set, unlike bit 7
        // of its bands, and the rebuild test compares these bytes exactly.
        t.input_counts(1, 2, 1)
            .i16(TestImage::input(1) + 3, 25)
            .u8(TestImage::input(1) + 5, v1 ? 0x1A : 0x0A);
        // Follows directly on input 0's three taps: 0x100 + 3 * 4 = 0x10C.
        t.f32(0x10C, 0.75f).f32(0x110, -0.125f);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x20 | 3))
            .u24(TestImage::band(band) + 1, 1200)
            .u8(TestImage::band(band) + 4, 3)
            .i16(TestImage::band(band) + 5, 60);
        ++band;
        in_section = put_input_sections(t, in_section, design(shelf), v1);
    }

    // Must come before the blocks below take references to the outputs, because growing the vector
    // later could leave them dangling.
    p.outputs.resize(8);
    // Output 0: linked with 1, both inputs, delay 120, two taps; Notch,
    // first-order all-pass, Linkwitz-Riley low-pass (slope 3: four sections)
    // and Butterworth high-pass (slope 5: three sections).
    {
        auto& o = p.outputs[0];
        o.link_partner = 1;
        o.source = OutputSource::LeftPlusRight;
        o.flag_bit0 = true;
        o.delay = 120;
        o.gain = -15;
        o.name = *ChannelName::from_text("Tweeter L");
        o.fir.taps = {1.0f, -1.0f};
        const Notch notch{true, 5000, 8000};
        const AllPassFirstOrder ap1{true, 20000, 0.75f};
        o.eq_filters = {notch, ap1};
        o.low_pass = Crossover{
            CrossoverShape::LinkwitzRiley, 3, BesselNormalisation::Magnitude, 80000, 0, true};
        o.high_pass = Crossover{
            CrossoverShape::Butterworth, 5, BesselNormalisation::Magnitude, 20000, 0, true};
        const auto at = TestImage::output(0);
        // The four bands are the two filters plus both crossovers.
        t.output_counts(0, 2, 4)
            .u16(at + 3, 120)
            .i16(at + 5, -15)
            .u8(at + 7, (1 << 5) | (3 << 2) | 0x01)
            .text(at + 8, "Tweeter L");
        t.f32(0x10100, -1.0f).f32(0x10104, 1.0f);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 1))
            .u24(TestImage::band(band) + 1, 5000)
            .u16(TestImage::band(band) + 4, 8000);
        ++band;
        // The frequency starts at byte 2, not byte 1, because byte 1 tells the order of an
        // all-pass: zero here, 1 for the second-order one on output 1.
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 4))
            .u24(TestImage::band(band) + 2, 20000)
            .f32(TestImage::band(band) + 5, 0.75f);
        ++band;
        // Type 5 is a low-pass and type 6 a high-pass. The number after the first byte is the
        // stored shape, 4 for Linkwitz-Riley and 1 for Butterworth.
        t.crossover(band++, static_cast<std::uint8_t>(en | 0x40 | 5), 4, 80000, 3, 0);
        t.crossover(band++, static_cast<std::uint8_t>(en | 0x30 | 6), 1, 20000, 5, 0);
        // Nine sections in all, 1 + 1 + 4 + 3, so output 1 starts at output section 9.
        out_section = put_output_sections(t, out_section,
                                          join(design(notch), design(ap1),
                                               design(*o.low_pass, FilterPass::LowPass),
                                               design(*o.high_pass, FilterPass::HighPass)));
    }
    // Output 1: linked with 0, left input, one tap (FIR disabled in V2);
    // second-order all-pass, Linkwitz transform, high RBJ shelf (disabled in
    // V2), a Custom of two sections.
    {
        auto& o = p.outputs[1];
        o.link_partner = 0;
        o.source = OutputSource::Left;
        o.gain = 300;
        o.name = *ChannelName::from_text("Tweeter R");
        o.fir = {{0.5f}, off};
        const AllPassSecondOrder ap2{true, 30000, 0.5f, 0.25f};
        const LinkwitzTransform lt{true, 400, 250, 707, 500};
        const ShelfRbj rbj{off, 45000, -120, false};
        const Custom custom{true, {section(1, 0, 0, -0.5f, 0), section(0.9f, 0.1f, 0, 0, 0)}};
        o.eq_filters = {ap2, lt, rbj, custom};
        const auto at = TestImage::output(1);
        // Partner bits of zero are a real link here, since they name output 0 and not this output.
        // Bit 1 of byte 20 is the FIR enable bit.
        t.output_counts(1, 1, 4)
            .i16(at + 5, 300)
            .u8(at + 7, (0 << 5) | (1 << 2))
            .text(at + 8, "Tweeter R")
            .u8(at + 20, v1 ? 0x02 : 0x00);
        t.f32(0x10108, 0.5f);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 4))
            .u8(TestImage::band(band) + 1, 1)
            .u24(TestImage::band(band) + 2, 30000)
            .f32(TestImage::band(band) + 5, 0.5f)
            .f32(TestImage::band(band) + 9, 0.25f);
        ++band;
        // The stored order differs from the profile's: 400 and 707 come first, then 250 and 500.
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 11))
            .u24(TestImage::band(band) + 1, 400)
            .u16(TestImage::band(band) + 4, 707)
            .u24(TestImage::band(band) + 6, 250)
            .u16(TestImage::band(band) + 9, 500);
        ++band;
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(dis | 0x10 | 8))
            .u24(TestImage::band(band) + 1, 45000)
            .i16(TestImage::band(band) + 4, -120);
        ++band;
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x20 | 7))
            .u8(TestImage::band(band) + 1, 2);
        ++band;
        out_section = put_output_sections(
            t, out_section, join(design(ap2), design(lt), design(rbj), custom.sections));
    }
    // Output 2: right input, flags 1 and 4; low Q shelf, all-pass Q, Bessel
    // low-pass (slope 2, phase), Chebyshev2 high-pass (slope 7, 60 dB).
    {
        // The delay and the gain sit at the end of their ranges. The partner bits hold 2, the
        // output's own index, so there is no link.
        auto& o = p.outputs[2];
        o.source = OutputSource::Right;
        o.flag_bit1 = true;
        o.flag_bit4 = true;
        o.delay = 65535;
        o.gain = -1200;
        const ShelfQ shelf{true, 900, -90, 1100, true};
        const AllPassQ apq{true, 15000, 2500};
        o.eq_filters = {shelf, apq};
        o.low_pass =
            Crossover{CrossoverShape::Bessel, 2, BesselNormalisation::Phase, 3000, 0, true};
        // The last number depends on the shape: 600 is 60 dB for Chebyshev2, while the 50 of the
        // Chebyshev1 on output 3 is 0.5 dB.
        o.high_pass =
            Crossover{CrossoverShape::Chebyshev2, 7, BesselNormalisation::Magnitude, 400, 600, off};
        const auto at = TestImage::output(2);
        t.output_counts(2, 0, 4)
            .u16(at + 3, 65535)
            .i16(at + 5, -1200)
            .u8(at + 7, (2 << 5) | 0x10 | (2 << 2) | 0x02);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 13))
            .u24(TestImage::band(band) + 1, 900)
            .i16(TestImage::band(band) + 4, -90)
            .u16(TestImage::band(band) + 6, 1100);
        ++band;
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 10))
            .u24(TestImage::band(band) + 1, 15000)
            .u16(TestImage::band(band) + 4, 2500);
        ++band;
        // Byte 6 set to 1 selects phase normalisation; the other crossovers leave it zero. The
        // band index is used twice here, so it is advanced afterwards.
        t.crossover(band, static_cast<std::uint8_t>(en | 0x20 | 5), 0, 3000, 2, 0)
            .u8(TestImage::band(band) + 6, 1);
        ++band;
        t.crossover(band++, static_cast<std::uint8_t>(dis | 0x40 | 6), 3, 400, 7, 600);
        out_section = put_output_sections(t, out_section,
                                          join(design(shelf), design(apq),
                                               design(*o.low_pass, FilterPass::LowPass),
                                               design(*o.high_pass, FilterPass::HighPass)));
    }
    // Output 3: high Q shelf, low RBJ shelf, Chebyshev1 low-pass (slope 0,
    // 0.5 dB).
    {
        auto& o = p.outputs[3];
        o.source = OutputSource::NoSource;
        const ShelfQ shelf{true, 100, 300, 100, false};
        const ShelfRbj rbj{true, 400000, 0, true};
        o.eq_filters = {shelf, rbj};
        o.low_pass = Crossover{
            CrossoverShape::Chebyshev1, 0, BesselNormalisation::Magnitude, 25000, 50, true};
        t.output_counts(3, 0, 3).u8(TestImage::output(3) + 7, 3 << 5);
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 12))
            .u24(TestImage::band(band) + 1, 100)
            .i16(TestImage::band(band) + 4, 300)
            .u16(TestImage::band(band) + 6, 100);
        ++band;
        // The gain of this shelf is 0 and its bytes are already zero, so only the frequency is
        // written. Type 9 is the low shelf, type 8 the high one on output 1.
        t.u8(TestImage::band(band), static_cast<std::uint8_t>(en | 0x10 | 9))
            .u24(TestImage::band(band) + 1, 400000);
        ++band;
        t.crossover(band++, static_cast<std::uint8_t>(en | 0x10 | 5), 2, 25000, 0, 50);
        out_section = put_output_sections(
            t, out_section,
            join(design(shelf), design(rbj), design(*o.low_pass, FilterPass::LowPass)));
    }
    // Outputs 4 to 7: no filters; sources and names vary.
    for (std::size_t i = 4; i < 8; ++i)
        p.outputs[i].source = OutputSource::NoSource;
    p.outputs[5].source = OutputSource::Right;
    // Patching the whole byte would clear the partner bits, so the output's own index 5 is written
    // again along with the source.
    t.u8(TestImage::output(5) + 7, (5 << 5) | (2 << 2));
    p.outputs[7].name = ChannelName({'S', 'u', 'b', 0, 'x', 'y', 0, 0, 0, 0, 0, 0x7F});
    // The length is given because a view made from the bare literal would end at the embedded zero
    // and lose the x and y. Byte 19 of the header is the twelfth and last byte of the name.
    t.text(TestImage::output(7) + 8, std::string_view("Sub\0xy", 6))
        .u8(TestImage::output(7) + 19, 0x7F);

    return {p, t.bytes};
}

} // namespace dsp_protocol::test
