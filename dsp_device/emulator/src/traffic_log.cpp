/*
 * Keeps a mutex-guarded record of what the host submitted and how it ended. A transfer is appended
 * at submission and completed later through the index that append returned; the queries return
 * copies.
 */
#include "dsp_device/emulator/traffic_log.h"

namespace dsp_device::emulator {

std::size_t TrafficLog::append(TrafficEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void TrafficLog::complete(std::size_t index, usb::TransferStatus status, base::Bytes reply) {
    std::lock_guard lock(mutex_);
    // An index can outlive its entry when clear() runs between submission and completion.
    if (index >= entries_.size())
        return;
    auto& e = entries_[index];
    e.status = status;
    e.completed = true;
    // Outgoing transfers keep the data the host sent; only incoming ones take the reply.
    if (e.kind != TrafficKind::BulkOut && !(e.kind == TrafficKind::Control && !e.setup.is_in()))
        e.data = std::move(reply);
}

std::vector<TrafficEntry> TrafficLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<TrafficEntry> TrafficLog::controls() const {
    std::lock_guard lock(mutex_);
    std::vector<TrafficEntry> out;
    for (const auto& e : entries_)
        if (e.kind == TrafficKind::Control)
            out.push_back(e);
    return out;
}

std::vector<std::uint8_t> TrafficLog::requests() const {
    std::vector<std::uint8_t> out;
    // controls() locks and returns a copy, so this loop runs without holding the mutex.
    for (const auto& e : controls())
        out.push_back(e.setup.request);
    return out;
}

std::vector<std::array<std::uint8_t, 8>> TrafficLog::setup_packets() const {
    std::vector<std::array<std::uint8_t, 8>> out;
    for (const auto& e : controls())
        out.push_back(e.setup.bytes());
    return out;
}

std::vector<std::size_t> TrafficLog::bulk_out_lengths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> out;
    for (const auto& e : entries_)
        if (e.kind == TrafficKind::BulkOut)
            out.push_back(e.requested);
    return out;
}

std::size_t TrafficLog::transfer_count() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e.kind != TrafficKind::Open)
            ++n;
    return n;
}

void TrafficLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace dsp_device::emulator
