// Profile files: the input as a whole file, the input sealed with a valid
// tag so that the header checks and the image parser are reached too, and a
// sealed file around a near-limit image patched by a short input, so the
// parser's deeper checks are reached without carrying a whole image.
#include "gui/file_ops/profile_file.h"
#include "profile_image_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace merovane;
    const auto key = file_ops::IntegrityKey::built_in();
    base::ByteSpan input(data, size);
    for (auto model : {dsp_protocol::Model::Kestavo8, dsp_protocol::Model::Kestavo4}) {
        (void)file_ops::read_profile_file(input, model, key);
        base::Bytes sealed(input.begin(), input.end());
        auto tag = file_ops::integrity_tag(sealed, key);
        sealed.insert(sealed.end(), tag.begin(), tag.end());
        (void)file_ops::read_profile_file(sealed, model, key);
    }
    if (size < dsp_protocol::image::size) {
        const auto model =
            (size & 1) != 0 ? dsp_protocol::Model::Kestavo4 : dsp_protocol::Model::Kestavo8;
        const auto file =
            file_ops::build_profile_file(fuzz_input::patched_image(data, size, model), model, key);
        (void)file_ops::read_profile_file(file, model, key);
    }
    return 0;
}
