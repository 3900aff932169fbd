// Structure-aware profile images for the fuzz targets: a valid image near the
// section and tap limits, patched by the input. Mutations then land in the
// headers, band headers and sections the checks read, instead of being spent
// on the 228 KB of taps or refused at the first header byte.
//
// Input: records of [area][offset: 3 bytes LE][length][bytes...]; the area
// byte picks the header, the band headers, the input or output sections, or
// the FIR areas, and the offset is taken modulo the area's size.
#pragma once

#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzz_input {

// Every input band in use (30 each), 288 of the 292 output sections, every
// tap: one count over and a limit check fires.
inline dsp_protocol::DeviceProfile profile_near_limits(dsp_protocol::Model model) {
    auto profile = dsp_protocol::default_channels(model);
    std::uint32_t f = 300;
    for (auto& input : profile.inputs) {
        input.fir.taps.assign(8192, 0.001f);
        for (int b = 0; b < 30; ++b)
            input.eq_filters.push_back(dsp::eq::Peak{true, f += 997, -30, 1414});
    }
    const std::size_t taps = dsp_protocol::image::output_fir_capacity / profile.outputs.size();
    const std::size_t bands = 288 / profile.outputs.size() - 2;
    for (auto& output : profile.outputs) {
        output.fir.taps.assign(taps, -0.002f);
        output.eq_filters.clear();
        for (std::size_t b = 0; b < bands; ++b)
            output.eq_filters.push_back(dsp::eq::Notch{true, f += 997, 5000});
        output.low_pass = dsp::Crossover{dsp::CrossoverShape::Butterworth,
                                         1,
                                         dsp::BesselNormalisation::Magnitude,
                                         30000,
                                         0,
                                         true};
        output.high_pass = dsp::Crossover{dsp::CrossoverShape::Chebyshev1,
                                          0,
                                          dsp::BesselNormalisation::Magnitude,
                                          400,
                                          100,
                                          true};
    }
    return profile;
}

inline const base::Bytes& baseline_image(dsp_protocol::Model model) {
    static const auto build = [](dsp_protocol::Model m) {
        auto built = dsp_protocol::serialise_profile(profile_near_limits(m),
                                                     dsp_protocol::FormatVersion::V2, m);
        if (built)
            return *built;
        // Still an image that parses, if a smaller one.
        return *dsp_protocol::serialise_profile(dsp_protocol::default_channels(m),
                                                dsp_protocol::FormatVersion::V2, m);
    };
    static const base::Bytes kestavo8 = build(dsp_protocol::Model::Kestavo8);
    static const base::Bytes kestavo4 = build(dsp_protocol::Model::Kestavo4);
    return model == dsp_protocol::Model::Kestavo4 ? kestavo4 : kestavo8;
}

// The baseline image with the input's patches applied.
inline base::Bytes patched_image(const std::uint8_t* data, std::size_t size,
                                 dsp_protocol::Model model) {
    namespace image = dsp_protocol::image;
    struct Area {
        std::size_t start;
        std::size_t size;
    };
    constexpr Area areas[] = {
        {0, image::input_fir_offset},
        {image::band_offset, image::input_section_offset - image::band_offset},
        {image::input_section_offset, image::output_section_offset - image::input_section_offset},
        {image::output_section_offset, image::size - image::output_section_offset},
        {image::input_fir_offset, image::band_offset - image::input_fir_offset},
    };
    base::Bytes out = baseline_image(model);
    std::size_t at = 0;
    while (at + 5 <= size) {
        const Area area = areas[data[at] % 5];
        const std::size_t offset =
            (data[at + 1] | data[at + 2] << 8 | static_cast<std::size_t>(data[at + 3]) << 16) %
            area.size;
        const std::size_t length =
            std::min<std::size_t>({data[at + 4], size - (at + 5), area.size - offset});
        std::copy(data + at + 5, data + at + 5 + length,
                  out.begin() + static_cast<std::ptrdiff_t>(area.start + offset));
        at += 5 + length;
    }
    return out;
}

} // namespace fuzz_input
