// S/PDIF lock tracking: what the unit's receiver did between two telemetry
// polls, as an ordered list of changes to log.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace dsp_device::session {

enum class SpdifReceiverState : std::uint8_t {
    LockedPcm = 0,          // locked to a linear PCM stream
    LockedNonAudio = 1,     // locked to a non-audio stream
    LockedProfessional = 2, // locked to a professional (or unknown) stream
    Disabled = 3,           // receiver disabled
    Unlocked = 4,           // receiver enabled but not locked
};

// What one telemetry frame with a valid ADSP part says about the receiver.
struct SpdifObservation {
    std::uint32_t block = 0; // ADSP block number; going backwards means a restart
    SpdifReceiverState state = SpdifReceiverState::Disabled;
    std::uint8_t rate = 0xFF;                     // sampling-frequency index of a locked stream
    std::optional<std::uint8_t> lockloss_counter; // absent in 93- and 103-byte frames
};

namespace spdif_event {
struct Initial {
    SpdifReceiverState state;
    std::uint8_t rate;
    friend bool operator==(Initial, Initial) = default;
};
struct LockGained {
    SpdifReceiverState state;
    std::uint8_t rate;
    friend bool operator==(LockGained, LockGained) = default;
};
struct LockLost {
    friend bool operator==(LockLost, LockLost) = default;
};
struct FormatChanged {
    SpdifReceiverState state;
    std::uint8_t rate;
    friend bool operator==(FormatChanged, FormatChanged) = default;
};
struct ReceiverEnabled {
    friend bool operator==(ReceiverEnabled, ReceiverEnabled) = default;
};
struct ReceiverDisabled {
    friend bool operator==(ReceiverDisabled, ReceiverDisabled) = default;
};
struct LostAndRegained {
    std::uint8_t count;
    friend bool operator==(LostAndRegained, LostAndRegained) = default;
};
} // namespace spdif_event

using SpdifLockEvent =
    std::variant<spdif_event::Initial, spdif_event::LockGained, spdif_event::LockLost,
                 spdif_event::FormatChanged, spdif_event::ReceiverEnabled,
                 spdif_event::ReceiverDisabled, spdif_event::LostAndRegained>;

class SpdifLockTracker {
public:
    // The changes since the last observation, in order; stores the new one.
    [[nodiscard]] std::vector<SpdifLockEvent> update(const SpdifObservation& seen);

private:
    std::optional<SpdifObservation> last_;
};

// Counts telemetry frames dropped on a full event channel; logs the DEBUG
// line "Consumer is falling behind; dropping telemetry frames" on every
// 100th drop.
class DroppedFrames {
public:
    void record_drop(std::uint64_t serial);
    [[nodiscard]] std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

} // namespace dsp_device::session
