// The response chart's display options as the settings file keeps them (the
// reader is in chart_settings_reader.h, which brings in toml++).
#pragma once

#include "base/enum_text.h"
#include "gui/widget/chart/chart_options.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::config {

// The chart's own types: the settings keep exactly what the chart shows.
using chart::EditorType;
using chart::FrequencyRange;
using chart::MagnitudeRange;

// The words settings files hold: must not be reworded.
inline constexpr std::array<base::EnumText<FrequencyRange>, 2> frequency_range_texts{{
    {FrequencyRange::Low, "low"},
    {FrequencyRange::Full, "full"},
}};
static_assert(base::tabled_in_order(frequency_range_texts, FrequencyRange::Full));
[[nodiscard]] constexpr std::string_view to_string(FrequencyRange range) {
    return base::text_in(frequency_range_texts, range);
}

// The words settings files hold: must not be reworded.
inline constexpr std::array<base::EnumText<MagnitudeRange>, 3> magnitude_range_texts{{
    {MagnitudeRange::Fine, "fine"},
    {MagnitudeRange::Standard, "standard"},
    {MagnitudeRange::Wide, "wide"},
}};
static_assert(base::tabled_in_order(magnitude_range_texts, MagnitudeRange::Wide));
[[nodiscard]] constexpr std::string_view to_string(MagnitudeRange range) {
    return base::text_in(magnitude_range_texts, range);
}

struct EditorTypeKey {
    EditorType value;
    std::string_view key;
};
// The sub-table key of each editor type, in file order; must not be
// reworded.
inline constexpr std::array<EditorTypeKey, 3> editor_type_keys{{
    {EditorType::Eq, "eq"},
    {EditorType::Crossover, "crossover"},
    {EditorType::Fir, "fir"},
}};

[[nodiscard]] std::optional<FrequencyRange> frequency_range_from_name(std::string_view name);
[[nodiscard]] std::optional<MagnitudeRange> magnitude_range_from_name(std::string_view name);

// The reader's reason for refusing a word: "unknown variant `x`, expected ...".
[[nodiscard]] std::string unknown_frequency_range_text(std::string_view word);
[[nodiscard]] std::string unknown_magnitude_range_text(std::string_view word);

// The chart options one editor type keeps; `show_chain` is kept once for all
// editors, in ChartSettings.
struct ChartOptions {
    bool show_phase = false;
    bool show_all_traces = false;
    FrequencyRange range = FrequencyRange::Full;
    MagnitudeRange magnitude = MagnitudeRange::Standard;

    [[nodiscard]] static ChartOptions defaults_for(EditorType type);
    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};

// `show_chain` and one ChartOptions per editor type.
struct ChartSettings {
    bool show_chain = false;
    ChartOptions eq = ChartOptions::defaults_for(EditorType::Eq);
    ChartOptions crossover = ChartOptions::defaults_for(EditorType::Crossover);
    ChartOptions fir = ChartOptions::defaults_for(EditorType::Fir);

    [[nodiscard]] const ChartOptions& options(EditorType type) const;
    [[nodiscard]] ChartOptions& options(EditorType type);

    // The record the chart of `type` shows: its options with the global show_chain.
    [[nodiscard]] chart::ChartOptions chart_options(EditorType type) const;
    // Keeps a record from `type`'s chart: show_chain globally, the rest for `type`.
    void set_chart_options(EditorType type, const chart::ChartOptions& options);
    friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

} // namespace merovane::config
