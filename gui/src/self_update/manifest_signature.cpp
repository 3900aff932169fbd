#include "gui/self_update/manifest_signature.h"

#include "ed25519_point_check.h"
#include "gui/self_update/base64.h"
#include "gui/self_update/white_space.h"

#include <algorithm>
#include <array>
#include <sodium.h>

namespace merovane::self_update {

namespace {

base::Result<void, ManifestError> refuse(std::string_view reason) {
    return base::Err(ManifestError(manifest_error::BadSignature{reason}));
}

} // namespace

base::Result<void, ManifestError> verify_manifest_signature(std::span<const std::uint8_t> manifest,
                                                            std::string_view signature_text,
                                                            std::string_view key_text) {
    auto key = decode_base64(trim_white_space(key_text));
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES)
        return refuse(signature_reason::key_unreadable);
    auto signature = decode_base64(trim_white_space(signature_text));
    if (!signature || signature->size() != crypto_sign_BYTES)
        return refuse(signature_reason::signature_unreadable);
    std::array<std::uint8_t, 32> point{};
    std::copy(key->begin(), key->end(), point.begin());
    // Our own decoding tells a key that is no curve point from a bad
    // signature, which the library's verify does not.
    if (!is_ed25519_point(point))
        return refuse(signature_reason::key_invalid);
    // libsodium's verify refuses S >= L, small-order R and A, and compares
    // [S]B - [k]A with R's bytes without the cofactor.
    if (sodium_init() < 0)
        return refuse(signature_reason::wrong_signature);
    if (crypto_sign_verify_detached(signature->data(), manifest.data(), manifest.size(),
                                    key->data()) != 0)
        return refuse(signature_reason::wrong_signature);
    return {};
}

} // namespace merovane::self_update
