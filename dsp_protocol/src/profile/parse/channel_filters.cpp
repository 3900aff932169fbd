#include "channel_filters.h"

#include "../records.h"
#include "dsp_protocol/profile/image_layout.h"
#include "read_checked.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace dsp_protocol::parse {
namespace {

using records::BandType;

base::Result<std::uint32_t, EqFilterError> frequency_at(const base::ByteReader& band,
                                                        std::size_t offset) {
    auto raw = checked(band.u24_at(offset));
    if (!records::frequency_valid(raw))
        return base::Err(EqFilterError{ParseFrequency{raw}});
    return raw;
}

base::Result<std::int16_t, EqFilterError> gain_at(const base::ByteReader& band,
                                                  std::size_t offset) {
    auto raw = checked(band.i16_at(offset));
    if (!records::gain_valid(raw))
        return base::Err(EqFilterError{ParseGain{raw}});
    return raw;
}

base::Result<std::uint16_t, EqFilterError> q_at(const base::ByteReader& band, std::size_t offset) {
    auto raw = checked(band.u16_at(offset));
    if (!records::q_valid(raw))
        return base::Err(EqFilterError{ParseQFactor{raw}});
    return raw;
}

base::Result<std::uint8_t, EqFilterError> slope_at(const base::ByteReader& band,
                                                   std::size_t offset) {
    auto raw = checked(band.u8_at(offset));
    if (raw > records::max_slope)
        return base::Err(EqFilterError{ParseSlope{raw}});
    return raw;
}

base::Result<float, EqFilterError> coefficient_at(const base::ByteReader& band,
                                                  std::size_t offset) {
    auto value = checked(band.f32_at(offset));
    if (!records::is_finite_f32(value))
        return base::Err(EqFilterError{ParseFinitef32{}});
    return value;
}

// One non-crossover, non-custom band's parameters, checked in the order
// frequency, slope or first coefficient, gain, Q.
base::Result<dsp::EqFilter, EqFilterError> parse_eq_parameters(BandType type, bool enabled,
                                                               const base::ByteReader& band) {
    switch (type) {
    case BandType::Peak: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto gain = BASE_TRY(gain_at(band, 4));
        auto q = BASE_TRY(q_at(band, 6));
        return dsp::EqFilter{dsp::eq::Peak{enabled, frequency, gain, q}};
    }
    case BandType::Notch: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto q = BASE_TRY(q_at(band, 4));
        return dsp::EqFilter{dsp::eq::Notch{enabled, frequency, q}};
    }
    case BandType::HighShelf:
    case BandType::LowShelf: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto slope = BASE_TRY(slope_at(band, 4));
        auto gain = BASE_TRY(gain_at(band, 5));
        return dsp::EqFilter{
            dsp::eq::Shelf{enabled, frequency, gain, slope, type == BandType::LowShelf}};
    }
    case BandType::AllPass: {
        auto form = checked(band.u8_at(1));
        auto frequency = BASE_TRY(frequency_at(band, 2));
        auto c1 = BASE_TRY(coefficient_at(band, 5));
        if (form != records::all_pass_second_order_form)
            return dsp::EqFilter{dsp::eq::AllPassFirstOrder{enabled, frequency, c1}};
        auto c2 = BASE_TRY(coefficient_at(band, 9));
        return dsp::EqFilter{dsp::eq::AllPassSecondOrder{enabled, frequency, c1, c2}};
    }
    case BandType::HighShelfRbj:
    case BandType::LowShelfRbj: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto gain = BASE_TRY(gain_at(band, 4));
        return dsp::EqFilter{
            dsp::eq::ShelfRbj{enabled, frequency, gain, type == BandType::LowShelfRbj}};
    }
    case BandType::AllPassQ: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto q = BASE_TRY(q_at(band, 4));
        return dsp::EqFilter{dsp::eq::AllPassQ{enabled, frequency, q}};
    }
    case BandType::LinkwitzTransform: {
        auto f0 = BASE_TRY(frequency_at(band, 1));
        auto q0 = BASE_TRY(q_at(band, 4));
        auto fp = BASE_TRY(frequency_at(band, 6));
        auto qp = BASE_TRY(q_at(band, 9));
        return dsp::EqFilter{dsp::eq::LinkwitzTransform{enabled, f0, fp, q0, qp}};
    }
    case BandType::HighShelfQ:
    case BandType::LowShelfQ: {
        auto frequency = BASE_TRY(frequency_at(band, 1));
        auto gain = BASE_TRY(gain_at(band, 4));
        auto q = BASE_TRY(q_at(band, 6));
        return dsp::EqFilter{
            dsp::eq::ShelfQ{enabled, frequency, gain, q, type == BandType::LowShelfQ}};
    }
    case BandType::LowPassCrossover:
    case BandType::HighPassCrossover:
    case BandType::Custom:
        break;
    }
    base::panic("crossover and custom bands are decoded apart from the parameter bands");
}

// Reads `count` stored sections of the side's form, checking every word.
base::Result<void, EqFilterError> read_stored_sections(base::ByteReader& sections,
                                                       std::size_t count, Side side,
                                                       std::vector<records::StoredWords>& words) {
    const std::size_t size =
        side == Side::Input ? image::input_section_size : image::output_section_size;
    const std::size_t capacity =
        side == Side::Input ? image::input_section_capacity : image::output_section_capacity;
    // A hostile image can claim more sections than the area holds; refuse it
    // before reading any of them.
    const std::size_t already = sections.position() / size;
    if (count > capacity - already)
        return base::Err(
            EqFilterError{ParseSecondOrderSection{SectionAreaExceeded{already + count, capacity}}});
    words.resize(count);
    for (auto& section : words) {
        auto record = base::ByteReader(checked(sections.bytes(size)));
        for (std::size_t k = 0; k < section.size(); ++k) {
            section[k] = checked(record.f32_at(4 * k));
            if (!records::is_finite_f32(section[k]))
                return base::Err(EqFilterError{ParseSecondOrderSection{ParseFinitef32{}}});
        }
    }
    return {};
}

// Input sections of a V1 image are stored in pairs, word by word.
void undo_pair_interleave(std::vector<records::StoredWords>& words) {
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        std::array<float, 10> flat{};
        std::copy(words[i].begin(), words[i].end(), flat.begin());
        std::copy(words[i + 1].begin(), words[i + 1].end(), flat.begin() + 5);
        for (std::size_t k = 0; k < 5; ++k) {
            words[i][k] = flat[2 * k];
            words[i + 1][k] = flat[2 * k + 1];
        }
    }
}

} // namespace

base::Result<FirFilter, FirFilterError> parse_fir_taps(base::ByteReader& fir, std::size_t count,
                                                       bool enabled) {
    // The block holds the last tap first; walking it backwards gives the
    // filter's order. Any non-finite tap fails the same way, so the walking
    // order does not change the outcome.
    const base::ByteSpan block = checked(fir.bytes(count * 4));
    FirFilter filter;
    filter.taps.resize(count);
    // One pass over the bounds-checked block: little-endian words, last tap
    // first, without a bounds check per tap.
    const std::uint8_t* at = block.data() + 4 * count;
    for (std::size_t i = 0; i < count; ++i) {
        at -= 4;
        const std::uint32_t bits =
            static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
        filter.taps[i] = std::bit_cast<float>(bits);
        if (!records::is_finite_f32(filter.taps[i]))
            return base::Err(FirFilterError{NonFiniteCoefficient{}});
    }
    filter.enabled = enabled || count == 0;
    return filter;
}

base::Result<dsp::Crossover, CrossoverParamsError>
parse_crossover(base::ByteSpan bytes, dsp::CrossoverShape shape, bool enabled) {
    base::ByteReader band(bytes);
    dsp::Crossover crossover;
    crossover.shape = shape;
    crossover.enabled = enabled;
    crossover.parameter = 0;
    crossover.normalisation = dsp::BesselNormalisation::Magnitude;

    crossover.frequency = checked(band.u24_at(2));
    if (!records::frequency_valid(crossover.frequency))
        return base::Err(CrossoverParamsError{ParseFrequency{crossover.frequency}});

    crossover.slope = checked(band.u8_at(5));
    const auto max_slope =
        shape == dsp::CrossoverShape::LinkwitzRiley ? records::max_lr_slope : records::max_slope;
    if (crossover.slope > max_slope)
        return base::Err(CrossoverParamsError{ParseSlope{crossover.slope}});

    switch (shape) {
    case dsp::CrossoverShape::Bessel: {
        auto raw = checked(band.u8_at(6));
        if (raw > records::max_bessel_normalisation)
            return base::Err(CrossoverParamsError{ParseBesselNormalisation{raw}});
        crossover.normalisation = dsp::bessel_normalisation_from_bits(raw);
        break;
    }
    case dsp::CrossoverShape::Chebyshev1: {
        auto raw = checked(band.u32_at(6));
        if (raw < records::min_cheby_ripple || raw > records::max_cheby_ripple)
            return base::Err(CrossoverParamsError{ParseChebyRippleError{raw}});
        crossover.parameter = raw;
        break;
    }
    case dsp::CrossoverShape::Chebyshev2: {
        auto raw = checked(band.u32_at(6));
        if (raw < records::min_cheby_attenuation || raw > records::max_cheby_attenuation)
            return base::Err(CrossoverParamsError{ParseChebyAttenuationError{raw}});
        crossover.parameter = raw;
        break;
    }
    case dsp::CrossoverShape::Butterworth:
    case dsp::CrossoverShape::LinkwitzRiley:
        break;
    }
    return crossover;
}

base::Result<ChannelFilters, EqFilterError>
parse_channel_filters(base::ByteReader& bands, base::ByteReader& sections, std::size_t band_count,
                      FormatVersion version, Side side, Scratch& scratch) {
    // Band headers first: a bad type code wins over bad sections.
    auto& headers = scratch.headers;
    headers.clear();
    std::size_t section_total = 0;
    for (std::size_t i = 0; i < band_count; ++i) {
        auto bytes = checked(bands.bytes(image::band_header_size));
        auto control = records::decode_band_control(bytes[0], version);
        if (control.type_code > records::highest_band_type)
            return base::Err(EqFilterError{ParseBandHeader{InvalidFilterType{control.type_code}}});
        section_total += control.section_count;
        headers.push_back({control, bytes});
    }

    auto& words = scratch.words;
    BASE_TRY(read_stored_sections(sections, section_total, side, words));
    if (side == Side::Input && version == FormatVersion::V1)
        undo_pair_interleave(words);

    ChannelFilters filters;
    filters.eq_filters.reserve(headers.size());
    std::size_t next_section = 0;
    for (const auto& header : headers) {
        const auto first = next_section;
        next_section += header.control.section_count;
        const auto type = static_cast<BandType>(header.control.type_code);
        const bool enabled = header.control.enabled;
        base::ByteReader band(header.bytes);

        if (type == BandType::Custom) {
            dsp::eq::Custom custom;
            custom.enabled = enabled;
            custom.sections.reserve(header.control.section_count);
            for (auto i = first; i < next_section; ++i)
                custom.sections.push_back(side == Side::Input
                                              ? records::section_from_input_words(words[i])
                                              : records::section_from_output_words(words[i]));
            filters.eq_filters.emplace_back(std::move(custom));
        } else if (type == BandType::LowPassCrossover || type == BandType::HighPassCrossover) {
            auto shape_code = checked(band.u8_at(1));
            if (shape_code > records::max_crossover_shape)
                return base::Err(EqFilterError{ParseCrossoverShape{shape_code}});
            auto crossover = parse_crossover(header.bytes,
                                             static_cast<dsp::CrossoverShape>(shape_code), enabled);
            if (!crossover)
                return base::Err(EqFilterError{ParseCrossoverParams{std::move(crossover).error()}});
            // A later crossover band of the same side replaces an earlier one.
            (type == BandType::LowPassCrossover ? filters.low_pass : filters.high_pass) =
                *crossover;
        } else {
            filters.eq_filters.push_back(BASE_TRY(parse_eq_parameters(type, enabled, band)));
        }
    }
    return filters;
}

} // namespace dsp_protocol::parse
