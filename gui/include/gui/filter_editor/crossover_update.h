// The crossover editor's messages and their effect on an output's two
// sides, with the copy into a linked output.
#pragma once

#include "gui/filter_editor/crossover_editor.h"
#include "gui/widget/chart/chart_options.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace merovane::filter_editor {

using gui_widget::SpinBoxChange;

namespace crossover {
struct SetShape {
    CrossoverEditorShape shape;
    friend bool operator==(const SetShape&, const SetShape&) = default;
};
struct Frequency {
    SpinBoxChange change;
    friend bool operator==(const Frequency&, const Frequency&) = default;
};
struct SetOrder {
    std::uint8_t order = 0;
    friend bool operator==(const SetOrder&, const SetOrder&) = default;
};
struct SetLinkwitzRileySlope {
    std::uint8_t slope = 0;
    friend bool operator==(const SetLinkwitzRileySlope&, const SetLinkwitzRileySlope&) = default;
};
struct SetNormalisation {
    std::uint8_t normalisation = 0;
    friend bool operator==(const SetNormalisation&, const SetNormalisation&) = default;
};
struct Ripple {
    SpinBoxChange change;
    friend bool operator==(const Ripple&, const Ripple&) = default;
};
struct Attenuation {
    SpinBoxChange change;
    friend bool operator==(const Attenuation&, const Attenuation&) = default;
};
struct SetEnabled {
    bool enabled = true;
    friend bool operator==(const SetEnabled&, const SetEnabled&) = default;
};
struct Hover {
    bool inside = false;
    friend bool operator==(const Hover&, const Hover&) = default;
};
struct ChartOptions {
    std::optional<chart::ChartOptions> options;
    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};
struct ChartViewChanged {
    friend bool operator==(const ChartViewChanged&, const ChartViewChanged&) = default;
};
} // namespace crossover

using CrossoverPayload =
    std::variant<crossover::SetShape, crossover::Frequency, crossover::SetOrder,
                 crossover::SetLinkwitzRileySlope, crossover::SetNormalisation, crossover::Ripple,
                 crossover::Attenuation, crossover::SetEnabled, crossover::Hover,
                 crossover::ChartOptions, crossover::ChartViewChanged>;

struct CrossoverMessage {
    CrossoverSide side = CrossoverSide::HighPass;
    CrossoverPayload payload;
    friend bool operator==(const CrossoverMessage&, const CrossoverMessage&) = default;
};

// `hovered_crossover` when no side is emphasised.
inline constexpr std::uint8_t no_hovered_crossover = 2;

// An output's two sides and the side whose trace the chart emphasises
// (0 high-pass, 1 low-pass, 2 none).
struct CrossoverSides {
    CrossoverEditor& high_pass;
    CrossoverEditor& low_pass;
    std::uint8_t& hovered_crossover;
};

// The linked output's two sides, overwritten after a copied change.
struct PartnerSides {
    CrossoverEditor& high_pass;
    CrossoverEditor& low_pass;
};

struct CrossoverUpdate {
    // A chart options record to store.
    std::optional<chart::ChartOptions> chart_options;
    // The change was copied to the partner (or would have been).
    bool copied = false;
    friend bool operator==(const CrossoverUpdate&, const CrossoverUpdate&) = default;
};

// Applies `message` to its side. Messages that do not fit the current shape
// are ignored; typed texts stay in this channel until committed as a value.
[[nodiscard]] CrossoverUpdate crossover_update(CrossoverSides sides,
                                               const CrossoverMessage& message,
                                               std::optional<PartnerSides> partner);

} // namespace merovane::filter_editor
