// The emulated unit's record of everything the host sent it, for tests to
// assert on: setup packets, data stages, bulk pieces and how each ended.
#pragma once

#include "base/bytes.h"
#include "dsp_device/usb/transfer.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace dsp_device::emulator {

enum class TrafficKind : std::uint8_t {
    Open,    // the host opened the device and claimed an interface
    Control, // a vendor control transfer
    BulkIn,  // one IN transfer on a bulk endpoint
    BulkOut, // one OUT transfer on a bulk endpoint
};

struct TrafficEntry {
    TrafficKind kind = TrafficKind::Control;
    // 1-based number of the transfer on this unit (0 for Open).
    std::size_t number = 0;
    usb::ControlSetup setup;   // Control only
    std::uint8_t endpoint = 0; // BulkIn / BulkOut
    std::size_t requested = 0; // BulkIn: the transfer's length; BulkOut: bytes handed over
    base::Bytes data;          // Control OUT data stage, BulkOut data, or the reply sent
    // How the unit ended it (Cancelled when the host cancelled it first).
    usb::TransferStatus status = usb::TransferStatus::Completed;
    bool completed = false; // false while the transfer is still pending
};

// Thread-safe: the unit appends while tests read snapshots.
class TrafficLog {
public:
    std::size_t append(TrafficEntry entry);
    void complete(std::size_t index, usb::TransferStatus status, base::Bytes reply);

    [[nodiscard]] std::vector<TrafficEntry> entries() const;
    // Only the vendor control transfers, in order.
    [[nodiscard]] std::vector<TrafficEntry> controls() const;
    // The bRequest of each control transfer, in order.
    [[nodiscard]] std::vector<std::uint8_t> requests() const;
    // The 8-byte setup packet of each control transfer, in order.
    [[nodiscard]] std::vector<std::array<std::uint8_t, 8>> setup_packets() const;
    // The length of each bulk OUT transfer, in order.
    [[nodiscard]] std::vector<std::size_t> bulk_out_lengths() const;
    // Number of entries other than Open: everything the host sent.
    [[nodiscard]] std::size_t transfer_count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<TrafficEntry> entries_;
};

} // namespace dsp_device::emulator
