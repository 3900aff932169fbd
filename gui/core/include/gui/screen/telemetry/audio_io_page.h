// The "Audio I/O" page: the S/PDIF receiver's flags, the consumer channel
// status of the incoming stream, and the linear peaks of the two inputs and
// eight outputs with their dBFS readings.
#pragma once

#include "dsp_protocol/telemetry.h"
#include "gui/screen/telemetry/telemetry_rows.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

inline constexpr std::string_view professional_format_note =
    "Channel status is only decoded for consumer-format streams; this one is professional "
    "format.";
inline constexpr std::string_view peaks_note =
    "Linear peaks as received, with the dBFS the meters derive from them.";

// The linear peaks of a decoded frame, as received.
[[nodiscard]] std::array<float, 8> output_peaks(const dsp_protocol::ADSPData& adsp);
[[nodiscard]] std::array<float, 2> input_peaks(const dsp_protocol::ADSPData& adsp);

struct AudioIoPage {
    // "S/PDIF": the six receiver rows, then the channel status rows, or for
    // a professional-format stream `professional_format_note` (muted).
    std::vector<TelemetryRow> receiver_rows;
    std::optional<std::vector<TelemetryRow>> channel_status_rows;
    // "Peaks", under `peaks_note`: "Input 1", "Input 2", then "Output 1" to
    // "Output 8" (always eight), each output's value side by side with
    // "clipped" (danger) or an empty text.
    std::vector<TelemetryRow> peak_rows;
    friend bool operator==(const AudioIoPage&, const AudioIoPage&) = default;
};

// Only for a decoded frame; without one the page is the no-telemetry text.
[[nodiscard]] AudioIoPage audio_io_page(const dsp_protocol::ADSPData& adsp);

} // namespace merovane::screen::telemetry
