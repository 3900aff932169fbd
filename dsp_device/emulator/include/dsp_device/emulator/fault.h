// Faults the emulated unit can be told to show, and when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace dsp_device::emulator {

namespace fault {
// Answers the transfer with a STALL handshake.
struct Stall {};
// Never answers: the transfer stays pending until the host cancels it.
struct Timeout {};
// The unit leaves the bus as the transfer arrives; it completes as gone.
struct Disconnect {};
// The reply is cut to `length` bytes.
struct ShortReply {
    std::size_t length = 0;
};
// Byte `offset` of the reply is XORed with `mask` (nothing when out of range).
struct CorruptReply {
    std::size_t offset = 0;
    std::uint8_t mask = 0xFF;
};
// A bulk IN transfer completes with zero bytes although data is armed.
struct ZeroLengthPacket {};
} // namespace fault

using Fault = std::variant<fault::Stall, fault::Timeout, fault::Disconnect, fault::ShortReply,
                           fault::CorruptReply, fault::ZeroLengthPacket>;

// When a fault strikes. Transfers are counted on the unit from 1, control and
// bulk alike, in the order the host submits them.
struct Trigger {
    // Strike at this transfer number only.
    std::optional<std::size_t> transfer;
    // Strike only control transfers with this bRequest (each time, or only
    // the `occurrence`-th such request when given, counted from 1).
    std::optional<std::uint8_t> request;
    std::optional<std::size_t> occurrence;
    // Strike only the `bulk_in_index`-th bulk IN transfer (from 1).
    std::optional<std::size_t> bulk_in_index;
};

struct FaultRule {
    Trigger when;
    Fault fault;
};

inline FaultRule at_transfer(std::size_t n, Fault f) {
    Trigger t;
    t.transfer = n;
    return {t, f};
}
inline FaultRule on_request(std::uint8_t request, Fault f) {
    Trigger t;
    t.request = request;
    return {t, f};
}
inline FaultRule on_nth_request(std::uint8_t request, std::size_t occurrence, Fault f) {
    Trigger t;
    t.request = request;
    t.occurrence = occurrence;
    return {t, f};
}
inline FaultRule on_bulk_in(std::size_t index, Fault f) {
    Trigger t;
    t.bulk_in_index = index;
    return {t, f};
}

} // namespace dsp_device::emulator
