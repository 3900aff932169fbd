// ChartModel: what the chart's recomputation keeps between updates, and
// `refresh_chart_traces`, which brings the chart in line with the open
// editor after every update without evaluating anything that did not change.
#pragma once

#include "dsp/fft_plans.h"
#include "dsp/fir_response.h"
#include "dsp/grid.h"
#include "gui/widget/chart/bounds.h"
#include "gui/widget/chart/chain_input.h"
#include "gui/widget/chart/chain_stability.h"
#include "gui/widget/chart/chain_traces.h"
#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/chart_store.h"
#include "gui/widget/chart/side_by_side.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merovane::chart {

// The unit a chart shows: a demo unit by its model, a physical one by serial
// number and model.
struct ChartUnit {
    std::uint8_t kind = 0; // 2 for a demo unit
    std::uint8_t model = 0;
    std::uint64_t serial = 0;
    friend bool operator==(const ChartUnit&, const ChartUnit&) = default;
};

inline constexpr std::uint8_t channel_input = 0;
inline constexpr std::uint8_t channel_output = 1;

// What the chart shows: which channel of which slot of which unit, in which
// editor, at which rate.
struct ChartSelection {
    std::uint64_t channel = 0;
    std::uint8_t slot = 0;
    ChartUnit unit;
    EditorType editor = EditorType::Eq;
    std::uint8_t output = channel_input;
    bool rate_192 = true; // the profile's sample-rate flag
    friend bool operator==(const ChartSelection&, const ChartSelection&) = default;
};

// The curve the open editor emphasises (kind as in `ChartState`).
struct Emphasis {
    std::int64_t kind = highlight_none;
    std::uint64_t index = 0;
    // Kinds compare as 32-bit values; the index counts only for an item.
    friend bool operator==(const Emphasis& a, const Emphasis& b) {
        return static_cast<std::int32_t>(a.kind) == static_cast<std::int32_t>(b.kind) &&
               (static_cast<std::int32_t>(a.kind) != highlight_item || a.index == b.index);
    }
};

// Everything one refresh reads of the application, built by the caller from
// the selected unit's shown profile editor (committed FIR taps, row stages,
// crossover sides, gain and delay box texts, flags) and the chart options.
// The caller passes none when the chart has nothing to show: no window, no
// unit, the slot not loaded, the channel missing, or an input channel with
// the crossover editor.
struct ChartRequest {
    ChartSelection selection;
    ChainInput input;
    std::optional<SignalChain> chain; // only when `show_chain` is on
    bool show_chain = false;
    ChartOptions options; // the open editor type's; its show_chain is ignored
    Emphasis emphasis;
};

// The editor inputs last evaluated.
struct EvaluatedInput {
    ChainInput input;
    std::optional<SignalChain> chain;
};

// What the chart derives from the open filter editor logs under this target
// (a FIR too long to show, say).
inline constexpr std::string_view derived_log_target = "merovane::screen::filter_editor::derived";

// The forced points of one stage's sections at one rate.
struct StagePoints {
    std::vector<dsp::Section> sections;
    dsp::SampleRate rate = dsp::SampleRate::Sr96;
    std::vector<dsp::ForcedPoint> points;
};

struct ChartModel {
    ChartModel();

    Emphasis emphasis;
    StabilityReport stability = EqStabilityReport{};
    std::vector<RowRecord> row_cache;
    dsp::Grid grid; // the working grid; the chart's shares its frequencies
    // The working grid before the last rebuild, on which the traces then
    // shown lie: rows unchanged since are evaluated at the new points alone.
    std::optional<dsp::Grid> previous_grid;
    std::vector<dsp::ForcedPoint> forced_points;
    // Each EQ row's forced points with the sections and rate they came from:
    // a step of one row of hundreds finds the points of one row again.
    std::vector<StagePoints> eq_row_points;
    dsp::FirSpectrumCache fir_cache{std::string(derived_log_target)};
    ChainResponseCache chain_cache;
    std::optional<EvaluatedInput> last_input; // none: cleared
    std::optional<ChartSelection> selection;
    // Shared with the chart widgets showing it (a refresh may replace it).
    std::shared_ptr<ChartStore> store;
    std::uint64_t grid_points = 2048;
    Bounds grid_bounds{20.0F, 96000.0F, 0};
    // Responses computed so far (stage cascades and FIR samplings).
    std::uint64_t evaluations = 0;
};

// The working grid's point count for a plot `width` pixels wide: 2048 before
// the first layout, otherwise 2 per pixel in steps of 256 within 1024..4096.
[[nodiscard]] std::uint64_t grid_point_count(float width);

// Brings the chart in line with `request` (see `ChartRequest`); none clears
// it. Compares first and evaluates only what changed; independent pieces
// (rows, runs of the total's points) go through `run`.
void refresh_chart_traces(ChartModel& model, const std::optional<ChartRequest>& request,
                          dsp::FftPlans& plans, const RunSideBySide& run = run_in_order);

// Applies what the chart widget asked for (its plot size, its view, the
// curve under the pointer) and draws the paths of the traces held for it,
// evaluating nothing: what the update does while it cannot evaluate (the
// FFT plans are not ready yet), so the chart still fits its widget.
void follow_chart_widget(ChartModel& model, const RunSideBySide& run = run_in_order);

} // namespace merovane::chart
