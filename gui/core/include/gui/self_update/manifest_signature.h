// The check that the update manifest carries the release key's Ed25519
// signature over its exact bytes, in its strict form.
#pragma once

#include "base/result.h"
#include "gui/self_update/update_error.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace merovane::self_update {

namespace signature_reason {
inline constexpr std::string_view key_unreadable =
    "this build's release public key is not readable";
inline constexpr std::string_view signature_unreadable = "the manifest's signature is not readable";
inline constexpr std::string_view key_invalid =
    "this build's release public key is not a valid key";
inline constexpr std::string_view wrong_signature =
    "the signature is not this key's signature over it";
} // namespace signature_reason

// Verifies `signature_text` (base64 of R and S, white space around it
// allowed) over `manifest` with `key_text` (base64 of the 32-byte key). The
// key is examined first; S must be below the group order, neither R nor the
// key may be of small order, and the equation is the one without the
// cofactor, with R compared byte for byte. Fails with BadSignature and one
// of the four reasons above. No side effects.
[[nodiscard]] base::Result<void, ManifestError>
verify_manifest_signature(std::span<const std::uint8_t> manifest, std::string_view signature_text,
                          std::string_view key_text);

} // namespace merovane::self_update
