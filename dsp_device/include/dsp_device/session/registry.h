// The supervisor's memory of the units on the bus: one slot per bus
// position, the retry policy with its back-off, and the units that left a
// moment ago. Owned and used by the supervisor task alone; no I/O, no lock.
#pragma once

#include "base/async/clock.h"
#include "dsp_device/device/open_error.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <variant>

namespace dsp_device::session {

// A bus position (not a unit: a replugged unit gets a new key).
struct DeviceKey {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    friend bool operator==(DeviceKey, DeviceKey) = default;
};

struct DeviceKeyHash {
    std::size_t operator()(DeviceKey k) const noexcept {
        return std::hash<std::uint16_t>{}(static_cast<std::uint16_t>((k.bus << 8) | k.address));
    }
};

struct RetryPolicy {
    base::Duration base_delay = std::chrono::milliseconds(250);
    base::Duration max_delay = std::chrono::seconds(30);
    std::uint32_t max_attempts = 6;
};

// base_delay * 2^attempts (the multiplier saturates at 2^32 - 1 from 32 on),
// saturating instead of overflowing, capped at max_delay.
[[nodiscard]] base::Duration retry_delay(const RetryPolicy& policy, std::uint32_t attempts);

// Whether an open that failed this way is worth another attempt: transport
// failures other than a stall.
[[nodiscard]] bool is_retryable(const device::OpenError& error);

namespace slot {
struct Opening {
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::uint32_t attempts = 0; // failed opens before this one
    std::uint64_t generation = 0;
};
struct Open {
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::uint8_t mode_byte = 0;
};
struct RetryScheduled {
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::uint32_t attempts = 0;
    base::TimePoint deadline;
};
struct GaveUp {
    dsp_protocol::SerialNumber serial_number;
};
} // namespace slot

using DeviceSlot = std::variant<slot::Opening, slot::Open, slot::RetryScheduled, slot::GaveUp>;

struct RecentDetach {
    std::optional<base::TimePoint> detached_at;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::uint8_t mode_byte = 0;
};

// What the supervisor must do with an open's result.
namespace decision {
// No longer awaited: a failure is dropped, a success is closed by the caller.
struct Stale {};
struct OpenFailed {
    device::OpenError error;
    std::optional<base::Duration> retry_in; // absent: given up
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
};
struct Attached {
    // Present when the unit came back changed within 5 s of leaving.
    std::optional<std::uint8_t> previous_mode;
    dsp_protocol::SerialNumber serial_number;
};
} // namespace decision

using OpenDecision = std::variant<decision::Stale, decision::OpenFailed, decision::Attached>;

// What an open that succeeded learned, as far as the registry needs it.
struct OpenedUnit {
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::uint8_t mode_byte = 0;
};

// What forgetting a key means for the application.
enum class Forgotten {
    Nothing,  // no slot, or an open still running: no event
    Detached, // the unit was known to the application or retried: send Detached
};

class Registry {
public:
    explicit Registry(RetryPolicy policy) : policy_(policy) {}

    [[nodiscard]] const RetryPolicy& policy() const { return policy_; }

    // Starts an open of `key` with `attempts` kept; returns its generation.
    std::uint64_t begin_open(DeviceKey key, dsp_protocol::SerialNumber serial,
                             dsp_protocol::Model model, std::uint32_t attempts = 0);

    // Decides on the result of the open `generation` of `key`.
    [[nodiscard]] OpenDecision
    on_open_result(DeviceKey key, std::uint64_t generation,
                   const base::Result<OpenedUnit, device::OpenError>& result, base::TimePoint now);

    // Removes the key; an Open slot leaves a RecentDetach stamped `now`.
    Forgotten forget(DeviceKey key, base::TimePoint now);

    [[nodiscard]] const DeviceSlot* find(DeviceKey key) const;
    [[nodiscard]] bool contains(DeviceKey key) const { return find(key) != nullptr; }
    // Retry slots whose deadline has passed, and the earliest deadline left.
    [[nodiscard]] std::vector<DeviceKey> due_retries(base::TimePoint now) const;
    [[nodiscard]] std::optional<base::TimePoint> earliest_deadline() const;
    // The key of a RetryScheduled unit with this serial number, if any.
    [[nodiscard]] std::optional<DeviceKey> retry_key_for(dsp_protocol::SerialNumber serial) const;

private:
    RetryPolicy policy_;
    std::unordered_map<DeviceKey, DeviceSlot, DeviceKeyHash> entries_;
    std::unordered_map<dsp_protocol::SerialNumber, RecentDetach> recent_;
    std::uint64_t next_generation_ = 0;
};

} // namespace dsp_device::session
