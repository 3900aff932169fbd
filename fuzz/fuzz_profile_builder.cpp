// Builds profiles made straight from the input, not parsed from an image, so
// that every field the builder checks can hold any value: whatever it
// builds must parse back, for either model and format version.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace dsp_protocol;

// Reads the input front to back; past its end every read gives zeros.
class Cursor {
public:
    // Only the pointer is kept, so the buffer must outlive the cursor.
    Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The bounds test comes before the index moves, so at_ stops at size_ however many reads
    // follow.
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    // The upper half is widened before the shift; left as 16 bits it would be promoted to a signed
    // int first.
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | std::uint32_t{u16()} << 16; }
    // Any bit pattern may come out, so NaN and the infinities reach the builder too.
    float f32() { return std::bit_cast<float>(u32()); }
    bool flag() { return (u8() & 1) != 0; }
    // A count that is usually small and sometimes near the area limits.
    std::size_t count(std::size_t small, std::size_t large) {
        // The top bit picks the range. With small 6 and large 64, byte 0x05 gives 5 and byte 0x83
        // gives 64 - 3 = 61. Since up to 15 is subtracted, large must be at least 15 or the result
        // wraps.
        const auto b = u8();
        return (b & 0x80) != 0 ? large - (b & 0x0F) : b % (small + 1);
    }
    [[nodiscard]] bool done() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Only the kind is forced into range; the values stay as read. The braced initialisers matter:
// they evaluate their reads left to right, so the same input always fills the same fields.
dsp::EqFilter band(Cursor& c) {
    using namespace dsp::eq;
    const bool on = c.flag();
    switch (c.u8() % 10) {
    case 0:
        return Peak{on, c.u32(), static_cast<std::int16_t>(c.u16()), c.u16()};
    case 1:
        return Notch{on, c.u32(), c.u16()};
    case 2:
        return Shelf{on, c.u32(), static_cast<std::int16_t>(c.u16()), c.u8(), c.flag()};
    case 3:
        return ShelfRbj{on, c.u32(), static_cast<std::int16_t>(c.u16()), c.flag()};
    case 4:
        return ShelfQ{on, c.u32(), static_cast<std::int16_t>(c.u16()), c.u16(), c.flag()};
    case 5:
        return AllPassFirstOrder{on, c.u32(), c.f32()};
    case 6:
        return AllPassSecondOrder{on, c.u32(), c.f32(), c.f32()};
    case 7:
        return AllPassQ{on, c.u32(), c.u16()};
    case 8:
        return LinkwitzTransform{on, c.u32(), c.u32(), c.u16(), c.u16()};
    default: {
        Custom custom{on, {}};
        const std::size_t n = c.count(9, 16);
        // Sections that make() refuses are dropped, so the band may hold fewer than n, or none at
        // all.
        for (std::size_t i = 0; i < n; ++i)
            if (auto s = dsp::SectionF32::make(c.f32(), c.f32(), c.f32(), c.f32(), c.f32()))
                custom.sections.push_back(*s);
        return custom;
    }
    }
}

// The slope takes any byte, so values no shape offers reach the builder's check as well.
std::optional<dsp::Crossover> crossover(Cursor& c) {
    if (!c.flag())
        return std::nullopt;
    return dsp::Crossover{static_cast<dsp::CrossoverShape>(c.u8() % 6),
                          c.u8(),
                          c.flag() ? dsp::BesselNormalisation::Phase
                                   : dsp::BesselNormalisation::Magnitude,
                          c.u32(),
                          c.u32(),
                          c.flag()};
}

// A filter of any length uses at most 34 bytes of input: one for the count, one for the fill value
// and 32 for the first eight taps. A fill byte of 128 gives 0.5.
std::vector<float> taps(Cursor& c, std::size_t limit) {
    const std::size_t n = c.count(64, limit);
    std::vector<float> out(n);
    // A few chosen taps; the rest repeat a small value, so long filters cost
    // little input.
    const float fill = static_cast<float>(c.u8()) / 256.0f;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = i < 8 ? c.f32() : fill;
    return out;
}

DeviceProfile profile(Cursor& c, Model model) {
    DeviceProfile p;
    p.meta.sampling_rate = c.flag() ? dsp::SampleRate::Sr192 : dsp::SampleRate::Sr96;
    p.meta.audio_output = static_cast<AudioOutput>(c.u8() % 3);
    p.meta.dac_filter_shape = static_cast<DacFilterShape>(c.u8() % 9);
    for (auto& input : p.inputs) {
        const std::size_t bands = c.count(6, 64);
        // Stopping at the end of the input keeps a large count from adding hundreds of identical
        // all-zero bands.
        for (std::size_t i = 0; i < bands && !c.done(); ++i)
            input.eq_filters.push_back(band(c));
        input.fir.taps = taps(c, 8192);
        input.fir.enabled = c.flag();
        input.gain = static_cast<std::int16_t>(c.u16());
        input.linked = c.flag();
    }
    // The flag can give a Kestavo4 profile eight outputs, so the builder also meets a count that
    // differs from the model's usual four.
    p.outputs.resize(c.flag() ? 8 : (model == Model::Kestavo4 ? 4 : 8));
    for (auto& output : p.outputs) {
        // Partners run from 0 to 9, which goes beyond the eight outputs a profile gets here at
        // most.
        if (c.flag())
            output.link_partner = c.u8() % 10;
        const std::size_t bands = c.count(6, 300);
        for (std::size_t i = 0; i < bands && !c.done(); ++i)
            output.eq_filters.push_back(band(c));
        output.low_pass = crossover(c);
        output.high_pass = crossover(c);
        output.fir.taps = taps(c, 4608);
        output.delay = c.u16();
        output.gain = static_cast<std::int16_t>(c.u16());
        output.source = static_cast<OutputSource>(c.u8() % 5);
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The model and version flags come first, one byte each, and the profile takes the rest.
    // Changing the order of reads changes what every saved input means.
    Cursor c(data, size);
    const Model model = c.flag() ? Model::Kestavo4 : Model::Kestavo8;
    const FormatVersion version = c.flag() ? FormatVersion::V1 : FormatVersion::V2;
    const DeviceProfile p = profile(c, model);
    // A refusal is a normal outcome, since most fields are unchecked up to here; only its error
    // text is exercised.
    auto built = serialise_profile(p, version, model);
    if (!built) {
        (void)to_string(built.error());
        return 0;
    }
    // The builder refuses what the parser would; so what it builds parses.
    if (!parse_profile(*built, model))
        std::abort();
    return 0;
}
