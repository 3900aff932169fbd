// DeviceProfile: one decoded profile slot (header fields, two inputs and the
// model's outputs with their filters), and the enumerations its header holds.
#pragma once

#include "base/enum_text.h"
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp/sample_rate.h"
#include "dsp_protocol/profile/fixed_name.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dsp_protocol {

// The image format. The decoded profile does not keep it: a parsed profile
// can be built in either.
enum class FormatVersion : std::uint8_t {
    V1 = 0, // no enable bits; four-bit band section counts; paired input sections
    V2 = 1,
};

// Spdif: the digital output, the processing chain bypassed.
enum class AudioOutput : std::uint8_t { Analogue = 0, Spdif = 1 };
inline constexpr std::array<base::EnumText<AudioOutput>, 2> audio_output_texts = {{
    {AudioOutput::Analogue, "Analogue"},
    {AudioOutput::Spdif, "S/PDIF"},
}};
static_assert(base::tabled_in_order(audio_output_texts, AudioOutput::Spdif));
[[nodiscard]] constexpr std::string_view to_string(AudioOutput audio_output) {
    return base::text_in(audio_output_texts, audio_output);
}

enum class DacFilterShape : std::uint8_t {
    MinimumPhase = 0,
    LinearPhaseFastRollOffApodising = 1,
    LinearPhaseFastRollOff = 2,
    LinearPhaseFastRollOffLowRipple = 3,
    LinearPhaseSlowRollOff = 4,
    MinimumPhaseFastRollOff = 5,
    MinimumPhaseSlowRollOff = 6,
    MinimumPhaseSlowRollOffLowDispersion = 7,
};
inline constexpr std::array<base::EnumText<DacFilterShape>, 8> dac_filter_shape_texts = {{
    {DacFilterShape::MinimumPhase, "Minimum Phase"},
    {DacFilterShape::LinearPhaseFastRollOffApodising, "Linear Phase Fast Roll Off Apodising"},
    {DacFilterShape::LinearPhaseFastRollOff, "Linear Phase Fast Roll Off"},
    {DacFilterShape::LinearPhaseFastRollOffLowRipple, "Linear Phase Fast Roll Off Low Ripple"},
    {DacFilterShape::LinearPhaseSlowRollOff, "Linear Phase Slow Roll Off"},
    {DacFilterShape::MinimumPhaseFastRollOff, "Minimum Phase Fast Roll Off"},
    {DacFilterShape::MinimumPhaseSlowRollOff, "Minimum Phase Slow Roll Off"},
    {DacFilterShape::MinimumPhaseSlowRollOffLowDispersion,
     "Minimum Phase Slow Roll Off Low Dispersion"},
}};
static_assert(base::tabled_in_order(dac_filter_shape_texts,
                                    DacFilterShape::MinimumPhaseSlowRollOffLowDispersion));
[[nodiscard]] constexpr std::string_view to_string(DacFilterShape dac_filter_shape) {
    return base::text_in(dac_filter_shape_texts, dac_filter_shape);
}

// Which inputs feed an output. The enumerator values are not the image's
// mask: see `output_source_mask`.
enum class OutputSource : std::uint8_t { Left = 0, Right = 1, LeftPlusRight = 2, NoSource = 3 };

[[nodiscard]] std::string_view to_string(OutputSource source);

// The two-bit input mask of output flags bits 2-3 (bit 0 the first input):
// Left 1, Right 2, LeftPlusRight 3, NoSource 0.
[[nodiscard]] std::uint8_t output_source_mask(OutputSource source);
// Every mask 0..3 is a source; higher bits are ignored.
[[nodiscard]] OutputSource output_source_from_mask(std::uint8_t mask);

struct ProfileMeta {
    ProfileName name;
    dsp::SampleRate sampling_rate = dsp::SampleRate::Sr96;
    AudioOutput audio_output = AudioOutput::Analogue;
    DacFilterShape dac_filter_shape = DacFilterShape::MinimumPhase;

    friend bool operator==(const ProfileMeta&, const ProfileMeta&) = default;
};

// A channel's FIR filter, first tap first (the image stores it reversed).
// Every tap is finite. A filter without taps reads back as enabled.
struct FirFilter {
    std::vector<float> taps;
    bool enabled = true;

    friend bool operator==(const FirFilter&, const FirFilter&) = default;
};

struct InputChannel {
    std::vector<dsp::EqFilter> eq_filters;
    FirFilter fir;
    std::int16_t gain = 0; // 0.1 dB, -1200..=300
    bool linked = false;   // the two inputs are linked as a pair
    // Carried unchanged; the workload summary copies them.
    bool flag_bit0 = false;
    bool flag_bit1 = false;

    friend bool operator==(const InputChannel&, const InputChannel&) = default;
};

struct OutputChannel {
    // The output this one is linked with (0..7); none when the image holds
    // the output's own index.
    std::optional<std::uint32_t> link_partner;
    std::vector<dsp::EqFilter> eq_filters;
    FirFilter fir;
    std::optional<dsp::Crossover> low_pass;
    std::optional<dsp::Crossover> high_pass;
    ChannelName name;
    std::uint16_t delay = 0;
    std::int16_t gain = 0; // 0.1 dB, -1200..=300
    // Carried unchanged; flag_bit0 and flag_bit1 go into the workload summary.
    bool flag_bit0 = false;
    bool flag_bit1 = false;
    bool flag_bit4 = false;
    OutputSource source = OutputSource::Left;

    friend bool operator==(const OutputChannel&, const OutputChannel&) = default;
};

// A whole profile slot. Owned by whoever parsed or built it; shared as an
// immutable record afterwards. `outputs` holds 8 channels for a Kestavo-8 and
// 4 for a Kestavo-4.
struct DeviceProfile {
    ProfileMeta meta;
    std::array<InputChannel, 2> inputs;
    std::vector<OutputChannel> outputs;

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

} // namespace dsp_protocol
