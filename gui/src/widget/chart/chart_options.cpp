/*
 * Maps the chart's option enums to axis bounds, display labels and defaults, and builds the events
 * that carry an option change. Bounds and label of a magnitude range come from one table row, and
 * a frequency label is formatted from the bounds themselves, so text and axis agree. The event
 * builders only fill in values; apply_chart_options_event acts on them.
 */
#include "gui/widget/chart/chart_options.h"

#include <fmt/format.h>

namespace merovane::chart {
namespace {

struct MagnitudeRangeInfo {
    MagnitudeRange value;
    Bounds bounds;
    std::string_view label;
};

// magnitude_info falls back to index 1, so Standard has to stay second when rows are added or
// reordered.
constexpr std::array<MagnitudeRangeInfo, 3> magnitude_ranges{{
    {MagnitudeRange::Fine, {-12.0F, 6.0F, 0}, "\u221212/+6"},
    {MagnitudeRange::Standard, {-24.0F, 12.0F, 0}, "\u221224/+12"},
    {MagnitudeRange::Wide, {-50.0F, 20.0F, 0}, "\u221250/+20"},
}};

struct EditorTypeName {
    EditorType value;
    std::string_view name;
};

constexpr std::array<EditorTypeName, 3> editor_type_names{{
    {EditorType::Eq, "Eq"},
    {EditorType::Crossover, "Crossover"},
    {EditorType::Fir, "Fir"},
}};

const MagnitudeRangeInfo& magnitude_info(MagnitudeRange range) {
    for (const auto& info : magnitude_ranges)
        if (info.value == range)
            return info;
    return magnitude_ranges[1];
}

} // namespace

std::string_view editor_type_name(EditorType type) {
    for (const auto& entry : editor_type_names)
        if (entry.value == type)
            return entry.name;
    return "Eq";
}

ChartOptions default_chart_options(EditorType type, bool show_chain) {
    ChartOptions options;
    options.show_chain = show_chain;
    options.show_phase = type == EditorType::Fir;
    // Crossover starts at -50 to 20, the other editor types at -24 to 12.
    options.magnitude =
        type == EditorType::Crossover ? MagnitudeRange::Wide : MagnitudeRange::Standard;
    return options;
}

Bounds frequency_range_bounds(FrequencyRange range, bool rate_flag) {
    // rate_flag matters only past this point: Low stays 10 to 200 either way, while the upper end
    // otherwise doubles from 48000 to 96000 when the flag is set.
    if (range == FrequencyRange::Low)
        return {10.0F, 200.0F, 0};
    return {20.0F, rate_flag ? 96000.0F : 48000.0F, 0};
}

std::string frequency_range_label(FrequencyRange range, bool rate_flag) {
    const Bounds bounds = frequency_range_bounds(range, rate_flag);
    // Full divides its upper bound by 1000 for kHz, so 48000 reads as 48; the lower bound stays in
    // Hz.
    const std::string upper = range == FrequencyRange::Full
                                  ? fmt::format("{} kHz", bounds.hi / 1000.0F)
                                  : fmt::format("{} Hz", bounds.hi);
    return fmt::format("{} Hz\u2013{}", bounds.lo, upper);
}

Bounds magnitude_range_bounds(MagnitudeRange range) {
    return magnitude_info(range).bounds;
}

std::string_view magnitude_range_label(MagnitudeRange range) {
    return magnitude_info(range).label;
}

ChartOptionsEvent ChartOptionsEvent::options_changed(ChartOptions options) {
    return {ChartOptionsEventKind::OptionsChanged, options, options.range};
}

ChartOptionsEvent ChartOptionsEvent::range_changed(FrequencyRange range) {
    // The default options are a placeholder, since the RangeChanged handler takes only the range
    // and keeps the caller's other options.
    return {ChartOptionsEventKind::RangeChanged, ChartOptions{}, range};
}

ChartOptionsEvent ChartOptionsEvent::reset_to_defaults(ChartOptions defaults) {
    return {ChartOptionsEventKind::ResetToDefaults, defaults, defaults.range};
}

ChartOptionsEvent ChartOptionsEvent::reset_view() {
    // Full is a placeholder too: the ResetView handler uses the range in the caller's current
    // options.
    return {ChartOptionsEventKind::ResetView, ChartOptions{}, FrequencyRange::Full};
}

} // namespace merovane::chart
