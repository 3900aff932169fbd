// Fuzz target: profile images from outside (files, a unit's slot) through
// the parser, and every profile it accepts through the builder and back.
#include "dsp_protocol/profile/parse_profile.h"

#include "dsp_protocol/profile/serialise_profile.h"
#include "profile_image_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check_model(base::ByteSpan image, dsp_protocol::Model model) {
    using dsp_protocol::FormatVersion;
    auto parsed = dsp_protocol::parse_profile(image, model);
    if (!parsed) {
        (void)to_string(parsed.error());
        return;
    }
    // Building may refuse (a V1 band of 15 sections has no V2 form), but
    // what it builds must read back as the same profile.
    auto built = dsp_protocol::serialise_profile(*parsed, FormatVersion::V2, model);
    if (built) {
        auto again = dsp_protocol::parse_profile(*built, model);
        if (!again || !(*again == *parsed))
            std::abort();
    } else {
        (void)to_string(built.error());
    }
    (void)dsp_protocol::serialise_profile(*parsed, FormatVersion::V1, model);
}

// Short inputs also become an image: their first 256 bytes the headers,
// the rest the band and section areas, where the structure lives; so the
// fuzzer need not carry the FIR areas through every mutation.
base::Bytes spread_into_image(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t image_size = 0x37C00;
    constexpr std::size_t header_area = 0x100;
    constexpr std::size_t band_area = 0x34100;
    base::Bytes image(image_size, 0);
    const auto head = std::min(size, header_area);
    std::copy(data, data + head, image.begin());
    const auto rest = std::min(size - head, image_size - band_area);
    std::copy(data + head, data + head + rest, image.begin() + band_area);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const base::ByteSpan image(data, size);
    check_model(image, dsp_protocol::Model::Kestavo8);
    check_model(image, dsp_protocol::Model::Kestavo4);
    if (size < 0x37C00) {
        const auto spread = spread_into_image(data, size);
        check_model(spread, dsp_protocol::Model::Kestavo8);
        check_model(spread, dsp_protocol::Model::Kestavo4);
        // The same input as patches over an image near the limits.
        const auto model =
            (size & 1) != 0 ? dsp_protocol::Model::Kestavo4 : dsp_protocol::Model::Kestavo8;
        check_model(fuzz_input::patched_image(data, size, model), model);
    }
    return 0;
}
