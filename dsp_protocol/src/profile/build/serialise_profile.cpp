/*
 * Turns a DeviceProfile into the fixed-size binary image in two phases. The first checks headers,
 * taps and filters, designs the filters into sections and gathers them in one ChannelPlan per
 * channel; check_side then compares the totals with the shared areas. The second allocates the
 * image and writes it with cursors that move through those areas. Channel headers hold counts and
 * no offsets, so data must be laid down in channel order without gaps.
 */
#include "dsp_protocol/profile/serialise_profile.h"

#include "../parse/read_checked.h"
#include "../records.h"
#include "band_header.h"
#include "check_filter.h"
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/image_layout.h"

#include <limits>

namespace dsp_protocol {
namespace {

using dsp::ChannelSide;
using parse::checked;

// What one channel puts into the shared areas, fully checked before any
// byte of the image is written.
struct ChannelPlan {
    // One header per filter, in the order they were added: EQ filters, then low pass, then high
    // pass.
    std::vector<build::BandHeaderBytes> bands;
    // The sections of all bands end to end, in band order. The section counts in the band headers
    // are what marks where one band stops and the next begins.
    std::vector<dsp::SectionF32> sections;
};

using Plan = base::Result<ChannelPlan, SerialiseError>;

// Carries the sampling rate and format version that design and encoding need, and appends checked
// filters to the plan it is given. After an error the plan may be half filled and must be dropped.
class Planner {
public:
    Planner(const DeviceProfile& profile, FormatVersion version)
        : rate_(profile.meta.sampling_rate), version_(version) {}

    // Runs for disabled filters too, because their taps are stored as well.
    base::Result<void, SerialiseError> check_taps(ChannelSide side, std::size_t channel,
                                                  const FirFilter& fir) const {
        for (std::size_t i = 0; i < fir.taps.size(); ++i)
            if (!records::is_finite_f32(fir.taps[i]))
                return base::Err(SerialiseError{NonFiniteTap{side, channel, i}});
        return {};
    }

    base::Result<void, SerialiseError> add_eq_filters(ChannelPlan& plan, ChannelSide side,
                                                      std::size_t channel,
                                                      const std::vector<dsp::EqFilter>& filters) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const dsp::FilterSource where = dsp::EqFilterSource{i};
            const auto& filter = filters[i];
            // Ranges come before the design, so a bad parameter is reported as such and not as a
            // failed design.
            if (auto r = build::check_eq_filter(filter); !r)
                return base::Err(
                    SerialiseError{InvalidFilter{side, channel, where, std::move(r).error()}});
            auto designed = dsp::eq_filter_sections(filter, rate_);
            if (!designed)
                return base::Err(SerialiseError{
                    FilterDesignFailed{side, channel, where, std::move(designed).error()}});
            // Must come before the header is built: the section count has to fit the version's
            // count field before it is packed into byte 0.
            BASE_TRY(add_band(plan, side, channel, where, *designed));
            plan.bands.push_back(build::eq_band_header(filter, designed->size(), version_));
        }
        return {};
    }

    base::Result<void, SerialiseError> add_crossover(ChannelPlan& plan, std::size_t channel,
                                                     const std::optional<dsp::Crossover>& c,
                                                     dsp::FilterPass pass) {
        // A missing crossover adds no band at all. One that is present but disabled is still
        // designed and stored, with its enabled flag off.
        if (!c)
            return {};
        const dsp::FilterSource where = dsp::CrossoverSource{pass};
        if (auto r = build::check_crossover(*c); !r)
            return base::Err(SerialiseError{
                InvalidFilter{ChannelSide::Output, channel, where, std::move(r).error()}});
        auto designed = dsp::design_crossover(*c, pass, rate_);
        if (!designed)
            return base::Err(SerialiseError{FilterDesignFailed{ChannelSide::Output, channel, where,
                                                               std::move(designed).error()}});
        BASE_TRY(add_band(plan, ChannelSide::Output, channel, where, *designed));
        plan.bands.push_back(build::crossover_band_header(*c, pass, designed->size(), version_));
        return {};
    }

private:
    base::Result<void, SerialiseError> add_band(ChannelPlan& plan, ChannelSide side,
                                                std::size_t channel, dsp::FilterSource where,
                                                const std::vector<dsp::SectionF32>& sections) {
        const auto max = records::max_band_sections(version_);
        if (sections.size() > max)
            return base::Err(
                SerialiseError{TooManyFilterSections{side, channel, where, sections.size(), max}});
        // Reached after the limit test, so a refused band adds no sections.
        plan.sections.insert(plan.sections.end(), sections.begin(), sections.end());
        return {};
    }

    dsp::SampleRate rate_;
    FormatVersion version_;
};

base::Result<void, SerialiseError> check_header(const ProfileMeta& meta, Model model) {
    auto refuse = [](ProfileMetaError e) {
        return base::Err(SerialiseError{InvalidProfileHeader{e}});
    };
    // The enums are compared as raw numbers because they can hold values without an enumerator.
    // The limits match the bits available in image byte 1: one for the output, one for the rate,
    // three for the filter shape.
    if (auto raw = static_cast<std::uint8_t>(meta.audio_output); raw > 1)
        return refuse(ParseAudioOutput{raw});
    if (auto raw = static_cast<std::uint8_t>(meta.sampling_rate); raw > 1)
        return refuse(ParseSamplingRate{raw});
    if (auto raw = static_cast<std::uint8_t>(meta.dac_filter_shape); raw > 7)
        return refuse(ParseDacFilterShape{raw});
    // This shape fits the three bits but is refused on this model.
    if (model == Model::Kestavo8 &&
        meta.dac_filter_shape == DacFilterShape::LinearPhaseFastRollOffLowRipple)
        return refuse(InvalidDacFilterShape{});
    if (auto byte = meta.name.first_non_ascii())
        return refuse(ParseProfileName{NonAsciiChar{*byte}});
    return {};
}

base::Result<void, SerialiseError> check_gain(ChannelSide side, std::size_t channel,
                                              std::int16_t gain) {
    if (!records::gain_valid(gain))
        return base::Err(SerialiseError{InvalidChannelHeader{side, channel, ParseGain{gain}}});
    return {};
}

base::Result<void, SerialiseError> check_output_header(std::size_t channel,
                                                       const OutputChannel& output) {
    BASE_TRY(check_gain(ChannelSide::Output, channel, output.gain));
    if (auto byte = output.name.first_non_ascii())
        return base::Err(SerialiseError{InvalidChannelHeader{
            ChannelSide::Output, channel, ParseChannelName{NonAsciiChar{*byte}}}});
    if (auto raw = static_cast<std::uint8_t>(output.source); raw > 3)
        return base::Err(SerialiseError{
            InvalidChannelHeader{ChannelSide::Output, channel, ParseChannelSource{raw}}});
    // The partner goes into the top three bits of the flags byte. An index of 8 would be shifted
    // to 256 and lost in the cast, leaving a link to output 0.
    if (output.link_partner && *output.link_partner >= image::output_header_slots)
        return base::Err(SerialiseError{LinkPartnerOutOfRange{channel, *output.link_partner}});
    return {};
}

// One side's totals against its areas, and each channel's band count against
// its header field.
template <class Channel>
base::Result<void, SerialiseError>
check_side(ChannelSide side, const std::vector<const Channel*>& channels,
           const std::vector<ChannelPlan>& plans, std::size_t tap_capacity, std::size_t band_limit,
           std::size_t section_capacity) {
    // Totals are compared after the loop, so a channel with too many bands is reported ahead of an
    // overfull area.
    std::size_t taps = 0;
    std::size_t bands = 0;
    std::size_t sections = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        taps += channels[i]->fir.taps.size();
        bands += plans[i].bands.size();
        sections += plans[i].sections.size();
        // The header keeps this count in one byte, where 256 would be stored as 0.
        if (plans[i].bands.size() > std::numeric_limits<std::uint8_t>::max())
            return base::Err(
                SerialiseError{ChannelBandCountOverflow{side, i, plans[i].bands.size()}});
    }
    if (taps > tap_capacity)
        return base::Err(
            SerialiseError{AreaCapacityExceeded{side, ImageArea::FirTaps, taps, tap_capacity}});
    if (bands > band_limit)
        return base::Err(
            SerialiseError{AreaCapacityExceeded{side, ImageArea::Bands, bands, band_limit}});
    if (sections > section_capacity)
        return base::Err(SerialiseError{
            AreaCapacityExceeded{side, ImageArea::Sections, sections, section_capacity}});
    return {};
}

// Running write positions in the shared areas.
struct Cursor {
    // All three are byte offsets, not element counts. The write helpers take them by reference and
    // leave them just past what they wrote, ready for the next channel.
    std::size_t fir;
    std::size_t band;
    std::size_t section;
};

void write_taps(base::ByteWriter& image, std::size_t& at, const FirFilter& fir) {
    // Taps are stored last first: {1, 2, 3} is written as 3, 2, 1.
    for (auto tap = fir.taps.rbegin(); tap != fir.taps.rend(); ++tap) {
        checked(image.write_at(at, *tap));
        at += image::tap_size;
    }
}

void write_bands(base::ByteWriter& image, std::size_t& at, const ChannelPlan& plan) {
    for (const auto& band : plan.bands) {
        checked(image.bytes_at(at, band));
        at += image::band_header_size;
    }
}

// Takes the position by value, unlike the other helpers; the caller advances by the full section
// size, which may be larger than the words written.
void write_words(base::ByteWriter& image, std::size_t at, const records::StoredWords& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        checked(image.write_at(at + 4 * k, words[k]));
}

void write_input_sections(base::ByteWriter& image, std::size_t& at,
                          const std::vector<dsp::SectionF32>& sections, FormatVersion version) {
    std::size_t i = 0;
    if (version == FormatVersion::V1) {
        // Consecutive pairs are stored word by word: A b0, B b0, A b1, ...
        for (; i + 1 < sections.size(); i += 2) {
            // Word k of A goes to at + 8k and word k of B to at + 8k + 4. Pairs are formed over
            // the channel's whole section list, so one may join the last section of one band with
            // the first of the next, but not sections of two channels.
            auto a = records::input_words(sections[i]);
            auto b = records::input_words(sections[i + 1]);
            for (std::size_t k = 0; k < a.size(); ++k) {
                checked(image.write_at(at + 8 * k, a[k]));
                checked(image.write_at(at + 8 * k + 4, b[k]));
            }
            // The pair fills the same space as two plain sections, so the layout does not change
            // the area's capacity.
            at += 2 * image::input_section_size;
        }
    }
    // Continues from i: for V1 this is the odd section left over, for example the third of three,
    // and for other versions it is the whole list.
    for (; i < sections.size(); ++i) {
        write_words(image, at, records::input_words(sections[i]));
        at += image::input_section_size;
    }
}

void write_output_sections(base::ByteWriter& image, std::size_t& at,
                           const std::vector<dsp::SectionF32>& sections) {
    // Output sections are stored plainly in every version, which is why no version is passed in.
    for (const auto& section : sections) {
        // The last two words of the 28-byte form stay zero.
        write_words(image, at, records::output_words(section));
        at += image::output_section_size;
    }
}

std::uint8_t input_flags(const InputChannel& input) {
    unsigned flags = 0;
    // An empty filter counts as enabled, so the bit is clear only when there are taps and they are
    // switched off.
    if (input.fir.enabled || input.fir.taps.empty())
        flags |= 0x10;
    if (input.linked)
        flags |= 0x08;
    if (input.flag_bit1)
        flags |= 0x02;
    if (input.flag_bit0)
        flags |= 0x01;
    return static_cast<std::uint8_t>(flags);
}

std::uint8_t output_flags(const OutputChannel& output, std::size_t index) {
    // An output without a partner is stored as linked with itself: output 2 gives 2 << 5, or 0x40.
    // An explicit link to itself gives the same byte.
    auto partner = output.link_partner ? *output.link_partner : static_cast<std::uint32_t>(index);
    unsigned flags = partner << 5;
    if (output.flag_bit4)
        flags |= 0x10;
    // The source mask starts at bit 2 and must fit in two bits, or it would run into flag_bit4.
    flags |= static_cast<unsigned>(output_source_mask(output.source)) << 2;
    if (output.flag_bit1)
        flags |= 0x02;
    if (output.flag_bit0)
        flags |= 0x01;
    return static_cast<std::uint8_t>(flags);
}

} // namespace

base::Result<base::Bytes, SerialiseError> serialise_profile(const DeviceProfile& profile,
                                                            FormatVersion version, Model model) {
    // Tested before anything else, so later code can take one plan and one header per output of
    // the model.
    const auto expected_outputs = output_channel_count(model);
    if (profile.outputs.size() != expected_outputs)
        return base::Err(
            SerialiseError{OutputCountMismatch{model, expected_outputs, profile.outputs.size()}});
    BASE_TRY(check_header(profile.meta, model));

    // Check and design everything first, so that a refused profile writes
    // nothing at all.
    Planner planner(profile, version);
    std::vector<ChannelPlan> input_plans(profile.inputs.size());
    std::vector<const InputChannel*> inputs;
    for (std::size_t i = 0; i < profile.inputs.size(); ++i) {
        const auto& input = profile.inputs[i];
        // Points into the caller's profile, which outlives this call, so taps are not copied for
        // check_side.
        inputs.push_back(&input);
        BASE_TRY(check_gain(ChannelSide::Input, i, input.gain));
        BASE_TRY(planner.check_taps(ChannelSide::Input, i, input.fir));
        BASE_TRY(planner.add_eq_filters(input_plans[i], ChannelSide::Input, i, input.eq_filters));
    }
    std::vector<ChannelPlan> output_plans(profile.outputs.size());
    std::vector<const OutputChannel*> outputs;
    for (std::size_t i = 0; i < profile.outputs.size(); ++i) {
        const auto& output = profile.outputs[i];
        outputs.push_back(&output);
        BASE_TRY(check_output_header(i, output));
        BASE_TRY(planner.check_taps(ChannelSide::Output, i, output.fir));
        auto& plan = output_plans[i];
        BASE_TRY(planner.add_eq_filters(plan, ChannelSide::Output, i, output.eq_filters));
        // EQ filters, low pass, high pass: this order becomes the order of the bands and sections
        // in the image.
        BASE_TRY(planner.add_crossover(plan, i, output.low_pass, dsp::FilterPass::LowPass));
        BASE_TRY(planner.add_crossover(plan, i, output.high_pass, dsp::FilterPass::HighPass));
    }
    // Runs after all channels are planned, so a bad filter in a late channel is reported ahead of
    // an overfull area. Inputs are judged before outputs.
    BASE_TRY(check_side(ChannelSide::Input, inputs, input_plans, image::input_fir_capacity,
                        image::input_band_limit, image::input_section_capacity));
    BASE_TRY(check_side(ChannelSide::Output, outputs, output_plans, image::output_fir_capacity,
                        image::output_band_limit, image::output_section_capacity));

    // The zero fill is part of the format: unused header slots, the rest of each area and the
    // padding of output sections are not written again.
    base::Bytes bytes(image::size, 0);
    // This variable has the same name as the image namespace. A name before :: is looked up among
    // namespaces and types, so image::name_offset still finds the constant.
    base::ByteWriter image(bytes);
    const auto& meta = profile.meta;
    checked(image.write_at(0, static_cast<std::uint8_t>(version)));
    // The filter shape takes bits 3 to 5, the rate bit 2 and the output bit 0. Shape 3, rate 1 and
    // output 0 give 24 + 4 + 0 = 28.
    checked(image.write_at(
        1, static_cast<std::uint8_t>(static_cast<unsigned>(meta.dac_filter_shape) * 8 +
                                     static_cast<unsigned>(meta.sampling_rate) * 4 +
                                     static_cast<unsigned>(meta.audio_output))));
    checked(image.bytes_at(image::name_offset, meta.name.bytes()));

    Cursor cursor{image::input_fir_offset, image::band_offset, image::input_section_offset};
    for (std::size_t i = 0; i < profile.inputs.size(); ++i) {
        const auto& input = profile.inputs[i];
        const auto at = image::input_header_offset + i * image::input_header_size;
        // Input header layout: tap count in bytes 0 and 1, band count in 2, gain in 3 and 4, flags
        // in 5.
        checked(image.write_at(at, static_cast<std::uint16_t>(input.fir.taps.size())));
        checked(image.write_at(at + 2, static_cast<std::uint8_t>(input_plans[i].bands.size())));
        checked(image.write_at(at + 3, input.gain));
        checked(image.write_at(at + 5, input_flags(input)));
        // These calls must stay in the channel loop, as the position of one channel's data follows
        // from the counts of those before it.
        write_taps(image, cursor.fir, input.fir);
        write_bands(image, cursor.band, input_plans[i]);
        write_input_sections(image, cursor.section, input_plans[i].sections, version);
    }

    // Taps and sections of outputs have areas of their own. The band cursor is left alone, so
    // output bands follow directly after the last input band.
    cursor.fir = image::output_fir_offset;
    cursor.section = image::output_section_offset;
    for (std::size_t i = 0; i < profile.outputs.size(); ++i) {
        const auto& output = profile.outputs[i];
        const auto at = image::output_header_offset + i * image::output_header_size;
        // The start matches the input header, but a delay in bytes 3 and 4 moves the gain to 5 and
        // the flags to 7; the name begins at 8.
        checked(image.write_at(at, static_cast<std::uint16_t>(output.fir.taps.size())));
        checked(image.write_at(at + 2, static_cast<std::uint8_t>(output_plans[i].bands.size())));
        checked(image.write_at(at + 3, output.delay));
        checked(image.write_at(at + 5, output.gain));
        checked(image.write_at(at + 7, output_flags(output, i)));
        checked(image.bytes_at(at + 8, output.name.bytes()));
        // Same rule as in input_flags, but stored in a byte of its own: partner, source and the
        // three flag bits already fill all eight bits of byte 7.
        if (output.fir.enabled || output.fir.taps.empty())
            checked(image.write_at(at + 20, std::uint8_t{0x02}));
        write_taps(image, cursor.fir, output.fir);
        write_bands(image, cursor.band, output_plans[i]);
        write_output_sections(image, cursor.section, output_plans[i].sections);
    }
    return bytes;
}

} // namespace dsp_protocol
