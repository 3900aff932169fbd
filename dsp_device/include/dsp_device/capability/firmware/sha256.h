// SHA-256 of a byte span, as the lower-case hex text CMake's file(SHA256)
// writes, so digests recorded by the build compare as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dsp_device::capability::firmware {

// 64 lower-case hex digits. Never fails.
[[nodiscard]] std::string sha256_hex(std::span<const std::uint8_t> bytes);

} // namespace dsp_device::capability::firmware
