// The "Profile cost" page: the load estimator's prediction for one profile
// slot, as edited and as stored on the unit, beside the cycles the DSP
// measures in the last telemetry frame.
#pragma once

#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/screen/telemetry/telemetry_rows.h"
#include "sharc_cycles/estimate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::screen::telemetry {

// Why a profile has no load report.
enum class CostUnavailable : std::uint8_t {
    DraftExceedsProfileLimit = 0,
    NoDevice = 1,
    StillBeingRead = 2,
    NoBlockBudget = 3,
};

[[nodiscard]] std::string_view to_string(CostUnavailable reason);

using LoadEstimate = std::variant<sharc_cycles::LoadReport, CostUnavailable>;

// The estimates the normal-mode screen keeps for one slot of a unit.
struct DspLoadEstimates {
    dsp_protocol::ProfileId profile = dsp_protocol::ProfileId::iter()[0];
    LoadEstimate draft = CostUnavailable::StillBeingRead;
    LoadEstimate on_device = CostUnavailable::StillBeingRead;
};

inline constexpr std::string_view provisional_model_warning =
    "The model is provisional: some of its constants are estimates read off the firmware rather "
    "than measurements taken on hardware, so a prediction can be wrong by tens of percent. "
    "Compare it against the measured figures below.";
inline constexpr std::string_view engine_totals_note =
    "Stage totals, nominal and before the margin. A block costs the slowest of the three, never "
    "their sum: the accelerators run concurrently with the core, a block behind it.";
inline constexpr std::string_view nothing_measured_text =
    "No telemetry frame has been decoded, so there is nothing measured to compare the prediction "
    "against.";

// The table of one estimate.
struct LoadVerdictTable {
    // For an unavailable estimate: its text (muted), and nothing else.
    std::optional<TelemetryText> unavailable;
    // "Verdict", then "Exceeded limits" or "Worst case", "Nominal" and
    // "Headroom", then "FIR taps", "Biquad sections", "Bands used", "Limited by".
    std::vector<TelemetryRow> rows;
    // Under `engine_totals_note` (muted): "Core", "IIR accelerator", "FIR accelerator".
    std::vector<TelemetryRow> engine_rows;
    friend bool operator==(const LoadVerdictTable&, const LoadVerdictTable&) = default;
};

[[nodiscard]] LoadVerdictTable load_verdict_table(const LoadEstimate& estimate);

// "the core", "the IIR accelerator" or "the FIR accelerator": the engine with
// the largest total, ties kept by the earlier of core, IIR, FIR.
[[nodiscard]] std::string limiting_engine_text(const sharc_cycles::LoadReport& report);

struct ProfileCostPage {
    // The intro naming the estimates' profile (muted).
    std::string intro;
    // `provisional_model_warning` (warning) when a report rests on estimated constants.
    bool provisional = false;
    LoadVerdictTable draft;     // "Draft, as edited"
    LoadVerdictTable on_device; // "On device"
    // "Measured": "Total cycles", "FIR accelerator", "IIR accelerator" and the
    // note on the running profile; none without a decoded frame (the block
    // is then `nothing_measured_text`, muted).
    std::optional<std::vector<TelemetryRow>> measured_rows;
    TelemetryText measured_note;
    friend bool operator==(const ProfileCostPage&, const ProfileCostPage&) = default;
};

// `adsp` and `settings` come from the last poll response, when they decoded.
[[nodiscard]] ProfileCostPage profile_cost_page(const DspLoadEstimates& estimates,
                                                const dsp_protocol::ADSPData* adsp,
                                                const dsp_protocol::GlobalSettings* settings);

} // namespace merovane::screen::telemetry
