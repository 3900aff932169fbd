// What a unit can do, looked up once at open from a static table keyed by
// model and firmware version, and adjusted once by the connect summary's
// feature bits. Every operation tests its flag before it sends anything.
#pragma once

#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"

#include <cstdint>
#include <optional>

namespace dsp_device::capability {

struct Capabilities {
    // Carried from the table (4096 on firmware 1.0 to 1.4); nothing reads it.
    std::optional<std::uint64_t> legacy_word;
    // The unit's own firmware version, not the table row's.
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    // wLength of the settings-page read: 11, 10 or 7.
    std::uint16_t settings_page_len = 0;
    // Length of the unit's calibration record: 100 or 68.
    std::uint16_t calibration_len = 0;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;

    bool mode_query = false;          // 0: UsbGetMode (0x01)
    bool telemetry_poll = false;      // 1: telemetry poll (0x15)
    bool full_dump = false;           // 2: UsbGetFullDump (0xFF)
    bool mute_request = false;        // 3: mute request (0x18)
    bool settings_restore = false;    // 4: settings restore (0x19)
    bool settings_a = false;          // 5: with 6 and 7, the global-setting requests
    bool settings_b = false;          // 6
    bool settings_c = false;          // 7
    bool combined_upgrade = false;    // 8: ADSP and XU316 images in one upgrade (0x06)
    bool upgrade_restart = false;     // 9: restart into new firmware (0x1A)
    bool signal_generator = false;    // 10: 0xB0 to 0xB3
    bool connect_summary = false;     // 11: connect summary (0x1C)
    bool reset = false;               // 12: restart request
    bool calibration_mode = false;    // 13: 0xC0 to 0xC3
    bool calibration_table_c = false; // 14: eligible for table C without a flash check
    bool flag_15 = false;             // 15: carried, read by nothing
    bool flag_16 = false;             // 16: carried, read by nothing
    bool overview_mode = false;       // 17: overview-mode setting (0x21)
    bool upgrade_status = false;      // 18: UsbGetFirmwareUpgradeStatus (0x22)
    bool combined_volume = false;     // 19: volume wValue = level * 256 + muted
    bool siggen_v2 = false;           // 20: 14-byte play record, 20-byte state
    bool profile_format_v2 = false;   // 21: profiles are written in format V2

    // Set only at open, from the connect summary's feature bits.
    bool announced_upgrade = false;
    bool rebase = false;

    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// The capabilities of a unit of `model` running `firmware`: the newest row
// that is not newer than the unit (the oldest row when every row is), with
// the unit's own version and model. Pure; never fails.
[[nodiscard]] Capabilities capabilities_for(dsp_protocol::Model model,
                                            dsp_protocol::FwVersion firmware);

// The adjustment the open makes once when the connect summary carried feature
// bits: bit 0 may switch `upgrade_status` on; bits 1 and 2 count only when
// `upgrade_status` is then set.
[[nodiscard]] Capabilities apply_feature_bits(Capabilities capabilities,
                                              const dsp_protocol::FeatureBits& bits);

// The kinds of global-setting change, for `supports`.
enum class SettingKind : std::uint8_t {
    Mute,
    OverviewMode,
    DisplayBrightness,
    DisplayTimeout,
    FullScaleVoltage,
    VolumeMode,
    Volume,
    ActiveProfile,
    AudioSource,
};

// Whether a change of that kind may be sent to the unit.
[[nodiscard]] bool supports(const Capabilities& capabilities, SettingKind kind);

} // namespace dsp_device::capability
