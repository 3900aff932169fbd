// The two CRC-32 forms the unit's flash uses: the plain IEEE CRC-32 (boot
// meta pages) and the loader form, which counts four zero bytes in front.
#pragma once

#include "base/bytes.h"

#include <cstdint>

namespace dsp_protocol {

// IEEE CRC-32: reflected polynomial 0xEDB88320, register starts all ones,
// final inversion. The CRC of "123456789" is 0xCBF43926.
[[nodiscard]] std::uint32_t crc32_ieee(base::ByteSpan bytes);

// The CRC-32 of four zero bytes followed by `bytes` (the register starts at
// 0xDEBB20E3 instead of all ones); the CRC of no bytes is 0x2144DF1C. The
// loader, header and image CRCs of a loader image use this form.
[[nodiscard]] std::uint32_t crc32_zero_prefixed(base::ByteSpan bytes);

} // namespace dsp_protocol
