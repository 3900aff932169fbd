#include "gui/config/chart_settings.h"

#include <utility>

namespace merovane::config {

std::string_view frequency_range_name(FrequencyRange range) {
    for (const auto& entry : frequency_range_names)
        if (entry.value == range)
            return entry.name;
    return "full";
}

std::string_view magnitude_range_name(MagnitudeRange range) {
    for (const auto& entry : magnitude_range_names)
        if (entry.value == range)
            return entry.name;
    return "standard";
}

std::optional<FrequencyRange> frequency_range_from_name(std::string_view name) {
    for (const auto& entry : frequency_range_names)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

std::optional<MagnitudeRange> magnitude_range_from_name(std::string_view name) {
    for (const auto& entry : magnitude_range_names)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

ChartOptions ChartOptions::defaults_for(EditorType type) {
    ChartOptions options;
    options.show_phase = type == EditorType::Fir;
    options.magnitude =
        type == EditorType::Crossover ? MagnitudeRange::Wide : MagnitudeRange::Standard;
    return options;
}

const ChartOptions& ChartSettings::options(EditorType type) const {
    switch (type) {
    case EditorType::Eq:
        return eq;
    case EditorType::Crossover:
        return crossover;
    case EditorType::Fir:
        return fir;
    }
    return eq;
}

ChartOptions& ChartSettings::options(EditorType type) {
    return const_cast<ChartOptions&>(std::as_const(*this).options(type));
}

} // namespace merovane::config
