/*
 * Builds and checks the exported profile file: a format byte, a channel count byte, the profile
 * image and a trailing HMAC-SHA-256 tag. Building appends the tag last, over everything before it.
 * Reading goes the other way: size, tag, format, channel count and model are checked in that
 * order, and only then is the image parsed.
 */
#include "gui/file_ops/profile_file.h"

#include "base/log.h"
#include "base/panic.h"
#include "dsp_protocol/profile/parse_profile.h"

#include <sodium.h>

namespace merovane::file_ops {
namespace {

void ensure_sodium() {
    // sodium_init is idempotent and thread-safe; it fails only without a
    // usable random source, which HMAC does not need, but the library must
    // be initialised before any call.
    static const int status = sodium_init();
    if (status < 0)
        base::panic("libsodium could not be initialised");
}

std::uint8_t channel_count_byte(dsp_protocol::Model model) {
    return static_cast<std::uint8_t>(dsp_protocol::output_channel_count(model));
}

} // namespace

IntegrityTag integrity_tag(base::ByteSpan data, const file_ops::IntegrityKey& key) {
    ensure_sodium();
    // libsodium takes bare pointers for tag and key, so these asserts are what ties the array
    // sizes to the lengths it writes and reads.
    static_assert(crypto_auth_hmacsha256_BYTES == integrity_tag_size);
    static_assert(crypto_auth_hmacsha256_KEYBYTES == file_ops::IntegrityKey::size);
    IntegrityTag tag{};
    crypto_auth_hmacsha256(tag.data(), data.data(), data.size(), key.bytes().data());
    return tag;
}

base::Bytes build_profile_file(base::ByteSpan image, dsp_protocol::Model model,
                               const file_ops::IntegrityKey& key) {
    base::ByteBuilder file;
    file.put<std::uint8_t>(profile_file_format);
    file.put<std::uint8_t>(channel_count_byte(model));
    file.put_bytes(image);
    // Taken after the header and image are in place, so a changed format or channel byte breaks
    // the tag as well.
    const auto tag = integrity_tag(file.bytes(), key);
    file.put_bytes(tag);
    return std::move(file).take();
}

base::Result<base::ByteSpan, ProfileLoadError>
checked_profile_image(base::ByteSpan file, dsp_protocol::Model expected,
                      const file_ops::IntegrityKey& key) {
    // Must come first: the slicing below and the reads of bytes 0 and 1 rely on the file being
    // long enough.
    if (file.size() < min_profile_file_size)
        return base::Err(ProfileLoadError(Decode{}));
    const auto body = file.first(file.size() - integrity_tag_size);
    const auto stored = file.last(integrity_tag_size);
    const auto computed = integrity_tag(body, key);
    if (sodium_memcmp(computed.data(), stored.data(), integrity_tag_size) != 0) {
        base::warn("merovane::file_ops", "Mac verification of the chosen profile failed",
                   base::field("error", "MAC tag mismatch"));
        return base::Err(ProfileLoadError(Decode{}));
    }
    const std::uint8_t format = file[0];
    // Formats 0 and 1 are both accepted; 2 is the first one refused.
    if (format > 1)
        return base::Err(ProfileLoadError(UnsupportedSchemaVersion{format}));
    const std::uint8_t channels = file[1];
    if (channels != 4 && channels != 8)
        return base::Err(ProfileLoadError(InvalidChannelCount{channels}));
    // A count of 8 is valid in itself but gives IncorrectModel when the expected model has 4
    // outputs. Models with equal counts are not told apart here.
    if (channels != channel_count_byte(expected))
        return base::Err(ProfileLoadError(IncorrectModel{}));
    // The result is a view into the caller's file bytes, so those must outlive it.
    return body.subspan(profile_file_header_size);
}

base::Result<dsp_protocol::DeviceProfile, ProfileLoadError>
read_profile_file(base::ByteSpan file, dsp_protocol::Model expected,
                  const file_ops::IntegrityKey& key) {
    const auto image = BASE_TRY(checked_profile_image(file, expected, key));
    auto profile = dsp_protocol::parse_profile(image, expected);
    if (!profile)
        return base::Err(ProfileLoadError(Parse{std::move(profile).error()}));
    return std::move(profile).value();
}

} // namespace merovane::file_ops
