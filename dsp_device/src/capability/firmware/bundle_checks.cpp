#include "base/bytes.h"
#include "base/log.h"
#include "base/panic.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/nibble_swap.h"
#include "dsp_device/capability/firmware/sha256.h"
#include "dsp_protocol/loader_image.h"

#include <fmt/format.h>
#include <string>
#include <string_view>

namespace dsp_device::capability::firmware {
namespace {

constexpr std::string_view log_target = "dsp_device::capability::firmware";
constexpr std::string_view digest_mismatch =
    "carried firmware image does not match its recorded SHA-256";

using Bytes = std::span<const std::uint8_t>;

// The build vetted these bytes when it recorded their digest; different bytes
// mean the build is broken, and no image of it can be trusted.
void require_recorded_digest(const CarriedImage& image) {
    if (sha256_hex(image.bytes) != image.sha256) {
        base::error(log_target, digest_mismatch, base::field("file", image.file_name));
        base::panic(digest_mismatch);
    }
}

void refuse(const CarriedImage& image, std::string_view reason) {
    base::error(log_target, "carried firmware image failed its check and is not offered",
                base::field("file", image.file_name), base::field("error", reason));
}

// The image's bytes when it is carried, matches its digest and has `size` bytes.
std::optional<Bytes> sized(const std::optional<CarriedImage>& image, std::size_t size) {
    if (!image)
        return std::nullopt;
    require_recorded_digest(*image);
    if (image->bytes.size() != size) {
        refuse(*image, fmt::format("{} bytes, expected {}", image->bytes.size(), size));
        return std::nullopt;
    }
    return image->bytes;
}

// The reason the loader layout of `logical` (the container exchanged back)
// cannot be sent as a factory image, or none.
std::optional<std::string> loader_fault(Bytes logical) {
    const auto layout = dsp_protocol::check_loader_image(logical);
    if (!layout)
        return layout.error().to_string();
    if (!layout->loader_crc_matches)
        return "the loader CRC does not match";
    if (!layout->header_crc_matches)
        return "the image header CRC does not match";
    if (!layout->image_crc_matches)
        return "the image CRC does not match";
    return std::nullopt;
}

std::optional<RebaseImage> checked_recovery(const std::optional<CarriedImage>& carried) {
    const auto bytes = sized(carried, recovery_size);
    if (!bytes)
        return std::nullopt;
    // The scratch copy lives only for this check; the unit is sent the
    // container exactly as stored.
    const std::vector<std::uint8_t> scratch = exchange_nibbles_copy(*bytes);
    if (const auto fault = loader_fault(scratch)) {
        refuse(*carried, *fault);
        return std::nullopt;
    }
    const base::ByteReader reader(scratch);
    const std::size_t size_words = reader.u32_at(0).value();
    return RebaseImage{
        .image = *bytes,
        .first_user_sector = recovery_first_user_sector,
        .loader_crc = reader.u32_at(4 + 4 * size_words).value(),
    };
}

// A set is offered only whole: an image that failed takes its partner with it.
void refuse_partner(const std::optional<CarriedImage>& image, const std::optional<Bytes>& checked) {
    if (image && checked)
        refuse(*image, "the other image of its set is not offered");
}

} // namespace

CheckedImages check_carried_images(const CarriedImages& carried) {
    CheckedImages checked;

    if (const auto xu316 = sized(carried.kestavo8_1_1_xu316, kestavo8_1_1_xu316_size))
        checked.kestavo8_sets.push_back({.xu316 = *xu316, .adsp = std::nullopt, .version = {1, 1}});

    // Both images are checked even when one fails, so that every carried
    // file's digest is verified.
    const auto xu316 = sized(carried.kestavo8_1_9_xu316, kestavo8_1_9_xu316_size);
    const auto adsp = sized(carried.kestavo8_1_9_adsp, kestavo8_1_9_adsp_size);
    if (xu316 && adsp) {
        checked.kestavo8_sets.push_back({.xu316 = *xu316, .adsp = *adsp, .version = {1, 9}});
    } else {
        refuse_partner(carried.kestavo8_1_9_xu316, xu316);
        refuse_partner(carried.kestavo8_1_9_adsp, adsp);
    }

    checked.recovery = checked_recovery(carried.recovery);
    return checked;
}

} // namespace dsp_device::capability::firmware
