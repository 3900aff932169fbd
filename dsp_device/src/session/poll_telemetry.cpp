// One telemetry poll and what it publishes.
#include "dsp_device/session/poll_telemetry.h"

#include "base/log.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/request.h"
#include "dsp_device/transport/transport.h"

#include <fmt/format.h>

namespace dsp_device::session {
namespace {

using device::DeviceError;

constexpr std::string_view spdif_target = "dsp_device::session::spdif_lock";

// The decoded frame together with the raw bytes it came from; both are published.
struct ReadFrame {
    dsp_protocol::PollFrame frame;
    base::Bytes response;
};

// A failed transfer and a reply that does not decode both come back as a DeviceError, so
// poll_telemetry counts them alike as a failed poll.
asio::awaitable<base::Result<ReadFrame, DeviceError>> read_frame(const device::Device& unit) {
    auto reply = co_await transport::control_in(
        unit.interface, transport::code(transport::Request::GetPollData), 0,
        poll_data_request_length, transport::control_timeout);
    if (!reply)
        co_return base::Err(DeviceError(std::move(reply).error()));
    auto frame = dsp_protocol::parse_dsp_poll_data(*reply);
    if (!frame)
        co_return base::Err(DeviceError(DeviceError::Decode{std::move(frame).error()}));
    // The reply is moved only now because the parser above had to read it.
    co_return ReadFrame{*std::move(frame), *std::move(reply)};
}

std::uint8_t audio_type_of(SpdifReceiverState state) {
    return static_cast<std::uint8_t>(state); // the three locked states are the audio types
}

// Meant for locked states only. receiver_text deals with the other two first, and the lock tracker
// builds LockGained and FormatChanged only while the receiver is locked.
std::string locked_format(SpdifReceiverState state, std::uint8_t rate) {
    return dsp_protocol::fmt_spdif_format(audio_type_of(state), rate);
}

std::string receiver_text(SpdifReceiverState state, std::uint8_t rate) {
    switch (state) {
    case SpdifReceiverState::Disabled:
        return "disabled";
    case SpdifReceiverState::Unlocked:
        return "unlocked";
    default:
        return "locked, " + locked_format(state, rate);
    }
}

} // namespace

// Every value other than 1 and 2, including 0 and unknown ones, reads as USB.
std::string_view audio_source_text(std::uint8_t source) {
    switch (source) {
    case 1:
        return "S/PDIF Coaxial";
    case 2:
        return "S/PDIF Optical";
    default:
        return "USB Audio";
    }
}

// The enabled flag is tested before the lock flag, so a disabled receiver counts as Disabled
// whatever its lock flag says. The audio type and rate are read only under lock. The block number
// and loss counter are copied in every case, because the tracker uses them to notice a fresh start
// and losses between polls.
SpdifObservation spdif_observation(const dsp_protocol::ADSPData& adsp) {
    SpdifObservation seen;
    seen.block = adsp.block_number;
    seen.lockloss_counter = adsp.lockloss_count;
    if (!adsp.receiver_enabled) {
        seen.state = SpdifReceiverState::Disabled;
    } else if (!adsp.locked) {
        seen.state = SpdifReceiverState::Unlocked;
    } else {
        switch (adsp.audio_type) {
        case 0:
            seen.state = SpdifReceiverState::LockedPcm;
            seen.rate = adsp.sampling_frequency;
            break;
        case 1:
            seen.state = SpdifReceiverState::LockedNonAudio;
            seen.rate = adsp.sampling_frequency;
            break;
        // Takes every audio type other than 0 and 1.
        default:
            // A professional stream's rate is not read from its channel status.
            seen.state = SpdifReceiverState::LockedProfessional;
            seen.rate = dsp_protocol::spdif_rate_unknown;
            break;
        }
    }
    return seen;
}

// All events of one poll are logged with the same source and loss counter, which are the values in
// the frame that revealed them and not those at the moment of each change.
void log_spdif_events(const std::vector<SpdifLockEvent>& events, std::string_view serial,
                      const dsp_protocol::DspPollData& frame) {
    const std::string_view source = audio_source_text(frame.global_settings.audio_source);
    const auto counter = frame.adsp ? frame.adsp->lockloss_count : std::nullopt;
    // The text is "n/a" when the frame has no ADSP data or the data has no counter.
    const std::string lockloss = counter ? fmt::format("{}", *counter) : std::string("n/a");
    for (const auto& change : events) {
        // std::visit needs a call operator for every event type, so a new one must get its own
        // overload here. Lost locks are logged as warnings, the other changes as information.
        struct Visitor {
            std::string_view serial, source, lockloss;
            void operator()(const spdif_event::Initial& e) const {
                base::info(spdif_target, "S/PDIF receiver " + receiver_text(e.state, e.rate),
                           base::field("serial", serial), base::field("source", source),
                           base::field("lockloss_count", lockloss));
            }
            void operator()(const spdif_event::LockGained& e) const {
                base::info(spdif_target, "S/PDIF lock gained, " + locked_format(e.state, e.rate),
                           base::field("serial", serial), base::field("source", source),
                           base::field("lockloss_count", lockloss));
            }
            void operator()(const spdif_event::LockLost&) const {
                base::warn(spdif_target, "S/PDIF lock lost", base::field("serial", serial),
                           base::field("source", source), base::field("lockloss_count", lockloss));
            }
            void operator()(const spdif_event::FormatChanged& e) const {
                base::info(spdif_target,
                           "S/PDIF stream format changed, " + locked_format(e.state, e.rate),
                           base::field("serial", serial), base::field("source", source));
            }
            void operator()(const spdif_event::ReceiverEnabled&) const {
                base::info(spdif_target, "S/PDIF receiver enabled", base::field("serial", serial),
                           base::field("source", source));
            }
            void operator()(const spdif_event::ReceiverDisabled&) const {
                base::info(spdif_target, "S/PDIF receiver disabled", base::field("serial", serial),
                           base::field("source", source));
            }
            void operator()(const spdif_event::LostAndRegained& e) const {
                base::warn(
                    spdif_target,
                    fmt::format("S/PDIF lost and regained lock {} time(s) between polls", e.count),
                    base::field("serial", serial), base::field("source", source),
                    base::field("lockloss_count", lockloss));
            }
        };
        // The three members are filled by position and share one type, so swapping them would
        // compile and mislabel the log fields.
        std::visit(Visitor{serial, source, lockloss}, change);
    }
}

// The exact opposite of unit_cannot_take in pending_settings.cpp. The two must change together, or
// this could call a unit ready while the apply step still parks its changes.
bool unit_takes_settings(const dsp_protocol::GlobalSettings& settings) {
    return !settings.in_standby && !settings.restart_required;
}

// Returns nothing only when the read failed; that poll is counted and sends no event. Otherwise
// health is recorded first, so the snapshot sent below includes this poll, and the frame is handed
// back for publish_telemetry to send.
asio::awaitable<std::optional<PolledFrame>> poll_telemetry(TaskContext& context, PollState& state) {
    const std::uint64_t serial = context.serial_number.value;
    auto polled = co_await read_frame(context.unit);
    if (!polled) {
        state.health.record_failure(serial, polled.error().to_string());
        co_return std::nullopt;
    }
    auto& [frame, response] = *polled;
    state.health.record_frame(serial, frame.status, frame.data.uart, response.size());

    // The tracker sees only valid frames. A bad one leaves its last observation alone, so the next
    // good frame is compared with the last good one and no false lock change is logged.
    if (std::holds_alternative<dsp_protocol::AdspFrameStatus::Ok>(frame.status.value) &&
        frame.data.adsp) {
        const auto changes = state.spdif.update(spdif_observation(*frame.data.adsp));
        log_spdif_events(changes, dsp_protocol::format_serial_number(context.serial_number),
                         frame.data);
    }

    // The health snapshot is best effort, like the frame itself.
    (void)context.events.try_send(
        SessionEvent(context.serial_number, event::AdspStatus{state.health}));

    // Refers into the frame, so it must not be used once the data is moved out at the end.
    const auto& settings = frame.data.global_settings;
    // With nothing reported yet, the first frame counts as a change. The settings are remembered
    // before the send, so each change is sent once whether or not the receiver is still there.
    if (!state.last_reported || *state.last_reported != settings) {
        state.last_reported = settings;
        // A receiver that is gone loses the event; the poll goes on. Named
        // first: g++ 12 destroys a temporary inside co_await twice.
        SessionEvent changed(context.serial_number, event::SettingsChanged{settings});
        (void)co_await context.events.send(std::move(changed));
    }
    // Both parts move into shared constant objects, so passing them on copies only pointers.
    co_return PolledFrame{std::make_shared<const dsp_protocol::DspPollData>(std::move(frame.data)),
                          std::make_shared<const base::Bytes>(std::move(response))};
}

// Never waits: a frame that cannot be sent at once is dropped and counted, so a slow consumer does
// not hold up polling. A settings change, in contrast, waits for room, because it is not sent
// again.
void publish_telemetry(TaskContext& context, PollState& state, PolledFrame frame) {
    auto sent = context.events.try_send(
        SessionEvent(context.serial_number,
                     event::Telemetry{std::move(frame.record), std::move(frame.response)}));
    if (!sent)
        state.dropped.record_drop(context.serial_number.value);
}

} // namespace dsp_device::session
