// The checks the carried firmware passes before a unit is offered any of it:
// sizes, the recovery container's loader layout and its CRCs, and the choice
// of set per unit. The input is one carried image (its digest recorded from
// its own bytes, as the build records it); the first byte picks which image
// it stands for and whether it is laid at the start of a zeroed image of the
// exact size, so the checks past the size are reached too.
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/sha256.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace dsp_device::capability::firmware;

constexpr std::size_t exact_sizes[] = {kestavo8_1_1_xu316_size, kestavo8_1_9_xu316_size,
                                       kestavo8_1_9_adsp_size, recovery_size};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t slot = data[0] % 4;
    const bool padded = (data[0] & 0x80) != 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (padded)
        bytes.resize(exact_sizes[slot], 0);
    const std::string digest = sha256_hex(bytes);
    const CarriedImage image{"fuzzed.bin", bytes, digest};

    CarriedImages carried;
    switch (slot) {
    case 0:
        carried.kestavo8_1_1_xu316 = image;
        break;
    case 1:
        carried.kestavo8_1_9_xu316 = image;
        break;
    case 2:
        carried.kestavo8_1_9_adsp = image;
        break;
    default:
        carried.recovery = image;
        break;
    }
    const auto checked = check_carried_images(carried);
    // Nothing of another size is ever offered; a lone ADSP image has no set.
    for (const auto& set : checked.kestavo8_sets)
        if (set.xu316.size() != exact_sizes[slot] || set.adsp)
            std::abort();
    if (slot == 2 && !checked.kestavo8_sets.empty())
        std::abort();
    if (checked.recovery && (slot != 3 || bytes.size() != recovery_size))
        std::abort();
    for (const auto version : {dsp_protocol::FwVersion{1, 0}, dsp_protocol::FwVersion{1, 9}})
        (void)firmware_for(checked.kestavo8_sets, dsp_protocol::Model::Kestavo8, version);
    (void)rebase_image_for(checked.recovery, dsp_protocol::Model::Kestavo8,
                           recovery_first_user_sector);
    return 0;
}
