// The last telemetry poll response of a unit as the telemetry pages read
// it: the raw bytes with what of them decoded, and the poll link's counts.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/telemetry.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace merovane::screen::telemetry {

struct TelemetryRecord {
    base::Bytes response;
    // When bytes 0..10 decoded.
    std::optional<dsp_protocol::GlobalSettings> settings;
    // When the ADSP payload decoded.
    std::optional<dsp_protocol::ADSPData> adsp;
    friend bool operator==(const TelemetryRecord&, const TelemetryRecord&) = default;
};

// The record of one response: decoded as far as it goes, never refused.
[[nodiscard]] TelemetryRecord telemetry_record_from(base::ByteSpan response);

// The health of the 100 ms poll as the Wire page shows it.
struct PollLink {
    // Byte length of the last response; 0 before the first.
    std::size_t last_response_length = 0;
    dsp_protocol::AdspFrameStatus frame_status;
    // When the last response carried them.
    std::optional<dsp_protocol::UartRxStats> uart;
    std::uint32_t consecutive_failures = 0;
    std::uint64_t successful_polls = 0;
    friend bool operator==(const PollLink&, const PollLink&) = default;
};

} // namespace merovane::screen::telemetry
