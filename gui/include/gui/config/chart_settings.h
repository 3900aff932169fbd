// The response chart's display options as the settings file keeps them (the
// reader is in chart_settings_reader.h, which brings in toml++).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace merovane::config {

// Which filter editor a chart belongs to, in the order the settings keep them.
enum class EditorType { Eq, Crossover, Fir };

enum class FrequencyRange { Low, Full };
enum class MagnitudeRange { Fine, Standard, Wide };

struct FrequencyRangeName {
    FrequencyRange value;
    std::string_view name;
};
inline constexpr std::array<FrequencyRangeName, 2> frequency_range_names{{
    {FrequencyRange::Low, "low"},
    {FrequencyRange::Full, "full"},
}};

struct MagnitudeRangeName {
    MagnitudeRange value;
    std::string_view name;
};
inline constexpr std::array<MagnitudeRangeName, 3> magnitude_range_names{{
    {MagnitudeRange::Fine, "fine"},
    {MagnitudeRange::Standard, "standard"},
    {MagnitudeRange::Wide, "wide"},
}};

struct EditorTypeKey {
    EditorType value;
    std::string_view key;
};
// The sub-table key of each editor type, in file order.
inline constexpr std::array<EditorTypeKey, 3> editor_type_keys{{
    {EditorType::Eq, "eq"},
    {EditorType::Crossover, "crossover"},
    {EditorType::Fir, "fir"},
}};

[[nodiscard]] std::string_view frequency_range_name(FrequencyRange range);
[[nodiscard]] std::string_view magnitude_range_name(MagnitudeRange range);
[[nodiscard]] std::optional<FrequencyRange> frequency_range_from_name(std::string_view name);
[[nodiscard]] std::optional<MagnitudeRange> magnitude_range_from_name(std::string_view name);

// The chart options of one editor type.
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
    friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

} // namespace merovane::config
