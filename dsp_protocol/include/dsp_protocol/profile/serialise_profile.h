// serialise_profile: a DeviceProfile built into the 228,352-byte image a
// profile slot or a profile file holds, with its filters designed.
#pragma once

#include "base/bytes.h"
#include "base/enum_text.h"
#include "base/result.h"
#include "dsp/section.h"
#include "dsp/stability.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/profile/parse_error.h"
#include "dsp_protocol/types/model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace dsp_protocol {

// Why a profile cannot be stored in an image that the unit (and the parser)
// would read back as the same profile. Channels and filters count from 0
// here; the texts count from 1.

// "a Kestavo-8 profile has 8 outputs, not 4"
struct OutputCountMismatch {
    Model model;
    std::size_t expected;
    std::size_t found;
    friend bool operator==(const OutputCountMismatch&, const OutputCountMismatch&) = default;
};

// A header field the image cannot hold, as the parser would refuse it.
struct InvalidProfileHeader {
    ProfileMetaError error;
    friend bool operator==(const InvalidProfileHeader&, const InvalidProfileHeader&) = default;
};

// A channel header field (gain, name, source) the image cannot hold.
struct InvalidChannelHeader {
    dsp::ChannelSide side;
    std::size_t channel;
    ChannelHeaderError error;
    friend bool operator==(const InvalidChannelHeader&, const InvalidChannelHeader&) = default;
};

// A link partner outside 0..=7 does not fit the three flag bits.
struct LinkPartnerOutOfRange {
    std::size_t channel;
    std::uint32_t partner;
    friend bool operator==(const LinkPartnerOutOfRange&, const LinkPartnerOutOfRange&) = default;
};

struct NonFiniteTap {
    dsp::ChannelSide side;
    std::size_t channel;
    std::size_t tap;
    friend bool operator==(const NonFiniteTap&, const NonFiniteTap&) = default;
};

// A filter parameter outside its range, as the parser would refuse it.
struct InvalidFilter {
    dsp::ChannelSide side;
    std::size_t channel;
    dsp::FilterSource filter;
    EqFilterError error;
    friend bool operator==(const InvalidFilter&, const InvalidFilter&) = default;
};

// A filter designed to a section no 32-bit float can hold.
struct FilterDesignFailed {
    dsp::ChannelSide side;
    std::size_t channel;
    dsp::FilterSource filter;
    dsp::InvalidCoefficient error;
    friend bool operator==(const FilterDesignFailed&, const FilterDesignFailed&) = default;
};

// More sections in one filter than the band header's count field holds
// (7 in a V2 image, 15 in V1).
struct TooManyFilterSections {
    dsp::ChannelSide side;
    std::size_t channel;
    dsp::FilterSource filter;
    std::size_t count;
    std::size_t max;
    friend bool operator==(const TooManyFilterSections&, const TooManyFilterSections&) = default;
};

// More band headers on one channel than its 8-bit count field holds (255).
struct ChannelBandCountOverflow {
    dsp::ChannelSide side;
    std::size_t channel;
    std::size_t count;
    friend bool operator==(const ChannelBandCountOverflow&,
                           const ChannelBandCountOverflow&) = default;
};

// One side's total over its area: taps (16,384 / 36,864), band headers
// (60 / 288) or stored sections (64 / 292).
enum class ImageArea : std::uint8_t { FirTaps = 0, Bands = 1, Sections = 2 };
inline constexpr std::array<base::EnumText<ImageArea>, 3> image_area_texts = {{
    {ImageArea::FirTaps, "FIR taps"},
    {ImageArea::Bands, "filter bands"},
    {ImageArea::Sections, "filter sections"},
}};
static_assert(base::tabled_in_order(image_area_texts, ImageArea::Sections));
[[nodiscard]] constexpr std::string_view to_string(ImageArea area) {
    return base::text_in(image_area_texts, area);
}

struct AreaCapacityExceeded {
    dsp::ChannelSide side;
    ImageArea area;
    std::size_t requested;
    std::size_t capacity;
    friend bool operator==(const AreaCapacityExceeded&, const AreaCapacityExceeded&) = default;
};

using SerialiseError =
    std::variant<OutputCountMismatch, InvalidProfileHeader, InvalidChannelHeader,
                 LinkPartnerOutOfRange, NonFiniteTap, InvalidFilter, FilterDesignFailed,
                 TooManyFilterSections, ChannelBandCountOverflow, AreaCapacityExceeded>;

// The user-facing text of a refusal, e.g. "Output 3 filter 2 cannot be
// stored: ParseFrequency { raw: 99 }".
[[nodiscard]] std::string to_string(const SerialiseError& error);

// Builds the image of `profile` in `version` for a unit of `model`: headers,
// reversed FIR taps, band headers, and every EQ filter and crossover designed
// at the profile's rate into the unit's stored section forms. Every byte it
// does not write is zero. Refuses, and writes nothing, a profile the image
// cannot hold or that would not read back as itself. Pure, any thread.
[[nodiscard]] base::Result<base::Bytes, SerialiseError>
serialise_profile(const DeviceProfile& profile, FormatVersion version, Model model);

} // namespace dsp_protocol
