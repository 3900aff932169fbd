// Any key, signature and manifest bytes through the manifest signature
// check, against libsodium's own verdict. Half the inputs are genuine
// signatures from a seed, with at most one byte of key, signature or
// manifest changed, so that both verdicts are reached. The check must accept
// exactly what libsodium accepts, and may call a key no curve point only
// where libsodium would not take it as a valid point either.
#include "gui/self_update/base64.h"
#include "gui/self_update/manifest_signature.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>
#include <sodium.h>
#include <vector>

namespace {

namespace u = merovane::self_update;

struct Input {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 64> signature{};
    std::vector<std::uint8_t> manifest;
};

// mode (1), then raw: key (32), signature (64), manifest; or signed: seed
// (32), which byte to change (2), its change (1), manifest.
bool read_input(const std::uint8_t* data, std::size_t size, Input& in) {
    if (size < 1)
        return false;
    const bool genuine = (data[0] & 1) != 0;
    ++data;
    --size;
    if (!genuine) {
        if (size < 96)
            return false;
        std::copy(data, data + 32, in.key.begin());
        std::copy(data + 32, data + 96, in.signature.begin());
        in.manifest.assign(data + 96, data + size);
        return true;
    }
    if (size < 35)
        return false;
    std::array<std::uint8_t, 64> secret{};
    crypto_sign_seed_keypair(in.key.data(), secret.data(), data);
    const std::size_t where = (std::size_t{data[32]} << 8) | data[33];
    const std::uint8_t change = data[34];
    in.manifest.assign(data + 35, data + size);
    crypto_sign_detached(in.signature.data(), nullptr, in.manifest.data(), in.manifest.size(),
                         secret.data());
    if (where < 32)
        in.key[where] ^= change;
    else if (where < 96)
        in.signature[where - 32] ^= change;
    else if (where - 96 < in.manifest.size())
        in.manifest[where - 96] ^= change;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (sodium_init() < 0)
        std::abort();
    Input in;
    if (!read_input(data, size, in))
        return 0;
    const std::string key_text =
        u::encode_base64(std::vector<std::uint8_t>(in.key.begin(), in.key.end()));
    const std::string signature_text = fmt::format(
        " {}\r\n",
        u::encode_base64(std::vector<std::uint8_t>(in.signature.begin(), in.signature.end())));
    const auto verdict = u::verify_manifest_signature(in.manifest, signature_text, key_text);
    const bool sodium_accepts = crypto_sign_verify_detached(in.signature.data(), in.manifest.data(),
                                                            in.manifest.size(), in.key.data()) == 0;
    if (verdict.has_value() != sodium_accepts)
        std::abort();
    if (verdict)
        return 0;
    const auto* bad = std::get_if<u::manifest_error::BadSignature>(&verdict.error());
    if (!bad)
        std::abort();
    if (bad->reason == u::signature_reason::key_invalid &&
        crypto_core_ed25519_is_valid_point(in.key.data()) == 1)
        std::abort();
    if (bad->reason == u::signature_reason::key_unreadable ||
        bad->reason == u::signature_reason::signature_unreadable)
        std::abort(); // both were written in the canonical form
    return 0;
}
