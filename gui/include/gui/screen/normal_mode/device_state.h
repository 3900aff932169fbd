// DeviceState: everything the normal mode screen knows about one unit, and
// its one constructor. Plain data owned by the application state on the GUI
// thread; the screen's update changes it, views only read it.
#pragma once

#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/devices/device_identity.h"
#include "gui/screen/modal/reset_required.h"
#include "gui/screen/normal_mode/profile_slot.h"
#include "gui/screen/telemetry/board_page.h"
#include "gui/screen/telemetry/telemetry_record.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

namespace merovane::screen::normal_mode {

// What the unit is: physical (with its serial number) or demo, and its
// capability row, whose model and firmware every other part reads.
struct UnitInfo {
    std::optional<dsp_protocol::SerialNumber> serial; // none for a demo unit
    dsp_device::capability::Capabilities capabilities;
    [[nodiscard]] bool is_demo() const { return !serial; }
    [[nodiscard]] devices::DeviceIdentity identity() const {
        return serial ? devices::DeviceIdentity::physical(*serial, capabilities.model)
                      : devices::DeviceIdentity::demo(capabilities.model);
    }
};

struct ProfileSet {
    std::array<ProfileSlot, 4> slots; // slot 1 first
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::FwVersion firmware;
    // Edits are authoritative and nothing is sent.
    bool demo = false;
    dsp_protocol::ProfileId shown_slot = dsp_protocol::ProfileId::iter()[0];

    [[nodiscard]] ProfileSlot& at(dsp_protocol::ProfileId id) { return slots[id.value() - 1U]; }
    [[nodiscard]] const ProfileSlot& at(dsp_protocol::ProfileId id) const {
        return slots[id.value() - 1U];
    }
};

struct UnitSettings {
    std::uint8_t volume_mode = 0; // 0 dynamic, 1 fixed
    bool overview_supported = false;
    std::uint8_t overview_mode = 0;
    std::uint8_t display_timeout = 0;
    std::uint8_t full_scale_voltage = 0;
    std::uint8_t display_brightness = 0;
    dsp_protocol::FwVersion firmware;
    friend bool operator==(const UnitSettings&, const UnitSettings&) = default;
};

struct MeterReading {
    float level = 0;
    std::uint8_t state = 0;
    friend bool operator==(const MeterReading&, const MeterReading&) = default;
};

struct Meters {
    std::array<MeterReading, 8> readings{};
    std::uint64_t word = 0;
    dsp_protocol::ProfileId profile = dsp_protocol::ProfileId::iter()[0];
    friend bool operator==(const Meters&, const Meters&) = default;
};

// The dialog a unit opens with; the normal-mode dialogs add their own kinds.
namespace dialog {
struct ResetRequired {
    modal::ResetRequiredDialog dialog;
    friend bool operator==(const ResetRequired&, const ResetRequired&) = default;
};
struct Standby {
    friend bool operator==(const Standby&, const Standby&) = default;
};
struct UpgradeInstalled {
    friend bool operator==(const UpgradeInstalled&, const UpgradeInstalled&) = default;
};
} // namespace dialog
using NormalModeModal =
    std::variant<dialog::ResetRequired, dialog::Standby, dialog::UpgradeInstalled>;

// The learnt durations of the five kinds of device operation, to the
// nanosecond (learning blends them).
using DurationEstimates = std::array<std::chrono::nanoseconds, 5>;
inline constexpr DurationEstimates initial_duration_estimates{
    std::chrono::milliseconds(1525), std::chrono::milliseconds(2000),
    std::chrono::milliseconds(3000), std::chrono::milliseconds(5000),
    std::chrono::milliseconds(500)};

// Input format codes as the unit bar shows them.
inline constexpr std::uint8_t bit_depth_unknown = 2;
inline constexpr std::uint8_t sample_rate_unknown = 9;

struct DeviceState {
    UnitInfo unit;
    ProfileSet profiles;
    UnitSettings settings;
    bool muted = false;
    std::uint8_t volume = 0;
    std::uint8_t audio_source = 0;
    dsp_protocol::ProfileId active_profile = dsp_protocol::ProfileId::iter()[0];
    std::uint8_t input_bit_depth = bit_depth_unknown;
    std::uint8_t input_sample_rate = sample_rate_unknown;
    std::optional<NormalModeModal> modal;
    DurationEstimates estimates = initial_duration_estimates;
    bool upgrade_written = false;
    bool rebase_offered = false;
    std::optional<dsp_device::capability::firmware::RebaseImage> rebase_plan;
    std::optional<dsp_device::capability::firmware::RebaseImage> fallback_image;
    std::optional<dsp_device::capability::firmware::RebaseImage> deferred_command;
    bool fresh_connect = false;
    bool announce_without_profiles = false;
    std::optional<dsp_protocol::ConnectSummary> connect_summary;
    // None until the unit first reports it.
    std::optional<dsp_device::session::PollHealth> adsp_status;
    std::shared_ptr<const dsp_protocol::DspPollData> telemetry;
    // The last poll response as the telemetry window shows it.
    std::shared_ptr<const telemetry::TelemetryRecord> telemetry_record;
    // What the unit reported at connect about its board; none when its
    // firmware reports no connect summary.
    std::optional<telemetry::ConnectDiagnostics> connect_diagnostics;
    std::optional<Meters> meters;
    std::uint8_t telemetry_presence = 2;
    // The connect notices have been given (once per connection).
    bool announced = false;
    // Command answers received; the operations in flight take them over.
    std::size_t outcomes_received = 0;
    // How often the load estimates were asked for after a profile change;
    // the load estimates themselves replace it.
    std::size_t load_estimate_runs = 0;
};

// Builds the state of a unit; the only computation is the load estimate's.
// `input_codes` is the bit-depth and sample-rate code pair.
[[nodiscard]] DeviceState new_device_state(UnitInfo unit, ProfileSet profiles,
                                           const dsp_protocol::GlobalSettings& settings,
                                           std::uint8_t overview_mode,
                                           std::optional<NormalModeModal> initial_dialog,
                                           std::pair<std::uint8_t, std::uint8_t> input_codes,
                                           std::optional<dsp_protocol::ConnectSummary> summary);

using DeviceMap = std::unordered_map<devices::DeviceIdentity, DeviceState>;

// The unit's state or null.
[[nodiscard]] DeviceState* device_map_get(DeviceMap& units, const devices::DeviceIdentity& id);
[[nodiscard]] const DeviceState* device_map_get(const DeviceMap& units,
                                                const devices::DeviceIdentity& id);

// No slot is still being read.
[[nodiscard]] bool profiles_read(const DeviceState& state);

} // namespace merovane::screen::normal_mode
