/*
 * Picks how a unit identifies itself from the newest table row that is not newer than its
 * firmware, so 1.5 behaves as 1.4.
 */
#include "dsp_device/emulator/personality.h"

#include <array>

namespace dsp_device::emulator {

Personality kestavo8_personality(dsp_protocol::FwVersion firmware) {
    // The firmware rows the host knows, newest first, with what each answers
    // of the identification requests.
    static constexpr std::array<Personality, 7> rows{{
        {{1, 9}, 0, true, true, true, 113},
        {{1, 8}, 0, true, true, false, 97},
        {{1, 7}, 0, true, true, false, 97},
        {{1, 6}, 0, true, true, false, 96},
        {{1, 4}, 0, false, false, false, std::nullopt},
        {{1, 1}, 0, false, false, false, std::nullopt},
        {{1, 0}, 0, false, false, false, std::nullopt},
    }};
    // Versions older than the last row match nothing and keep that row.
    Personality chosen = rows.back();
    for (const auto& row : rows) {
        if (row.firmware <= firmware) {
            chosen = row;
            break;
        }
    }
    chosen.firmware = firmware;
    // Packs the version in BCD style: 1.9 becomes 0x0190.
    chosen.device_release =
        static_cast<std::uint16_t>((firmware.major << 8) | ((firmware.minor & 0x0F) << 4));
    return chosen;
}

} // namespace dsp_device::emulator
