// The state of a unit that loaded in recovery mode: what its flash dump and
// load report say, the one recovery command in flight, the open dialog and
// the learnt durations. Kept by the application core by serial number;
// changed only by the recovery-mode update on the GUI thread.
#pragma once

#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/session/load_result.h"
#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/dialogs/reset_required.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/recovery_mode/message.h"
#include "gui/screen/recovery_mode/recovery_modal.h"
#include "gui/screen/recovery_mode/timed_progress.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace dsp_device::session {
struct AttachedUnit;
}

namespace merovane::screen::recovery_mode {

// The recovery command in flight; at most one at a time.
namespace operation {
struct Reflash {
    TimedProgress progress;
    friend bool operator==(const Reflash&, const Reflash&) = default;
};
struct FactoryReset {
    FactoryResetRun run;
    friend bool operator==(const FactoryReset&, const FactoryReset&) = default;
};
// The restart: sent, then accepted by the unit, which should then leave the
// bus. `leaving` runs from the unit's acceptance for `restart_wait`.
struct Restart {
    std::optional<TimedProgress> leaving;
    friend bool operator==(const Restart&, const Restart&) = default;
};
// The recovery (factory) image update.
struct Rebase {
    friend bool operator==(const Rebase&, const Rebase&) = default;
};
} // namespace operation
using RecoveryOperation = std::variant<operation::Reflash, operation::FactoryReset,
                                       operation::Restart, operation::Rebase>;

// How long a unit that accepted a restart may take to leave the bus. A unit
// goes within a second or two; the session notices a departure within its
// 5 s hotplug poll at worst. Past this the restart did not happen.
inline constexpr Duration restart_wait = std::chrono::seconds(10);

// The load's leading byte when the unit fell back to recovery mode by
// itself because its DSP did not start.
inline constexpr std::uint8_t startup_failed_mode = 2;

struct RecoveryModeState {
    dsp_protocol::SerialNumber serial;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::FwVersion firmware;
    dsp_device::capability::Capabilities capabilities;
    std::optional<dsp_device::capability::firmware::RebaseImage> rebase_image;
    // The image set a reflash writes (the bundle the capabilities name), if
    // this build carries it.
    std::optional<dsp_device::capability::firmware::FirmwareBundle> reflash_image;
    // The flash read at open, with the ADSP boot information; never null
    // once opened.
    std::shared_ptr<const dsp_device::session::RecoveryLoad> load;
    // The leading byte of the load (anything but normal mode).
    std::uint8_t mode_byte = 0;
    std::optional<RecoveryModal> modal;
    std::optional<RecoveryOperation> operation;
    // A recovery-image update is pending: the only bootable image must not
    // be erased.
    bool rebase_pending = false;
    normal_mode::DurationEstimates estimates = normal_mode::initial_duration_estimates;
    // A firmware image was written; the core reads it when the unit leaves.
    bool upgrade_written = false;
    // A reflash has completed since the unit was opened.
    bool reflash_done = false;
    // The unit accepted a restart and stayed: the screen says so until the
    // next command starts.
    bool restart_missed = false;
    // The settings the unit reported after a settings restore.
    std::optional<dsp_protocol::GlobalSettings> settings_read_back;
    // Profiles known to be in each slot (written by the factory reset).
    std::array<std::optional<dsp_protocol::DeviceProfile>, 4> slot_profiles{};
    std::array<dsp_protocol::DumpSlotState, 4> slots{};
    // The time of the last message: the instant the progress bars are drawn
    // for, so a view is a function of the state.
    Instant drawn_at{};

    [[nodiscard]] bool busy() const { return operation.has_value(); }
    // A restart is on its way: the other commands wait for it.
    [[nodiscard]] bool restarting() const {
        return operation && std::holds_alternative<operation::Restart>(*operation);
    }
    [[nodiscard]] bool startup_failed() const { return mode_byte == startup_failed_mode; }
};

// The image set a reflash of this unit writes among `sets`: 1.9 (XU316 and
// ADSP) when the unit takes combined upgrades, else 1.1; none for a
// Kestavo-4 or when the set is not carried.
[[nodiscard]] std::optional<dsp_device::capability::firmware::FirmwareBundle>
reflash_image_for(std::span<const dsp_device::capability::firmware::FirmwareBundle> sets,
                  dsp_protocol::Model model, const dsp_device::capability::Capabilities& caps);

// The version a reflash writes: v1.9 or v1.1 by the capabilities.
[[nodiscard]] dsp_protocol::FwVersion
reflash_version(const dsp_device::capability::Capabilities& caps);

// The firmware the build carries, as the application passes it around.
struct CarriedFirmware {
    std::vector<dsp_device::capability::firmware::FirmwareBundle> kestavo8_sets;
    std::optional<dsp_device::capability::firmware::RebaseImage> recovery;
};

// The build's own carried firmware.
[[nodiscard]] CarriedFirmware bundled_carried_firmware();

// The state of a unit that loaded in recovery mode: the rebase image, the
// reset-required prompt it opens with, the rebase-pending flag, and each
// slot classified from the dump.
[[nodiscard]] RecoveryModeState
open_recovery_mode(dsp_protocol::SerialNumber serial, const dsp_device::session::AttachedUnit& unit,
                   std::shared_ptr<const dsp_device::session::RecoveryLoad> load,
                   std::uint8_t mode_byte, const CarriedFirmware& carried);

// Classifies slot `slot` again from the dump and what the reset wrote.
void classify_slot(RecoveryModeState& state, dsp_protocol::ProfileId slot);

} // namespace merovane::screen::recovery_mode
