/*
 * Keeps a poll response's raw bytes and decodes the global settings and the ADSP data from them
 * independently, so when one fails to parse, the other and the bytes themselves are still there to
 * show.
 */
#include "gui/screen/telemetry/telemetry_record.h"

namespace merovane::screen::telemetry {

TelemetryRecord telemetry_record_from(base::ByteSpan response) {
    TelemetryRecord record;
    record.response.assign(response.begin(), response.end());
    // Tested first because first() must not be asked for more bytes than the span holds.
    if (response.size() >= dsp_protocol::global_settings_length) {
        auto settings = dsp_protocol::parse_global_settings(
            response.first(dsp_protocol::global_settings_length));
        if (settings)
            record.settings = std::move(settings).value();
    }
    auto frame = dsp_protocol::parse_dsp_poll_data(response);
    if (frame)
        record.adsp = std::move(frame).value().data.adsp;
    return record;
}

} // namespace merovane::screen::telemetry
