// What the page area of the telemetry window shows for the selected page:
// the page's contents, or the page's own text when the unit has not
// reported what the page needs.
#pragma once

#include "gui/screen/telemetry/audio_io_page.h"
#include "gui/screen/telemetry/board_page.h"
#include "gui/screen/telemetry/dsp_health_page.h"
#include "gui/screen/telemetry/fault_counter_baseline.h"
#include "gui/screen/telemetry/profile_cost_page.h"
#include "gui/screen/telemetry/signal_generator_page.h"
#include "gui/screen/telemetry/telemetry_record.h"
#include "gui/screen/telemetry/telemetry_window.h"
#include "gui/screen/telemetry/wire_page.h"

#include <memory>
#include <optional>
#include <variant>

namespace merovane::screen::telemetry {

// What the pages read of the selected unit in normal mode.
struct TelemetryUnitData {
    TelemetryUnit unit;
    PollLink link;
    // The last poll response; none before the first.
    std::shared_ptr<const TelemetryRecord> record;
    DspLoadEstimates estimates;
    // None until the signal generator dialog has read it.
    std::optional<SignalGeneratorState> signal_generator;
    // None when the firmware reports no connect summary.
    std::optional<ConnectDiagnostics> diagnostics;
};

// A page's empty state is one muted text.
using TelemetryPageContent = std::variant<TelemetryText, WirePage, DspHealthPage, AudioIoPage,
                                          ProfileCostPage, SignalGeneratorPage, BoardPage>;

[[nodiscard]] TelemetryPageContent telemetry_page_content(TelemetryPage page,
                                                          const TelemetryUnitData& unit,
                                                          const FaultCounterBaseline& baseline);

} // namespace merovane::screen::telemetry
