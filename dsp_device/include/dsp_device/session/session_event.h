// SessionEvent: every fact the device layer reports to the application, on
// one bounded channel. Per-unit events carry the unit's serial number; three
// events concern the session as a whole.
#pragma once

#include "base/async/clock.h"
#include "base/async/mpsc.h"
#include "base/bytes.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/device/factory_release.h"
#include "dsp_device/device/open_error.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/command_router.h"
#include "dsp_device/session/load_result.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_device/usb/host_error.h"
#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "dsp_protocol/upgrade_status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace dsp_device::session {

struct SessionEvent;

// What the application keeps of the session.
struct SessionHandle {
    // Where the application finds a unit's command channel, by serial number.
    std::shared_ptr<CommandRouter<CommandEnvelope>> command_senders;
    // For the application's own CommandRejected events.
    base::mpsc::Sender<SessionEvent> events;
    // Asks the supervisor to reopen a unit now instead of after its back-off.
    base::mpsc::Sender<dsp_protocol::SerialNumber> retry_requests;
    std::shared_ptr<RequestCounter> request_counter;
};

// What the open learned about a unit, copied from its Device record; the
// link speed, the interface and the late states stay with the device task.
struct AttachedUnit {
    capability::Capabilities capabilities;
    std::optional<dsp_protocol::FactoryFingerprint> factory_fingerprint;
    const device::FactoryRelease* factory_release = nullptr; // static storage
    std::optional<dsp_protocol::UpgradeStatus> upgrade_status;
    std::optional<capability::SelfResetRecord> self_reset;
    dsp_protocol::FwVersion firmware;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    bool requires_restart = false;
    std::uint8_t mode_byte = 0;
};

[[nodiscard]] AttachedUnit attached_unit(const device::Device& device);

namespace event {
struct Attached {
    AttachedUnit unit;
};
struct Reattached {
    std::uint8_t previous_mode = 0; // the mode byte the unit had when it left
    AttachedUnit unit;
};
struct Detached {};
struct Loaded {
    std::shared_ptr<const LoadResult> load;
};
struct ProfileRead {
    dsp_protocol::ProfileId slot;
    std::shared_ptr<const dsp_protocol::DeviceProfile> profile;
};
struct ProfileReadFailed {
    dsp_protocol::ProfileId slot;
    device::DeviceError error;
};
struct LoadFailed {
    device::DeviceError error;
};
struct Telemetry {
    std::shared_ptr<const dsp_protocol::DspPollData> frame;
    // The response as received, for the diagnostics that show its bytes.
    std::shared_ptr<const base::Bytes> response{};
};
struct AdspStatus {
    PollHealth status;
};
struct SettingsChanged {
    dsp_protocol::GlobalSettings settings;
};
struct TelemetryPresence {
    std::uint8_t value = 0;
};
struct UpgradeSettled {
    bool requires_restart = false;
    dsp_protocol::UpgradeStatus status;
};
struct UpgradeProgress {
    capability::firmware::UpgradePhase progress;
};
struct CommandCompleted {
    std::uint64_t request = 0;
    CommandResult result;
};
struct CommandRejected {
    CommandRejection reason = CommandRejection::Unsupported;
    std::uint64_t request = 0;
};

// The session has started; the stream yields it first, outside the channel.
struct SessionReady {
    SessionHandle handle;
};
// Units are found only by listing the bus periodically.
struct HotplugUnavailable {
    usb::HostError error;
};
// An open failed, or a unit was refused at arrival (then neither retry_in
// nor serial_number is present).
struct OpenFailed {
    device::OpenError error;
    std::optional<base::Duration> retry_in; // absent: given up, or no retry
    std::optional<dsp_protocol::SerialNumber> serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
};
} // namespace event

// The fifteen per-unit kinds, in their fixed order (numbers 0 to 14).
using DeviceEvent =
    std::variant<event::Attached, event::Reattached, event::Detached, event::Loaded,
                 event::ProfileRead, event::ProfileReadFailed, event::LoadFailed, event::Telemetry,
                 event::AdspStatus, event::SettingsChanged, event::TelemetryPresence,
                 event::UpgradeSettled, event::UpgradeProgress, event::CommandCompleted,
                 event::CommandRejected>;

struct UnitEvent {
    dsp_protocol::SerialNumber serial_number;
    DeviceEvent event;
};

struct SessionEvent {
    std::variant<UnitEvent, event::SessionReady, event::HotplugUnavailable, event::OpenFailed>
        value;

    SessionEvent(dsp_protocol::SerialNumber serial, DeviceEvent event)
        : value(UnitEvent{serial, std::move(event)}) {}
    template <class E>
    requires(std::is_constructible_v<decltype(value), E&&> &&
             !std::is_same_v<std::remove_cvref_t<E>, SessionEvent>) SessionEvent(E&& e)
        : value(std::forward<E>(e)) {}

    // The unit's event, or null for a session-wide one.
    [[nodiscard]] const UnitEvent* unit() const { return std::get_if<UnitEvent>(&value); }
};

// The event's number in the one numbering: per-unit kinds 0 to 14, then
// SessionReady 15, HotplugUnavailable 16, OpenFailed 17.
[[nodiscard]] std::size_t event_number(const SessionEvent& event);

// "Attached", "Telemetry", "OpenFailed", ...: for logs and tests.
[[nodiscard]] std::string_view event_name(const SessionEvent& event);

} // namespace dsp_device::session
