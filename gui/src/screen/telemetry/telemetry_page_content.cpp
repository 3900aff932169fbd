/*
 * Chooses what a telemetry page has to show, as data without any drawing. The unit's record is
 * reduced to nullable pointers, and each page builder is then handed just the parts it works from.
 * Where a page cannot be built because its part is absent, a muted sentence takes the page's
 * place, so the caller gets displayable content either way.
 */
#include "gui/screen/telemetry/telemetry_page_content.h"

namespace merovane::screen::telemetry {

namespace {

TelemetryText muted(std::string_view text) {
    return {std::string(text), TextRole::Muted};
}

} // namespace

TelemetryPageContent telemetry_page_content(TelemetryPage page, const TelemetryUnitData& unit,
                                            const FaultCounterBaseline& baseline) {
    const TelemetryRecord* record = unit.record.get();
    // Null both without a record and when the record's frame did not decode, so the pages below
    // need one test for the two cases.
    const dsp_protocol::ADSPData* adsp =
        record != nullptr && record->adsp ? &*record->adsp : nullptr;
    switch (page) {
    case TelemetryPage::Wire:
        return wire_page(unit.link, record);
    case TelemetryPage::DspHealth:
        if (adsp == nullptr)
            return muted(no_decoded_telemetry_text);
        return dsp_health_page(*adsp, baseline);
    case TelemetryPage::AudioIo:
        if (adsp == nullptr)
            return muted(no_decoded_telemetry_text);
        return audio_io_page(*adsp);
    case TelemetryPage::ProfileCost: {
        const dsp_protocol::GlobalSettings* settings =
            record != nullptr && record->settings ? &*record->settings : nullptr;
        return profile_cost_page(unit.estimates, adsp, settings);
    }
    case TelemetryPage::SignalGenerator:
        if (!unit.signal_generator)
            return muted(no_generator_state_text);
        return signal_generator_page(*unit.signal_generator);
    case TelemetryPage::Board:
        if (!unit.diagnostics)
            return muted(no_connect_summary_text);
        return board_page(*unit.diagnostics, unit.unit.model);
    }
    // Reached only by a value outside the enumerators handled above.
    return wire_page(unit.link, record);
}

} // namespace merovane::screen::telemetry
