// DeviceState: everything the normal mode screen knows about one unit, and
// its one constructor. Plain data owned by the application state on the GUI
// thread; the screen's update changes it, views only read it.
#pragma once

#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/dialogs/reset_required.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/load_estimates.h"
#include "gui/screen/normal_mode/normal_mode_modal.h"
#include "gui/screen/normal_mode/operations.h"
#include "gui/screen/telemetry/board_page.h"
#include "gui/screen/telemetry/telemetry_record.h"
#include "gui/unit/device_identity.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace merovane::screen::normal_mode {

// What the unit is: physical (with its serial number) or demo, and its
// capability row, whose model and firmware every other part reads.
struct UnitInfo {
    std::optional<dsp_protocol::SerialNumber> serial; // none for a demo unit
    dsp_device::capability::Capabilities capabilities;
    // A demo unit's own settings, which its setting changes write.
    dsp_protocol::GlobalSettings demo_settings{};
    std::uint8_t demo_overview_mode = 0;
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
    // The firmware skips disabled channels and filters (the load workload's
    // flag).
    bool per_channel_enable = false;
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
    // What the shown tab's editor breaks of the unit's limits; worked out
    // with `load_estimates` whenever the profiles change, and read by the
    // views (refresh_profile_checks).
    std::vector<editor::ProfileLimitError> limit_errors;
    DspLoadEstimates load_estimates;
    // How many times those were worked out: each walks the whole editor.
    std::uint64_t profile_checks = 0;
    UnitSettings settings;
    bool muted = false;
    std::uint8_t volume = 0;
    std::uint8_t audio_source = 0;
    dsp_protocol::ProfileId active_profile = dsp_protocol::ProfileId::iter()[0];
    std::uint8_t input_bit_depth = bit_depth_unknown;
    std::uint8_t input_sample_rate = sample_rate_unknown;
    std::optional<NormalModeModal> modal;
    std::optional<BusyState> busy;
    std::optional<PendingOperation> pending;
    std::optional<OperationOutcome> last_upgrade_outcome;
    DurationEstimates estimates = initial_duration_estimates;
    bool signal_generator_pending = false;
    // The request number of the outstanding signal-generator command.
    std::optional<std::uint64_t> signal_generator_request;
    std::optional<dsp_device::capability::SiggenState> signal_generator;
    bool upgrade_in_flight = false;
    dsp_protocol::FwVersion upgrade_target;
    bool upgrade_written = false;
    bool held_upgrade = false;
    dsp_protocol::FwVersion held_upgrade_target;
    // Setting changes held back while a profile operation is pending, one
    // per kind, sent once it has ended.
    std::vector<dsp_device::capability::Setting> held_settings;
    // Request numbers of a demo unit's own answers.
    std::uint64_t local_requests = 0;
    // The upgrade sets the application carries for this unit's model, as
    // it handed them over at connect: the Firmware dialog offers and the
    // upgrade sends only these.
    std::vector<dsp_device::capability::firmware::FirmwareBundle> carried_firmware;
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
    // Command answers received.
    std::size_t outcomes_received = 0;
    // The instant of the last message handled, which the progress dialogs
    // are drawn at.
    Instant drawn_at{};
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
