// Profile files: the input as a whole file, and the input sealed with a valid
// tag so that the header checks and the image parser are reached too.
#include "gui/file_ops/profile_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace merovane;
    const auto key = config::IntegrityKey::built_in();
    base::ByteSpan input(data, size);
    for (auto model : {dsp_protocol::Model::Kestavo8, dsp_protocol::Model::Kestavo4}) {
        (void)file_ops::read_profile_file(input, model, key);
        base::Bytes sealed(input.begin(), input.end());
        auto tag = file_ops::integrity_tag(sealed, key);
        sealed.insert(sealed.end(), tag.begin(), tag.end());
        (void)file_ops::read_profile_file(sealed, model, key);
    }
    return 0;
}
