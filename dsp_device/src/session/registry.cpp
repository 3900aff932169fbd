// Registry decisions: stale results, back-off, give-up and the reattach rule.
#include "dsp_device/session/registry.h"

#include <limits>

namespace dsp_device::session {

namespace {

constexpr auto kReattachWindow = std::chrono::seconds(5);

} // namespace

// Doubles the base delay for each earlier attempt and caps it at max_delay. With a base of 500 ms,
// attempts 0 gives 500 ms and attempts 3 gives 500 × 8 = 4000 ms, if the cap allows it. From 32
// attempts on the multiplier stays fixed, which keeps the shift within 64 bits.
base::Duration retry_delay(const RetryPolicy& policy, std::uint32_t attempts) {
    const std::uint64_t multiplier =
        attempts < 32 ? (std::uint64_t{1} << attempts) : std::uint64_t{0xFFFF'FFFF};
    using Rep = base::Duration::rep;
    const Rep base = policy.base_delay.count();
    // Starts at the maximum, so a product that would overflow keeps this value and ends up as
    // max_delay. The test below divides instead of multiplying, so it cannot overflow itself.
    base::Duration delay = base::Duration::max();
    if (base <= 0) {
        delay = base::Duration::zero();
    } else if (static_cast<std::uint64_t>(base) <=
               static_cast<std::uint64_t>(std::numeric_limits<Rep>::max()) / multiplier) {
        delay = base::Duration(base * static_cast<Rep>(multiplier));
    }
    return delay < policy.max_delay ? delay : policy.max_delay;
}

// Only transport errors other than a stall are worth another try; any other error gives up at
// once.
bool is_retryable(const device::OpenError& error) {
    const auto* transport = error.get_if<device::OpenError::Transport>();
    return transport != nullptr && !transport->is_stalled();
}

std::uint64_t Registry::begin_open(DeviceKey key, dsp_protocol::SerialNumber serial,
                                   dsp_protocol::Model model, std::uint32_t attempts) {
    // The counter is shared by all keys and not reset, so the result of an older open cannot match
    // a newer one, even when a key is used again after an unplug.
    const std::uint64_t generation = next_generation_++;
    entries_.insert_or_assign(key, slot::Opening{serial, model, attempts, generation});
    return generation;
}

OpenDecision Registry::on_open_result(DeviceKey key, std::uint64_t generation,
                                      const base::Result<OpenedUnit, device::OpenError>& result,
                                      base::TimePoint now) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return decision::Stale{};
    const auto* opening = std::get_if<slot::Opening>(&it->second);
    if (opening == nullptr || opening->generation != generation)
        return decision::Stale{};
    // A copy, because assigning the slot below destroys the Opening that the pointer refers to.
    const slot::Opening was = *opening;

    if (!result) {
        const device::OpenError& error = result.error();
        // With max_attempts 3, an open that began at attempts 0 is scheduled again after its first
        // three failures, and the fourth gives up. The delay uses the count before it is raised.
        if (is_retryable(error) && was.attempts < policy_.max_attempts) {
            const base::Duration delay = retry_delay(policy_, was.attempts);
            it->second =
                slot::RetryScheduled{was.serial_number, was.model, was.attempts + 1, now + delay};
            return decision::OpenFailed{error, delay, was.serial_number, was.model};
        }
        it->second = slot::GaveUp{was.serial_number};
        return decision::OpenFailed{error, std::nullopt, was.serial_number, was.model};
    }

    const OpenedUnit& unit = result.value();
    decision::Attached attached{std::nullopt, unit.serial_number};
    if (auto recent = recent_.find(unit.serial_number); recent != recent_.end()) {
        const RecentDetach record = recent->second;
        // Each record serves one attach and is removed whether or not it matches, so an old detach
        // cannot mark a later one.
        recent_.erase(recent);
        // Only the same model coming back in a different mode counts as a reattach. Exactly five
        // seconds is still inside the window, and a time earlier than the detach counts as zero.
        if (record.detached_at && record.model == was.model && record.mode_byte != unit.mode_byte) {
            const base::Duration since =
                now > *record.detached_at ? now - *record.detached_at : base::Duration::zero();
            if (since <= kReattachWindow)
                attached.previous_mode = record.mode_byte;
        }
    }
    it->second = slot::Open{unit.serial_number, was.model, unit.mode_byte};
    return attached;
}

// A slot still in Opening returns Nothing, so the supervisor sends no Detached event for it; open,
// waiting and given-up units do return Detached. Only an open unit leaves a record for the
// reattach rule.
Forgotten Registry::forget(DeviceKey key, base::TimePoint now) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return Forgotten::Nothing;
    const DeviceSlot slot = it->second;
    entries_.erase(it);
    if (const auto* open = std::get_if<slot::Open>(&slot)) {
        recent_.insert_or_assign(open->serial_number,
                                 RecentDetach{now, open->model, open->mode_byte});
        return Forgotten::Detached;
    }
    return std::holds_alternative<slot::Opening>(slot) ? Forgotten::Nothing : Forgotten::Detached;
}

// The pointer leads into the map, so copy what you need before begin_open or forget changes the
// slot.
const DeviceSlot* Registry::find(DeviceKey key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

// Returns keys and not slots, because the caller reopens each one and so changes the map.
std::vector<DeviceKey> Registry::due_retries(base::TimePoint now) const {
    std::vector<DeviceKey> due;
    for (const auto& [key, slot] : entries_) {
        if (const auto* r = std::get_if<slot::RetryScheduled>(&slot); r && r->deadline <= now)
            due.push_back(key);
    }
    return due;
}

// Empty when no retry is waiting, and the supervisor then leaves its timer out.
std::optional<base::TimePoint> Registry::earliest_deadline() const {
    std::optional<base::TimePoint> earliest;
    for (const auto& [key, slot] : entries_) {
        if (const auto* r = std::get_if<slot::RetryScheduled>(&slot))
            if (!earliest || r->deadline < *earliest)
                earliest = r->deadline;
    }
    return earliest;
}

// Finds only units waiting for a retry; one that is opening, open or given up is not matched.
std::optional<DeviceKey> Registry::retry_key_for(dsp_protocol::SerialNumber serial) const {
    for (const auto& [key, slot] : entries_) {
        if (const auto* r = std::get_if<slot::RetryScheduled>(&slot);
            r && r->serial_number == serial)
            return key;
    }
    return std::nullopt;
}

} // namespace dsp_device::session
