// Owned, editable copies of the generated firmware images, so a test can
// corrupt one and hand the bundle's checks a table over its copies.
#pragma once

#include "dsp_device/capability/firmware/carried_images.h"
#include "dsp_device/capability/firmware/nibble_swap.h"
#include "dsp_device/capability/firmware/sha256.h"
#include "generated_images.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dsp_device::capability::firmware::testing {

struct OwnedImage {
    std::string file_name;
    std::vector<std::uint8_t> bytes;
    std::string sha256;

    explicit OwnedImage(const CarriedImage& image)
        : file_name(image.file_name), bytes(image.bytes.begin(), image.bytes.end()),
          sha256(image.sha256) {}

    // Records the digest of the bytes as they are now, as a build that
    // carried these bytes would have.
    void record_digest() { sha256 = sha256_hex(bytes); }

    // Edits the recovery container in its logical (un-swapped) form and
    // stores it swapped again.
    template <class Edit>
    void edit_logical(Edit edit) {
        std::vector<std::uint8_t> logical = exchange_nibbles_copy(bytes);
        edit(logical);
        bytes = exchange_nibbles_copy(logical);
    }

    [[nodiscard]] CarriedImage view() const { return {file_name, bytes, sha256}; }
};

// The generated table as owned copies; `view` is valid while this lives.
struct EditableImages {
    OwnedImage kestavo8_1_1_xu316{*generated_carried_images().kestavo8_1_1_xu316};
    OwnedImage kestavo8_1_9_xu316{*generated_carried_images().kestavo8_1_9_xu316};
    OwnedImage kestavo8_1_9_adsp{*generated_carried_images().kestavo8_1_9_adsp};
    OwnedImage recovery{*generated_carried_images().recovery};

    [[nodiscard]] CarriedImages view() const {
        return {kestavo8_1_1_xu316.view(), kestavo8_1_9_xu316.view(), kestavo8_1_9_adsp.view(),
                recovery.view()};
    }
};

inline void put_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t get_u32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return v;
}

} // namespace dsp_device::capability::firmware::testing
