// NormalModeModal: the one open dialog of a unit in normal mode and the data
// it holds while open. Opening one replaces the open one.
#pragma once

#include "dsp/stability.h"
#include "dsp_device/capability/siggen.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/dialogs/reset_required.h"
#include "sharc_cycles/load_check.h"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace merovane::screen::normal_mode {

// The signal generator's parameter block as the dialog sends it.
struct SignalGeneratorParams {
    std::uint32_t frequency = 1'000'000; // mHz
    std::uint32_t amplitude = dsp_device::capability::siggen_minus_60_dbfs;
    // Setters 0, 1, 2, 3 and 5: waveform (3 values), rate (4), frequency
    // mode (2), FFT length (5), channels (3).
    std::array<std::uint8_t, 5> choices{};
    // 0 or 1 sends the block, 255 none.
    std::uint8_t request_code = 0;
    friend bool operator==(const SignalGeneratorParams&, const SignalGeneratorParams&) = default;
};

// The number of values each choice byte takes, in the order of `choices`.
inline constexpr std::array<std::uint8_t, 5> signal_generator_choice_counts{3, 4, 2, 5, 3};
// The request-code byte meaning that nothing is sent.
inline constexpr std::uint8_t no_request_code = 255;
// The dialog's status byte before the unit has reported a state.
inline constexpr std::uint8_t no_state_reported = 2;

namespace dialog {
struct DeviceSettings {
    std::uint8_t volume_mode_choice = 0;
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};
struct FirmwareUpgrade {
    friend bool operator==(const FirmwareUpgrade&, const FirmwareUpgrade&) = default;
};
struct CopyProfile {
    std::array<bool, 4> loaded{};
    dsp_protocol::ProfileId source = dsp_protocol::ProfileId::iter()[0];
    dsp_protocol::ProfileId target = dsp_protocol::ProfileId::iter()[1];
    friend bool operator==(const CopyProfile&, const CopyProfile&) = default;
};
struct SignalGenerator {
    // The state the unit last reported as the dialog knows it.
    std::uint8_t status = no_state_reported;
    bool enabled = false;
    std::optional<dsp_device::capability::SiggenState> reported;
    SignalGeneratorParams params;
    bool wider_generator = false;
    friend bool operator==(const SignalGenerator&, const SignalGenerator&) = default;
};
struct UpgradeInstalled {
    friend bool operator==(const UpgradeInstalled&, const UpgradeInstalled&) = default;
};
struct SavingProfile {
    friend bool operator==(const SavingProfile&, const SavingProfile&) = default;
};
struct RepairingProfile {
    friend bool operator==(const RepairingProfile&, const RepairingProfile&) = default;
};
struct ResetRequired {
    modal::ResetRequiredDialog dialog;
    friend bool operator==(const ResetRequired&, const ResetRequired&) = default;
};
struct Standby {
    friend bool operator==(const Standby&, const Standby&) = default;
};
struct UnstableFilters {
    dsp_protocol::ProfileId slot = dsp_protocol::ProfileId::iter()[0];
    std::vector<dsp::UnstableSection> sections;
    friend bool operator==(const UnstableFilters&, const UnstableFilters&) = default;
};
struct UnappliedChanges {
    dsp_protocol::ProfileId slot = dsp_protocol::ProfileId::iter()[0];
    friend bool operator==(const UnappliedChanges&, const UnappliedChanges&) = default;
};
struct ConfirmUpgrade {
    dsp_protocol::FwVersion target;
    // The unit does not restart itself after the upgrade.
    bool restart_note = false;
    friend bool operator==(const ConfirmUpgrade&, const ConfirmUpgrade&) = default;
};
struct ProfileTooLarge {
    sharc_cycles::LoadOverrun overrun;
    friend bool operator==(const ProfileTooLarge&, const ProfileTooLarge&) = default;
};
} // namespace dialog

// In tag order 0 to 12.
using NormalModeModal =
    std::variant<dialog::DeviceSettings, dialog::FirmwareUpgrade, dialog::CopyProfile,
                 dialog::SignalGenerator, dialog::UpgradeInstalled, dialog::SavingProfile,
                 dialog::RepairingProfile, dialog::ResetRequired, dialog::Standby,
                 dialog::UnstableFilters, dialog::UnappliedChanges, dialog::ConfirmUpgrade,
                 dialog::ProfileTooLarge>;

} // namespace merovane::screen::normal_mode
