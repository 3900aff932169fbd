/*
 * Decodes a whole profile image into a DeviceProfile, or returns the first refusal wrapped in the
 * error types of the steps that led to it. The image length is checked first, then come the meta
 * header, the input headers and the output headers, which give each channel's tap and band counts.
 * Only then are the filters read, channel by channel, from streams that successive channels share,
 * so the order of channels decides which records each one gets. Refusals of the image's content
 * return as errors, while a read outside the bounded areas panics through checked.
 */
#include "dsp_protocol/profile/parse_profile.h"

#include "../records.h"
#include "channel_filters.h"
#include "dsp_protocol/profile/image_layout.h"
#include "read_checked.h"

#include <array>
#include <optional>

namespace dsp_protocol {
namespace {

using parse::checked;

// What the rest of the parse needs from the start of the image: the version steers how later flags
// and band records are decoded, the meta goes into the result as it is.
struct Header {
    FormatVersion version;
    ProfileMeta meta;
};

// The counts live only during parsing. They are kept beside the channel because the taps and bands
// sit in other areas of the image, and their totals must be checked before any are read.
struct InputHeader {
    std::size_t taps;
    std::size_t bands;
    InputChannel channel; // filters still empty
};

struct OutputHeader {
    std::size_t taps;
    std::size_t bands;
    OutputChannel channel; // filters still empty
};

// Copies the N bytes at offset into a fixed name and refuses it if one byte is not ASCII,
// reporting that byte. The span must lie inside the image, or checked panics.
template <std::size_t N>
base::Result<FixedName<N>, NameError> parse_name(const base::ByteReader& image,
                                                 std::size_t offset) {
    auto bytes = checked(image.bytes_at(offset, N));
    std::array<std::uint8_t, N> held{};
    std::copy(bytes.begin(), bytes.end(), held.begin());
    FixedName<N> name(held);
    if (auto byte = name.first_non_ascii())
        return base::Err(NameError{NonAsciiChar{*byte}});
    return name;
}

base::Result<Header, ProfileMetaError> parse_header(const base::ByteReader& image, Model model) {
    // The version is tested before the cast further down, so no number above V2 becomes a
    // FormatVersion.
    auto version = checked(image.u8_at(0));
    if (version > static_cast<std::uint8_t>(FormatVersion::V2))
        return base::Err(ProfileMetaError{ParseProfileVersion{version}});

    // Bits 6-7 are not read.
    auto flags = checked(image.u8_at(1));
    // The flag byte packs three fields. For example, 0x2D is binary 00101101: bits 0-1 give audio
    // output 1, bit 2 gives sampling rate 1 and bits 3-5 give filter shape 5. Two bits can hold
    // more than the known outputs, hence the range test that follows.
    auto audio_output = static_cast<std::uint8_t>(flags & 0x03);
    if (audio_output > static_cast<std::uint8_t>(AudioOutput::Spdif))
        return base::Err(ProfileMetaError{ParseAudioOutput{audio_output}});
    auto shape = static_cast<DacFilterShape>((flags >> 3) & 0x07);
    // This one filter shape is refused for the Kestavo8 only; another model keeps it.
    if (model == Model::Kestavo8 && shape == DacFilterShape::LinearPhaseFastRollOffLowRipple)
        return base::Err(ProfileMetaError{InvalidDacFilterShape{}});

    // The name is read after the flag checks, so an image with both a bad flag field and a bad
    // name reports the flag field.
    const ProfileName name = BASE_TRY_WRAP(parse_name<ProfileName::size>(image, image::name_offset),
                                           ProfileMetaError, ParseProfileName);

    Header header{static_cast<FormatVersion>(version), {}};
    header.meta.name = name;
    header.meta.sampling_rate = static_cast<dsp::SampleRate>((flags >> 2) & 0x01);
    header.meta.audio_output = static_cast<AudioOutput>(audio_output);
    header.meta.dac_filter_shape = shape;
    return header;
}

// Reads one fixed-size input record: taps at byte 0, bands at 2, gain at 3 and flags at 5. The
// caller keeps index below 2. The counts are taken as stored here and are bounded later, when the
// whole side is summed.
base::Result<InputHeader, InputChannelHeaderError>
parse_input_header(const base::ByteReader& image, std::size_t index, FormatVersion version) {
    const auto at = image::input_header_offset + index * image::input_header_size;
    InputHeader header{};
    header.taps = checked(image.u16_at(at));
    header.bands = checked(image.u8_at(at + 2));
    auto gain = checked(image.i16_at(at + 3));
    // Gain must lie in -1200 to 300, both ends included: 300 passes, 301 is refused with the value
    // in the error.
    if (!records::gain_valid(gain))
        return base::Err(InputChannelHeaderError{ParseGain{gain}});
    auto flags = checked(image.u8_at(at + 5));
    auto& channel = header.channel;
    channel.gain = gain;
    channel.flag_bit0 = (flags & 0x01) != 0;
    channel.flag_bit1 = (flags & 0x02) != 0;
    channel.linked = (flags & 0x08) != 0;
    // Bit 4 decides only in V2. A V1 image has its FIR filter enabled whatever that bit holds.
    channel.fir.enabled = version == FormatVersion::V1 || (flags & 0x10) != 0;
    return header;
}

// Works like parse_input_header, with a delay, a name and a second flag byte added. The caller
// keeps index below the model's output count. Gain is judged before the name, so it is the one
// reported when both are bad.
base::Result<OutputHeader, ChannelHeaderError>
parse_output_header(const base::ByteReader& image, std::size_t index, FormatVersion version) {
    const auto at = image::output_header_offset + index * image::output_header_size;
    OutputHeader header{};
    header.taps = checked(image.u16_at(at));
    header.bands = checked(image.u8_at(at + 2));
    auto& channel = header.channel;
    channel.delay = checked(image.u16_at(at + 3));
    channel.gain = checked(image.i16_at(at + 5));
    if (!records::gain_valid(channel.gain))
        return base::Err(ChannelHeaderError{ParseGain{channel.gain}});
    channel.name = BASE_TRY_WRAP(parse_name<ChannelName::size>(image, at + 8), ChannelHeaderError,
                                 ParseChannelName);

    auto flags = checked(image.u8_at(at + 7));
    channel.flag_bit0 = (flags & 0x01) != 0;
    channel.flag_bit1 = (flags & 0x02) != 0;
    // Bits 2-3 form a two-bit source mask, so the value handed over is 0 to 3.
    channel.source = output_source_from_mask(static_cast<std::uint8_t>((flags >> 2) & 0x03));
    channel.flag_bit4 = (flags & 0x10) != 0;
    // The top three bits hold a channel index from 0 to 7. A channel that names itself has no
    // partner: a flag byte of 0x60 gives 3, which leaves link_partner unset on channel 3 but sets
    // it to 3 on channel 1.
    auto partner = static_cast<std::uint32_t>(flags >> 5);
    if (partner != index)
        channel.link_partner = partner;

    auto fir_flags = checked(image.u8_at(at + 20));
    // The FIR enable bit is bit 1 of its own byte here, not bit 4 of the main flags as on inputs.
    // V1 again counts as enabled.
    channel.fir.enabled = version == FormatVersion::V1 || (fir_flags & 0x02) != 0;
    return header;
}

// One side's area streams.
struct SideAreas {
    base::ByteReader fir;
    base::ByteReader sections;
};

// Bounds each reader to the full capacity of its area, not to what the channels claim to use. The
// offsets and sizes are layout constants, so on an image of the right size these reads do not
// depend on its content.
SideAreas input_areas(const base::ByteReader& image) {
    return {base::ByteReader(checked(image.bytes_at(image::input_fir_offset,
                                                    image::input_fir_capacity * image::tap_size))),
            base::ByteReader(checked(
                image.bytes_at(image::input_section_offset,
                               image::input_section_capacity * image::input_section_size)))};
}

SideAreas output_areas(const base::ByteReader& image) {
    return {base::ByteReader(checked(image.bytes_at(image::output_fir_offset,
                                                    image::output_fir_capacity * image::tap_size))),
            base::ByteReader(checked(
                image.bytes_at(image::output_section_offset,
                               image::output_section_capacity * image::output_section_size)))};
}

// The limit checks of one side, before any of its records is read: the
// refusal, if any, as the side's error type.
template <class Error, class Headers>
std::optional<Error> side_limit_refusal(const Headers& headers, std::size_t band_limit,
                                        std::size_t tap_limit) {
    // Totals cover the whole side, because its channels share one capacity: a single channel may
    // use most of it if the others use little. The sums are made in std::size_t, wide enough for a
    // few 16-bit tap counts; two channels of 65535 taps give 131070.
    std::size_t bands = 0;
    std::size_t taps = 0;
    for (const auto& header : headers) {
        bands += header.bands;
        taps += header.taps;
    }
    // Bands are tested first, so a side that breaks both limits reports the band total. A total
    // equal to its limit is accepted.
    if (bands > band_limit)
        return Error{BiquadBandLimitExceeded{bands}};
    if (taps > tap_limit)
        return Error{FirCoefficientCountLimitExceeded{taps}};
    return std::nullopt;
}

// Reads one channel's taps, then its bands with their sections. The readers come in by reference
// and are shared with the side's other channels, so call this once per channel, in header order,
// after side_limit_refusal has passed.
base::Result<parse::ChannelFilters, ChannelFiltersError>
parse_one_channel(SideAreas& areas, base::ByteReader& bands, std::size_t taps,
                  std::size_t band_count, FirFilter& fir, FormatVersion version, parse::Side side,
                  parse::Scratch& scratch) {
    // The enabled flag set by the header parse is passed in before fir is overwritten with the
    // result. On failure the function returns here and fir keeps its old value.
    fir = BASE_TRY_WRAP(parse::parse_fir_taps(areas.fir, taps, fir.enabled), ChannelFiltersError,
                        ParseFirFilter);
    return BASE_TRY_WRAP(
        parse::parse_channel_filters(bands, areas.sections, band_count, version, side, scratch),
        ChannelFiltersError, ParseEqFilters);
}

base::Result<void, InputChannelError> parse_input_channels(const base::ByteReader& image,
                                                           base::ByteReader& bands,
                                                           std::array<InputHeader, 2>& headers,
                                                           FormatVersion version,
                                                           parse::Scratch& scratch) {
    // This must stay ahead of the channel loop: it turns oversized counts into an error before
    // they can drive reads past the end of an area.
    if (auto refusal = side_limit_refusal<InputChannelError>(headers, image::input_band_limit,
                                                             image::input_fir_capacity))
        return base::Err(*refusal);
    auto areas = input_areas(image);
    for (auto& header : headers) {
        auto& channel = header.channel;
        auto filters = parse_one_channel(areas, bands, header.taps, header.bands, channel.fir,
                                         version, parse::Side::Input, scratch);
        if (!filters)
            return base::Err(InputChannelError{ParseInputChannel{std::move(filters).error()}});
        // Inputs take equalizer filters only. The band parser hands crossovers back in separate
        // fields, so a low-pass or high-pass found there refuses the image.
        if (filters->low_pass || filters->high_pass)
            return base::Err(InputChannelError{ParseInputChannel{CrossoverPresent{}}});
        channel.eq_filters = std::move(filters->eq_filters);
    }
    return {};
}

// Follows the same steps as the input side but keeps the crossovers. It takes over the band reader
// after the inputs, so it must run second.
base::Result<void, OutputChannelError> parse_output_channels(const base::ByteReader& image,
                                                             base::ByteReader& bands,
                                                             std::vector<OutputHeader>& headers,
                                                             FormatVersion version,
                                                             parse::Scratch& scratch) {
    if (auto refusal = side_limit_refusal<OutputChannelError>(headers, image::output_band_limit,
                                                              image::output_fir_capacity))
        return base::Err(*refusal);
    auto areas = output_areas(image);
    for (auto& header : headers) {
        auto& channel = header.channel;
        auto filters = parse_one_channel(areas, bands, header.taps, header.bands, channel.fir,
                                         version, parse::Side::Output, scratch);
        if (!filters)
            return base::Err(OutputChannelError{ParseOutputChannel{std::move(filters).error()}});
        channel.eq_filters = std::move(filters->eq_filters);
        channel.low_pass = filters->low_pass;
        channel.high_pass = filters->high_pass;
    }
    return {};
}

} // namespace

base::Result<DeviceProfile, ProfileParseError> parse_profile(base::ByteSpan bytes, Model model) {
    // The length must match exactly; longer images are refused as well as shorter ones. The
    // fixed-offset reads below rely on this, since checked panics instead of returning an error.
    if (bytes.size() != image::size)
        return base::Err(ProfileParseError{IncorrectBufferSize{image::size, bytes.size()}});
    const base::ByteReader image(bytes);

    auto header = parse_header(image, model);
    if (!header)
        return base::Err(ProfileParseError{ParseProfileMeta{std::move(header).error()}});
    const auto version = header->version;

    std::array<InputHeader, 2> inputs{};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i] = BASE_TRY_WRAP(parse_input_header(image, i, version), ProfileParseError,
                                  ParseInputChannelHeader);
    }

    std::vector<OutputHeader> outputs;
    // The model, not the image, says how many output headers are read.
    const auto output_count = output_channel_count(model);
    outputs.reserve(output_count);
    for (std::size_t i = 0; i < output_count; ++i) {
        outputs.push_back(BASE_TRY_WRAP(parse_output_header(image, i, version), ProfileParseError,
                                        ParseOutputChannelHeader));
    }

    // One band stream, inputs' bands first, then the outputs'.
    base::ByteReader bands(checked(
        image.bytes_at(image::band_offset, image::band_capacity * image::band_header_size)));
    // Working buffers lent to every channel in turn. Reserving the areas' capacities up front
    // spares them from growing during the parse.
    parse::Scratch scratch;
    scratch.headers.reserve(image::band_capacity);
    scratch.words.reserve(image::output_section_capacity);
    // Inputs must go first: both calls draw on the same band reader, and swapping them would give
    // the outputs the inputs' bands.
    if (auto r = parse_input_channels(image, bands, inputs, version, scratch); !r)
        return base::Err(ProfileParseError{ParseInputChannels{std::move(r).error()}});
    if (auto r = parse_output_channels(image, bands, outputs, version, scratch); !r)
        return base::Err(ProfileParseError{ParseOutputChannels{std::move(r).error()}});

    // The profile is put together only after every step has succeeded, so a failed parse never
    // yields a half-filled one. The channels are moved out, which leaves the header records spent.
    DeviceProfile profile;
    profile.meta = header->meta;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        profile.inputs[i] = std::move(inputs[i].channel);
    profile.outputs.reserve(outputs.size());
    for (auto& output : outputs)
        profile.outputs.push_back(std::move(output.channel));
    return profile;
}

} // namespace dsp_protocol
