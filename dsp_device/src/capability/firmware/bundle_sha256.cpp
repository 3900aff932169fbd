#include "base/panic.h"
#include "dsp_device/capability/firmware/sha256.h"

#include <array>
#include <sodium.h>

namespace dsp_device::capability::firmware {

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    // sodium_init is idempotent and thread-safe; it fails only without a
    // usable system, which no check here could work around.
    static const int status = sodium_init();
    if (status < 0)
        base::panic("libsodium could not be initialised");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0F]);
    }
    return hex;
}

} // namespace dsp_device::capability::firmware
