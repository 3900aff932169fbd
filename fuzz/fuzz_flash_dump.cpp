// Lays arbitrary bytes into a flash dump and classifies it: byte 0 picks the
// slot and model, bytes 1-3 are the slot's commit marker and the copy zone's
// marker and slot number, the next 512 bytes the primary and backup boot meta
// pages, and the rest patches over a valid profile image laid into both the
// slot and the copy zone.
#include "dsp_protocol/flash_dump.h"
#include "profile_image_input.h"

#include <algorithm>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dsp_protocol;
    if (size < 4)
        return 0;
    auto bytes = std::make_shared<base::Bytes>(FlashDump::size, 0);
    auto& b = *bytes;
    const std::uint8_t slot = static_cast<std::uint8_t>((data[0] & 3) + 1);
    const Model model = (data[0] & 4) != 0 ? Model::Kestavo4 : Model::Kestavo8;
    const std::size_t base = slot * FlashDump::block_size;
    b[base + flash::commit_marker_offset] = data[1];
    b[flash::copy_zone_marker] = data[2];
    b[flash::copy_zone_slot] = data[3];
    std::size_t at = 4;
    for (std::size_t page : {flash::primary_boot_meta_page, flash::backup_boot_meta_page}) {
        const std::size_t n = std::min(flash::boot_meta_page_size, size - at);
        std::copy(data + at, data + at + n, b.begin() + static_cast<std::ptrdiff_t>(page));
        at += n;
    }
    // The slot's image and the copy zone's: a valid profile near its limits,
    // patched by the rest of the input, so the checks behind the parse are
    // reached without carrying the whole image in every input.
    const auto image = fuzz_input::patched_image(data + at, size - at, model);
    for (std::size_t offset : {base, flash::copy_zone_offset})
        std::copy(image.begin(), image.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));

    const auto dump = FlashDump::from_bytes(std::move(bytes));
    for (std::uint8_t s = 1; s <= 4; ++s)
        (void)classify_dump_slot(*dump, model, *ProfileId::from_byte(s), nullptr);
    (void)check_boot_meta_pages(*dump);
    return 0;
}
