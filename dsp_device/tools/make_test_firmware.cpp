// Writes the firmware images the tests carry into the folder given: the same
// file names and exact sizes as the real ones, deterministic bytes, the XU316
// images and the recovery container in loader layout with valid CRCs, and the
// container nibble-swapped as it is stored. Run by the build; these images are
// linked into the test programs only, never into the application.
#include "dsp_device/capability/firmware/carried_images.h"
#include "dsp_device/capability/firmware/nibble_swap.h"
#include "dsp_protocol/crc32.h"
#include "dsp_protocol/loader_image.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fw = dsp_device::capability::firmware;
using Image = std::vector<std::uint8_t>;

// xorshift32: the same bytes on every run and every machine.
Image noise(std::size_t size, std::uint32_t seed) {
    Image bytes(size);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

void put_u32(Image& image, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t crc_of(const Image& image, std::size_t offset, std::size_t length) {
    return dsp_protocol::crc32_zero_prefixed(std::span(image).subspan(offset, length));
}

// A loader of `size_words` words with its CRC, the image tag and a 256-byte
// header whose image runs to the end of the file, both CRCs valid.
Image loader_image(std::size_t size, std::uint32_t size_words, std::uint32_t seed) {
    Image image = noise(size, seed);
    put_u32(image, 0, size_words);
    const std::size_t crc_at = 4 + 4 * std::size_t{size_words};
    put_u32(image, crc_at, crc_of(image, 0, crc_at));
    const std::size_t base = crc_at + 4;
    const auto image_size = static_cast<std::uint32_t>(size - base);
    put_u32(image, base, dsp_protocol::loader_image_tag);
    put_u32(image, base + 12, 0x00010000U);
    put_u32(image, base + 16, image_size);
    put_u32(image, base + 20, seed);
    put_u32(image, base + 4, crc_of(image, base + 12, dsp_protocol::loader_header_length - 12));
    put_u32(image, base + 8, crc_of(image, base + 12, (image_size - 12) & ~std::uint32_t{3}));
    return image;
}

bool write_file(const std::filesystem::path& path, const Image& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_test_firmware: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_firmware <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_test_firmware: cannot create %s\n", folder.c_str());
        return 1;
    }
    const auto path = [&](std::string_view name) { return folder / std::string(name); };
    const Image recovery = loader_image(fw::recovery_size, 0x0A00, 0x5EC0FFEEU);
    const bool ok = write_file(path(fw::kestavo8_1_1_xu316_file),
                               loader_image(fw::kestavo8_1_1_xu316_size, 0x0800, 0x11111111U)) &&
                    write_file(path(fw::kestavo8_1_9_xu316_file),
                               loader_image(fw::kestavo8_1_9_xu316_size, 0x0900, 0x19191919U)) &&
                    write_file(path(fw::kestavo8_1_9_adsp_file),
                               noise(fw::kestavo8_1_9_adsp_size, 0xAD5BAD5BU)) &&
                    write_file(path(fw::recovery_file), fw::exchange_nibbles_copy(recovery));
    return ok ? 0 : 1;
}
