/*
 * Encodes an EQ filter or a crossover as a fixed-size band header. Byte 0 packs type, section
 * count, enabled flag and version; the parameters follow at offsets that depend on the type.
 * eq_band_header picks the layout by visiting the filter variant, while crossover_band_header
 * writes a common start and then a part chosen by shape. Both fill the bytes through HeaderWriter.
 */
#include "band_header.h"

#include "../parse/read_checked.h"
#include "../records.h"
#include "base/bytes.h"

namespace dsp_protocol::build {
namespace {

using parse::checked;
using records::BandType;

// Fills one header; the parameter offsets mirror the parser's.
class HeaderWriter {
public:
    // Byte 0 is complete from here on, so setters must start at offset 1.
    HeaderWriter(BandType type, std::size_t count, bool enabled, FormatVersion version) {
        bytes_[0] = records::encode_band_control(type, count, enabled, version);
    }
    // The setter's parameter type fixes how many bytes are stored, because put takes its width
    // from the deduced type. Calling put with a plain integer literal would deduce int and could
    // overwrite the next field.
    HeaderWriter& u8(std::size_t at, std::uint8_t v) { return put(at, v); }
    HeaderWriter& u16(std::size_t at, std::uint16_t v) { return put(at, v); }
    HeaderWriter& i16(std::size_t at, std::int16_t v) { return put(at, v); }
    HeaderWriter& u32(std::size_t at, std::uint32_t v) { return put(at, v); }
    HeaderWriter& f32(std::size_t at, float v) { return put(at, v); }
    // C++ has no 24-bit integer type for put to deduce, hence the separate path.
    HeaderWriter& u24(std::size_t at, std::uint32_t v) {
        checked(base::ByteWriter(bytes_).u24_at(at, v));
        return *this;
    }
    BandHeaderBytes done() const { return bytes_; }

private:
    template <class T>
    HeaderWriter& put(std::size_t at, T v) {
        checked(base::ByteWriter(bytes_).write_at(at, v));
        return *this;
    }
    // Starts zeroed, so bytes that a layout does not use are stored as zero.
    BandHeaderBytes bytes_{};
};

// Visitor with one overload per filter type. The count comes from the designed sections, not from
// the filter, so it is handed in from outside.
struct EqHeader {
    std::size_t count;
    FormatVersion version;

    HeaderWriter start(BandType type, bool enabled) const {
        return HeaderWriter(type, count, enabled, version);
    }

    BandHeaderBytes operator()(const dsp::eq::Peak& f) const {
        // Frequency takes bytes 1 to 3, gain 4 and 5, q 6 and 7.
        return start(BandType::Peak, f.enabled)
            .u24(1, f.frequency)
            .i16(4, f.gain)
            .u16(6, f.q)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::Notch& f) const {
        return start(BandType::Notch, f.enabled).u24(1, f.frequency).u16(4, f.q).done();
    }
    BandHeaderBytes operator()(const dsp::eq::Shelf& f) const {
        // The one-byte order sits before the gain and pushes it to offset 5; the other two shelf
        // kinds have their gain at 4.
        return start(f.low ? BandType::LowShelf : BandType::HighShelf, f.enabled)
            .u24(1, f.frequency)
            .u8(4, f.order)
            .i16(5, f.gain)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::ShelfRbj& f) const {
        return start(f.low ? BandType::LowShelfRbj : BandType::HighShelfRbj, f.enabled)
            .u24(1, f.frequency)
            .i16(4, f.gain)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::ShelfQ& f) const {
        return start(f.low ? BandType::LowShelfQ : BandType::HighShelfQ, f.enabled)
            .u24(1, f.frequency)
            .i16(4, f.gain)
            .u16(6, f.q)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::AllPassFirstOrder& f) const {
        // Both all-pass forms with explicit coefficients share one band type, and byte 1 tells
        // them apart: 0 here, all_pass_second_order_form below. It shifts the frequency to offset
        // 2.
        return start(BandType::AllPass, f.enabled).u8(1, 0).u24(2, f.frequency).f32(5, f.a1).done();
    }
    BandHeaderBytes operator()(const dsp::eq::AllPassSecondOrder& f) const {
        return start(BandType::AllPass, f.enabled)
            .u8(1, records::all_pass_second_order_form)
            .u24(2, f.frequency)
            .f32(5, f.a1)
            .f32(9, f.a2)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::AllPassQ& f) const {
        return start(BandType::AllPassQ, f.enabled).u24(1, f.frequency).u16(4, f.q).done();
    }
    BandHeaderBytes operator()(const dsp::eq::LinkwitzTransform& f) const {
        // Two frequency and q pairs without a gap: bytes 1 to 5 for f0 and q0, 6 to 10 for fp and
        // qp.
        return start(BandType::LinkwitzTransform, f.enabled)
            .u24(1, f.f0)
            .u16(4, f.q0)
            .u24(6, f.fp)
            .u16(9, f.qp)
            .done();
    }
    BandHeaderBytes operator()(const dsp::eq::Custom& f) const {
        // The count is repeated in byte 1.
        return start(BandType::Custom, f.enabled).u8(1, static_cast<std::uint8_t>(count)).done();
    }
};

} // namespace

BandHeaderBytes eq_band_header(const dsp::EqFilter& filter, std::size_t section_count,
                               FormatVersion version) {
    return std::visit(EqHeader{section_count, version}, filter);
}

BandHeaderBytes crossover_band_header(const dsp::Crossover& c, dsp::FilterPass pass,
                                      std::size_t section_count, FormatVersion version) {
    auto type =
        pass == dsp::FilterPass::LowPass ? BandType::LowPassCrossover : BandType::HighPassCrossover;
    HeaderWriter header(type, section_count, c.enabled, version);
    // This part is the same for all shapes: shape in byte 1, frequency in 2 to 4, slope in 5. What
    // follows from byte 6 can be read only once the shape is known.
    header.u8(1, static_cast<std::uint8_t>(c.shape)).u24(2, c.frequency).u8(5, c.slope);
    switch (c.shape) {
    case dsp::CrossoverShape::Bessel:
        header.u8(6, static_cast<std::uint8_t>(c.normalisation));
        break;
    case dsp::CrossoverShape::Chebyshev1:
    case dsp::CrossoverShape::Chebyshev2:
        // The four bytes hold a ripple for Chebyshev1 and an attenuation for Chebyshev2;
        // check_crossover_params applies a different range to each.
        header.u32(6, c.parameter);
        break;
    // Nothing more to store, so bytes 6 to 15 stay zero.
    case dsp::CrossoverShape::Butterworth:
    case dsp::CrossoverShape::LinkwitzRiley:
        break;
    }
    return header.done();
}

} // namespace dsp_protocol::build
