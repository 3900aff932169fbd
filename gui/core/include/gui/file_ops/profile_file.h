// The profile file ("dat"): a format byte, the model's output channel count,
// the profile image and an HMAC-SHA256 integrity tag over all of it.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/model.h"
#include "gui/file_ops/integrity_key.h"
#include "gui/file_ops/profile_load_error.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace merovane::file_ops {

inline constexpr std::uint8_t profile_file_format = 1;
inline constexpr std::size_t profile_file_header_size = 2;
inline constexpr std::size_t integrity_tag_size = 32;
inline constexpr std::size_t profile_image_size = 228'352;
// The length of every file written from a valid profile.
inline constexpr std::size_t profile_file_size =
    profile_file_header_size + profile_image_size + integrity_tag_size;
// Shorter files are refused before the tag is checked.
inline constexpr std::size_t min_profile_file_size = 100;
// Files above this are refused without being read whole.
inline constexpr std::size_t max_profile_file_size = 1024 * 1024;

using IntegrityTag = std::array<std::uint8_t, integrity_tag_size>;

// HMAC-SHA256 of `data` under `key`.
[[nodiscard]] IntegrityTag integrity_tag(base::ByteSpan data, const file_ops::IntegrityKey& key);

// The whole file for `image` (a serialised profile, or the raw bytes of a
// slot) of a unit of `model`: format byte 1, channel count, image, tag.
[[nodiscard]] base::Bytes build_profile_file(base::ByteSpan image, dsp_protocol::Model model,
                                             const file_ops::IntegrityKey& key);

// The image inside a file meant for `expected`, checked in this order: at
// least 100 bytes (else Decode); the tag over everything before it, compared
// in constant time (else Decode, with the warning "Mac verification of the
// chosen profile failed"); format byte 0 or 1; channel count 4 or 8; the
// expected model's count. Does not parse the image.
[[nodiscard]] base::Result<base::ByteSpan, ProfileLoadError>
checked_profile_image(base::ByteSpan file, dsp_protocol::Model expected,
                      const file_ops::IntegrityKey& key);

// The checks above, then parse_profile of the image for `expected`.
[[nodiscard]] base::Result<dsp_protocol::DeviceProfile, ProfileLoadError>
read_profile_file(base::ByteSpan file, dsp_protocol::Model expected,
                  const file_ops::IntegrityKey& key);

} // namespace merovane::file_ops
