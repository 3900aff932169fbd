// The fixed constants of the unit's USB protocol.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace dsp_device::transport {

// Every transfer goes through the configurator interface.
inline constexpr std::uint8_t configurator_interface = 2;
inline constexpr std::uint8_t request_type_in = 0xC1;  // device-to-host, vendor, interface
inline constexpr std::uint8_t request_type_out = 0x41; // host-to-device, vendor, interface
inline constexpr std::uint16_t request_index = 0x0002;
inline constexpr std::uint8_t bulk_out_endpoint = 0x02;
inline constexpr std::uint8_t bulk_in_endpoint = 0x82;
// One bulk transfer buffer is this, rounded up to the endpoint's packet size.
inline constexpr std::size_t bulk_transfer_bytes = 512;
// A bulk write hands its data over in pieces of at most this size.
inline constexpr std::size_t bulk_write_piece = 512;

// The time-out of every vendor control transfer.
inline constexpr std::chrono::seconds control_timeout{5};
// How long the stale-packet probe waits for a packet an earlier host left.
inline constexpr std::chrono::milliseconds stale_probe_timeout{100};

// The bulk transfer size for an endpoint: the smallest multiple of its
// maximum packet size that is at least 512 bytes.
[[nodiscard]] constexpr std::size_t bulk_transfer_size(std::uint16_t max_packet_size) {
    if (max_packet_size == 0)
        return bulk_transfer_bytes;
    return (bulk_transfer_bytes + max_packet_size - 1) / max_packet_size * max_packet_size;
}

} // namespace dsp_device::transport
