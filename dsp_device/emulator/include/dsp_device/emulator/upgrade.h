// The emulated unit's side of the firmware upgrade and the recovery image
// update: a status record driven by the host's polls, the four begin forms,
// the recovery image start, and fault hooks for tests. Every status poll
// answers the current state and then moves the unit one step on, so tests on
// virtual time see a fixed number of polls per state.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/upgrade_status.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace dsp_device::emulator {

// A status answered in place of the unit's own (it does not move the unit on).
struct ScriptedStatus {
    dsp_protocol::UpgradeState state = dsp_protocol::UpgradeState::Idle;
    dsp_protocol::ImageHalf half = dsp_protocol::ImageHalf::None;
    std::uint8_t reason = 0;
    std::optional<std::uint8_t> attempt; // absent: the current attempt
};

struct EmulatedUpgrade {
    // --- behaviour ----------------------------------------------------------
    // The firmware the unit restarts into after a commit; absent: its own.
    std::optional<dsp_protocol::FwVersion> installs;
    // Polls the unit spends preparing, receiving (after the last byte) and
    // committing a half.
    std::size_t polls_per_step = 2;
    // In the announced procedure the unit asks for the ADSP half first.
    bool adsp_first = true;
    // Begin, announcement and recovery image start are stalled.
    bool refuse_begin = false;
    // A pending recovery image update: the announcement is stalled and the
    // status carries failure code 11 and the pending flag.
    bool rebase_pending = false;
    // The recovery image start fails with code 9 when the slot is not valid,
    // 8 when the start's loader CRC differs from this (when set) or its first
    // user sector from the unit's, and 10 when the image does not fit below it.
    bool upgrade_slot_valid = true;
    std::optional<std::uint32_t> loader_crc;

    // --- fault hooks --------------------------------------------------------
    // After the commit the unit leaves to restart and never comes back (it
    // lost power on the way).
    bool never_returns = false;
    // From this poll of an attempt on (counted from 1), statuses carry
    // another attempt's number.
    std::optional<std::size_t> foreign_attempt_from_poll;
    // Once in this state the unit stays there (data are still taken).
    std::optional<dsp_protocol::UpgradeState> stuck_in;
    // Entering `fail_at` fails the attempt with this code instead.
    std::optional<std::uint8_t> fail_reason;
    dsp_protocol::UpgradeState fail_at = dsp_protocol::UpgradeState::Preparing;
    // Answered to the next polls, one each, before the unit's own.
    std::deque<ScriptedStatus> scripted;

    // --- what the unit holds ------------------------------------------------
    bool active = false;    // an upgrade or update was begun since the restart
    bool announced = false; // the unit asks for each half in turn
    std::uint8_t attempt = 3;
    dsp_protocol::UpgradeState state = dsp_protocol::UpgradeState::Idle;
    dsp_protocol::ImageHalf half = dsp_protocol::ImageHalf::None;
    dsp_protocol::UpgradeKind kind = dsp_protocol::UpgradeKind::Upgrade;
    std::uint8_t reason = 0;
    std::vector<dsp_protocol::ImageHalf> queue; // halves still to ask for
    std::uint32_t xu316_length = 0;
    std::uint32_t adsp_length = 0;
    std::uint32_t factory_length = 0;
    std::optional<std::uint16_t> legacy_sectors; // wValue of 0x05
    // Bytes received per half.
    base::Bytes xu316;
    base::Bytes adsp;
    base::Bytes factory;
    std::size_t remaining = 0; // bytes still expected for the open transfer
    std::size_t polls = 0;     // status polls in this attempt
    std::size_t ticks = 0;     // polls spent in the current state
    std::size_t commits = 0;   // restart requests taken after an upgrade
};

} // namespace dsp_device::emulator
