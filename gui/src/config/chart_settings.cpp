#include "gui/config/chart_settings.h"

#include <fmt/format.h>
#include <utility>

namespace merovane::config {
namespace {

std::string expected_words(auto names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? (names.size() == 2 ? " or " : ", or ") : ", ";
        text += fmt::format("`{}`", names[i].name);
    }
    return text;
}

} // namespace

std::string unknown_frequency_range_text(std::string_view word) {
    return fmt::format("unknown variant `{}`, expected {}", word,
                       expected_words(frequency_range_names));
}

std::string unknown_magnitude_range_text(std::string_view word) {
    return fmt::format("unknown variant `{}`, expected one of {}", word,
                       expected_words(magnitude_range_names));
}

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
    const chart::ChartOptions defaults = chart::default_chart_options(type, false);
    return {defaults.show_phase, defaults.show_all_traces, defaults.range, defaults.magnitude};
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

chart::ChartOptions ChartSettings::chart_options(EditorType type) const {
    const ChartOptions& kept = options(type);
    return {show_chain, kept.show_phase, kept.show_all_traces, kept.range, kept.magnitude};
}

void ChartSettings::set_chart_options(EditorType type, const chart::ChartOptions& chosen) {
    show_chain = chosen.show_chain;
    options(type) = {chosen.show_phase, chosen.show_all_traces, chosen.range, chosen.magnitude};
}

} // namespace merovane::config
