/*
 * Flattens a device profile into a Workload of plain counts, flags and decibel values. Each input
 * and output channel is walked in profile order, and its filters and crossovers are reduced to
 * bands that hold an enabled flag and a section count. The profile name is cleaned into valid
 * UTF-8, while the channel count comes from the model and the unit flag from the caller.
 */
#include "dsp_protocol/workload.h"

#include "dsp_protocol/profile/device_profile.h"

#include <algorithm>
#include <span>

namespace dsp_protocol {

namespace {

// Section counts never exceed what the band header can say.
constexpr std::size_t max_band_sections = 255;

// Clamps before narrowing; a bare cast would turn 300 sections into 44.
std::uint8_t capped(std::size_t sections) {
    return static_cast<std::uint8_t>(std::min(sections, max_band_sections));
}

WorkloadBand band(const dsp::EqFilter& filter) {
    // Shelves run ceil(order / 2) sections, custom bands their own; every
    // other kind one.
    return {static_cast<std::uint8_t>(dsp::eq_filter_enabled(filter) ? 1 : 0),
            capped(dsp::eq_filter_section_count(filter))};
}

WorkloadBand band(const dsp::Crossover& crossover) {
    // Linkwitz-Riley slopes 0 and 1 take two sections and higher ones four. Other shapes round
    // down (slope + 2) / 2, so slopes 0 and 1 give 1, and slopes 2 and 3 give 2.
    const std::size_t slope = crossover.slope;
    const std::size_t sections = crossover.shape == dsp::CrossoverShape::LinkwitzRiley
                                     ? (slope < 2 ? 2 : 4)
                                     : (slope + 2) / 2;
    return {static_cast<std::uint8_t>(crossover.enabled ? 1 : 0), capped(sections)};
}

// The stored gain counts tenths of a decibel, so -15 becomes -1.5.
float gain_db(std::int16_t gain) {
    return static_cast<float>(static_cast<double>(gain) / 10.0);
}

std::uint8_t flag(bool b) {
    return b ? 1 : 0;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8_sequence(std::span<const std::uint8_t> bytes) {
    // The first byte is read unconditionally, so the span must not be empty; name_text's loop
    // condition ensures that.
    const std::uint8_t lead = bytes[0];
    std::size_t length = 0;
    // These bounds apply to the second byte alone; later bytes use the plain 0x80 to 0xBF range.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong, and after 0xED one above 0x9F
        // would encode a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is malformed, and this check keeps the loop inside
    // the span.
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The name's bytes before the first zero as text; a byte that starts no
// well-formed UTF-8 sequence becomes U+FFFD.
std::string name_text(const ProfileName& name) {
    const auto& bytes = name.bytes();
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::span<const std::uint8_t> rest(bytes.begin(), end);
    std::string text;
    while (!rest.empty()) {
        const std::size_t n = utf8_sequence(rest);
        if (n == 0) {
            text += "\xEF\xBF\xBD";
            // Skipping one byte lets decoding resume at the next: E2 82 41 becomes two replacement
            // characters and then "A".
            rest = rest.subspan(1);
        } else {
            text.append(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
            rest = rest.subspan(n);
        }
    }
    return text;
}

} // namespace

Workload build_workload(const DeviceProfile& profile, Model model, std::uint8_t unit_flag) {
    Workload w;
    w.profile_name = name_text(profile.meta.name);
    for (const InputChannel& in : profile.inputs) {
        WorkloadInput input;
        for (const auto& filter : in.eq_filters)
            input.bands.push_back(band(filter));
        input.taps = in.fir.taps.size();
        input.gain_db = gain_db(in.gain);
        input.fir_enabled = flag(in.fir.enabled);
        input.flag_bit0 = flag(in.flag_bit0);
        input.flag_bit1 = flag(in.flag_bit1);
        w.inputs.push_back(std::move(input));
    }
    for (const OutputChannel& out : profile.outputs) {
        WorkloadOutput output;
        for (const auto& filter : out.eq_filters)
            output.bands.push_back(band(filter));
        // Crossover bands follow the filters, low-pass first. An absent crossover adds no band,
        // but a disabled one still adds a band with its flag at 0.
        if (out.low_pass)
            output.bands.push_back(band(*out.low_pass));
        if (out.high_pass)
            output.bands.push_back(band(*out.high_pass));
        output.taps = out.fir.taps.size();
        // The cast precedes the multiplication so that the product is formed in 32 bits; a delay
        // of 250 becomes 2500.
        output.delay = static_cast<std::uint32_t>(out.delay) * 10U;
        output.gain_db = gain_db(out.gain);
        output.fir_enabled = flag(out.fir.enabled);
        output.flag_bit0 = flag(out.flag_bit0);
        output.flag_bit1 = flag(out.flag_bit1);
        output.source_mask = output_source_mask(out.source);
        w.outputs.push_back(std::move(output));
    }
    w.output_channels = output_channel_count(model);
    w.sample_rate = dsp::sample_rate_samples(profile.meta.sampling_rate);
    w.audio_output = static_cast<std::uint8_t>(profile.meta.audio_output);
    w.unit_flag = unit_flag;
    return w;
}

} // namespace dsp_protocol
