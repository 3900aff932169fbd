// The "Wire" page: whether the poll reaches the unit and whether its answer
// decodes, with the likely firmware mismatch explained in words, and the
// dump of the last raw response.
#pragma once

#include "dsp_protocol/telemetry.h"
#include "gui/screen/telemetry/poll_response_dump.h"
#include "gui/screen/telemetry/telemetry_record.h"
#include "gui/screen/telemetry/telemetry_rows.h"

#include <optional>
#include <string>
#include <vector>

namespace merovane::screen::telemetry {

inline constexpr std::string_view wire_section_title = "Wire diagnostics";
inline constexpr std::string_view no_response_text = "No poll response has been received yet";
inline constexpr std::string_view stale_telemetry_note =
    "No valid telemetry frame reached the host, so peak meters and other live telemetry are "
    "stale.";

// The text of the "Last successful response" row for a response length.
[[nodiscard]] std::string response_length_text(std::size_t length);

// Why a frame's size does not match the firmware's, from its status and the
// UART counters; none for a frame that is OK, failed to parse or is absent.
[[nodiscard]] std::optional<std::string>
explain_frame_size_mismatch(const dsp_protocol::AdspFrameStatus& status,
                            const std::optional<dsp_protocol::UartRxStats>& uart);

struct WirePage {
    // "Last successful response", "Last successful frame", "UART frames
    // received", "Consecutive failures", "Successful polls".
    std::vector<TelemetryRow> rows;
    // The dump of the last response; none when no response arrived (the
    // page then ends with `no_response_text`, muted).
    std::optional<std::vector<DumpBlock>> dump;
    friend bool operator==(const WirePage&, const WirePage&) = default;
};

// `record` is the last response, none before the first.
[[nodiscard]] WirePage wire_page(const PollLink& link, const TelemetryRecord* record);

} // namespace merovane::screen::telemetry
