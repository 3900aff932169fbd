// The emulated unit's device functions: profile slots, global settings,
// calibration and its mode, the signal generator, the full flash dump, the
// restart request, and the firmware upgrade and recovery image update.
// `install_firmware` registers the handlers on a unit and returns the state
// they work on; tests read and change that state between operations
// (handlers run under the unit's lock).
#pragma once

#include "base/bytes.h"
#include "dsp_device/emulator/unit.h"
#include "dsp_device/emulator/upgrade.h"
#include "dsp_protocol/global_settings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dsp_device::emulator {

// The arming words the emulated firmware wants before calibration-mode and
// signal-generator requests (the host sends the same constants).
inline constexpr std::uint32_t emulated_cal_mode_arming_word = 0x4D4C4143;
inline constexpr std::uint32_t emulated_siggen_arming_word = 0x4E474953;

struct FirmwareState {
    // --- profile slots -----------------------------------------------------
    // The stored image of slots 1 to 4 (index 0 to 3).
    std::array<base::Bytes, 4> slots;
    // Slots the host asked to reload, in order.
    std::vector<std::uint8_t> reloads;
    // The UsbGetProfile acknowledgement (may be empty).
    base::Bytes get_profile_ack{0};
    // When set, a slot read streams only this many bytes and then nothing.
    std::optional<std::size_t> profile_stream_cut;

    // --- settings ----------------------------------------------------------
    dsp_protocol::GlobalSettings settings;
    bool overview_mode = false;
    // wLength the unit answers the settings page with: 11, 10 or 7.
    std::uint16_t settings_page_len = 11;
    // When set, the page reply is cut or padded to this length.
    std::optional<std::size_t> settings_reply_len;
    // When set, byte 10 of the page is this raw value.
    std::optional<std::uint8_t> overview_raw;
    // Whether UsbSetVolume carries level * 256 + muted (else the level alone).
    bool combined_volume = true;
    // While false, setting requests are acknowledged but not taken.
    bool takes_settings = true;
    // Applied after a restore, for a unit that does not take it fully.
    std::optional<dsp_protocol::GlobalSettings> restore_result;

    // --- calibration -------------------------------------------------------
    base::Bytes calibration = base::Bytes(100, 0);
    // The calibration-mode state (0xC3) reply.
    base::Bytes cal_mode_state = base::Bytes(12, 0);
    bool cal_mode_armed = false;
    bool cal_mode_active = false;

    // --- signal generator --------------------------------------------------
    bool siggen_armed = false;
    bool siggen_v2 = true;
    // The state reply (20 or 17 bytes), rebuilt on every play and stop.
    base::Bytes siggen_state = base::Bytes(20, 0);

    // --- flash and restart -------------------------------------------------
    // The 1,572,864-byte flash; empty means "build a blank flash on demand".
    base::Bytes flash;
    // When set, the dump stream carries only this many bytes.
    std::optional<std::size_t> dump_length;
    // The next this-many UsbReset requests are stalled (busy).
    std::size_t reset_stalls = 0;
    std::size_t restarts = 0;
    // Whether a taken UsbReset makes the unit leave and re-enumerate (off, so
    // that a test can keep talking to the unit it reset).
    bool reset_re_enumerates = false;

    // --- firmware upgrade and recovery image ---------------------------------
    EmulatedUpgrade upgrade;
    // After a restart: the unit that came back on the bus and its state.
    std::shared_ptr<Unit> successor;
    std::shared_ptr<FirmwareState> successor_state;
};

// Registers the handlers and returns their state, set up for the unit's
// firmware row (settings page length, signal-generator form).
std::shared_ptr<FirmwareState> install_firmware(Unit& unit);

} // namespace dsp_device::emulator
