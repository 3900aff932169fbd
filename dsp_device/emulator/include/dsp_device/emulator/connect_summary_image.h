// The emulated unit's connect summary, built field by field the way the
// firmware lays it out (113 bytes; the unit sends the first declared bytes).
#pragma once

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace dsp_device::emulator {

struct SlotImage {
    std::uint8_t state = 0; // 0 valid, 1 empty, 2 repairable, 0xFF unreadable
    std::uint8_t format_version = 1;
    std::string name; // ASCII, at most 14 bytes
};

struct ConnectSummaryImage {
    std::uint8_t version = 1;
    std::uint8_t declared_length = 113;
    std::array<std::uint8_t, 4> bytes_2_to_5{};
    std::uint8_t operating_mode = 0;
    std::uint8_t active_profile_invalid = 0;
    std::uint8_t encoder_version = 0xFF;
    std::uint8_t byte_9 = 1;
    // muted, volume, active profile, source, volume mode, brightness,
    // display time-out, full-scale voltage, restart required, standby.
    std::array<std::uint8_t, 10> global_settings{0, 0x60, 1, 0, 0, 15, 0, 0, 0, 0};
    std::array<std::uint8_t, 8> boot_meta{0, 0, 1, 1, 9, 1, 1, 9};
    std::uint32_t word_28 = 0;
    std::array<SlotImage, 4> slots{SlotImage{0, 1, "Living room"}, SlotImage{1, 0, {}},
                                   SlotImage{1, 0, {}}, SlotImage{1, 0, {}}};
    std::uint8_t overview_mode = 0;
    std::uint32_t feature_bits = 0;
    std::uint32_t factory_size = 0;
    std::uint32_t factory_crc = 0;
    std::uint32_t factory_first_user_sector = 0;

    // All 113 bytes, whatever the declared length.
    [[nodiscard]] base::Bytes bytes() const;
};

} // namespace dsp_device::emulator
