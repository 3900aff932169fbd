// How healthy a unit's telemetry polling is: failure and bad-frame streaks,
// with their warnings rate-limited by counting.
#pragma once

#include "dsp_protocol/telemetry.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace dsp_device::session {

struct PollHealth {
    dsp_protocol::AdspFrameStatus adsp_status; // Absent until a poll is answered
    std::optional<dsp_protocol::UartRxStats> rx_stats;
    std::uint64_t last_frame_len = 0;
    std::uint64_t successful_polls = 0;
    std::uint32_t consecutive_failures = 0;
    std::uint32_t consecutive_bad_frames = 0;
    bool warned = false; // the bad-frame warning was given for this streak

    // A poll that failed: the WARN "Device poll has failed repeatedly; ..."
    // is logged at exactly the 20th failure in a row; nothing else changes.
    void record_failure(std::uint64_t serial, std::string_view error);

    // An answered poll: resets the failure streak and tracks the ADSP part's
    // health (WARN at the 20th bad frame in a row, again when a bad status
    // changes while warned, INFO on recovery).
    void record_frame(std::uint64_t serial, const dsp_protocol::AdspFrameStatus& status,
                      const std::optional<dsp_protocol::UartRxStats>& rx, std::uint64_t length);
};

} // namespace dsp_device::session
