// The self-reset record a unit keeps about its last reset of its own
// (UsbGetSelfResetRecord, vendor request 0xF0, 16 bytes). Carried only.
#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <optional>

namespace dsp_device::capability {

enum class SelfResetKind : std::uint8_t {
    Kind0 = 0, // the first known kind (raw 1)
    Kind1 = 1, // raw 2
    Kind2 = 2, // raw 3
    Other = 3, // raw 4 or more, kept with its raw value
};

struct SelfResetRecord {
    SelfResetKind kind = SelfResetKind::Kind0;
    std::uint8_t raw_kind = 0;
    std::uint8_t byte_1 = 0;
    std::uint32_t word_4 = 0;
    std::uint32_t word_8 = 0;
    friend bool operator==(const SelfResetRecord&, const SelfResetRecord&) = default;
};

inline constexpr std::size_t self_reset_record_length = 16;
inline constexpr std::uint16_t self_reset_tag = 0x564C;

// The record, or nothing for kind 0. A reply shorter than 16 bytes or without
// the tag also reads as nothing, logged at DEBUG. Never fails.
[[nodiscard]] std::optional<SelfResetRecord> decode_self_reset_record(base::ByteSpan reply);

} // namespace dsp_device::capability
