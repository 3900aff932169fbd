// Telemetry polling: one 0x15 read per tick of the device task, turned into
// the AdspStatus, SettingsChanged and Telemetry events, with the poll health
// and the S/PDIF receiver's lock changes reported in the log.
#pragma once

#include "base/bytes.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_device/session/spdif_lock.h"
#include "dsp_device/session/task_context.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/telemetry.h"

#include <asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace dsp_device::session {

inline constexpr std::uint16_t poll_data_request_length = 104;

// The device task's poll state; lives as long as its loop, never reset by
// commands.
struct PollState {
    PollHealth health;
    std::optional<dsp_protocol::GlobalSettings> last_reported;
    SpdifLockTracker spdif;
    DroppedFrames dropped;
};

// An answered poll: the shared record for the Telemetry event.
struct PolledFrame {
    std::shared_ptr<const dsp_protocol::DspPollData> record;
    std::shared_ptr<const base::Bytes> response;
};

// Reads and decodes one frame, updates the poll health and the S/PDIF
// tracker with their log lines, try-sends AdspStatus and sends
// SettingsChanged (awaited; dropped when the receiver is gone) when the
// settings differ from the last reported ones. None when the poll failed
// (only the failure streak changes). The unit must have `telemetry_poll`.
// The caller then retries parked settings if it should (see below) and
// publishes the frame with `publish_telemetry`.
[[nodiscard]] asio::awaitable<std::optional<PolledFrame>> poll_telemetry(TaskContext& context,
                                                                         PollState& state);

// Whether settings read from the unit let parked changes be written again:
// the unit is neither in standby nor waiting for a restart.
[[nodiscard]] bool unit_takes_settings(const dsp_protocol::GlobalSettings& settings);

// Try-sends Telemetry; a full or closed channel drops the frame and counts it
// (the DEBUG line at every 100th drop).
void publish_telemetry(TaskContext& context, PollState& state, PolledFrame frame);

// What a frame with a decoded ADSP part says about the S/PDIF receiver.
[[nodiscard]] SpdifObservation spdif_observation(const dsp_protocol::ADSPData& adsp);

// "USB Audio", "S/PDIF Coaxial" or "S/PDIF Optical".
[[nodiscard]] std::string_view audio_source_text(std::uint8_t source);

// Logs each lock change in order (target dsp_device::session::spdif_lock).
void log_spdif_events(const std::vector<SpdifLockEvent>& events, std::string_view serial,
                      const dsp_protocol::DspPollData& frame);

} // namespace dsp_device::session
