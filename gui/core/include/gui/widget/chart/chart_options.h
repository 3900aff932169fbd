// The response chart's display options: the record, its frequency and
// magnitude ranges with bounds and labels, the per-editor defaults, and the
// events the options control emits.
#pragma once

#include "gui/widget/chart/bounds.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::chart {

// Which filter editor a chart belongs to, in the order the settings file
// keeps them.
enum class EditorType : std::uint8_t { Eq, Crossover, Fir };

// Its name in log fields: "Eq", "Crossover", "Fir".
[[nodiscard]] std::string_view editor_type_name(EditorType type);

enum class FrequencyRange : std::uint8_t { Low = 0, Full = 1 };
enum class MagnitudeRange : std::uint8_t { Fine = 0, Standard = 1, Wide = 2 };

struct ChartOptions {
    bool show_chain = false; // one for every editor; the rest per editor type
    bool show_phase = false;
    bool show_all_traces = false;
    FrequencyRange range = FrequencyRange::Full;
    MagnitudeRange magnitude = MagnitudeRange::Standard;

    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};

// Phase only for the FIR editor, Wide only for the crossover editor, Full;
// `show_chain` is kept as given.
[[nodiscard]] ChartOptions default_chart_options(EditorType type, bool show_chain);

// Low: 10-200 Hz; Full: 20 Hz to 48 kHz, or 96 kHz for a 192 kHz grid.
[[nodiscard]] Bounds frequency_range_bounds(FrequencyRange range, bool rate_flag);
// "10 Hz–200 Hz", "20 Hz–48 kHz", "20 Hz–96 kHz".
[[nodiscard]] std::string frequency_range_label(FrequencyRange range, bool rate_flag);

[[nodiscard]] Bounds magnitude_range_bounds(MagnitudeRange range);
// "−12/+6", "−24/+12", "−50/+20" (U+2212 minus signs).
[[nodiscard]] std::string_view magnitude_range_label(MagnitudeRange range);

enum class ChartOptionsEventKind : std::uint8_t {
    OptionsChanged = 0,  // a toggle or a magnitude choice: the whole new record
    RangeChanged = 1,    // a frequency-range choice: only `range` counts
    ResetToDefaults = 2, // the editor's defaults with the current show_chain
    ResetView = 3,       // back to the range's bounds; no payload
};

struct ChartOptionsEvent {
    ChartOptionsEventKind kind = ChartOptionsEventKind::OptionsChanged;
    ChartOptions options;
    FrequencyRange range = FrequencyRange::Full;

    [[nodiscard]] static ChartOptionsEvent options_changed(ChartOptions options);
    [[nodiscard]] static ChartOptionsEvent range_changed(FrequencyRange range);
    [[nodiscard]] static ChartOptionsEvent reset_to_defaults(ChartOptions defaults);
    [[nodiscard]] static ChartOptionsEvent reset_view();

    friend bool operator==(const ChartOptionsEvent&, const ChartOptionsEvent&) = default;
};

} // namespace merovane::chart
