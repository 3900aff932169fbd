// One EQ filter as the editor holds it: the parameters of all twelve editor
// types side by side (switching type loses nothing typed), the selected type
// and the switch; and its conversion into the profile's EQ band.
#pragma once

#include "dsp/eq_design.h"
#include "dsp/eq_filter.h"
#include "gui/filter_import/coefficient_value.h"
#include "gui_widget/spin_box_value.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::filter_editor {

using gui_widget::SpinBoxValue;

// The editor's filter types (the values are stored in rows) and their texts.
using dsp::EqFilterType;

// "Peak", "High Shelf RBJ", ...
[[nodiscard]] std::string_view eq_filter_type_text(EqFilterType type);

// Every type in the order the type lists show them.
inline constexpr std::array<EqFilterType, 12> eq_filter_types_listed{
    EqFilterType::Peak,
    EqFilterType::Notch,
    EqFilterType::HighShelf,
    EqFilterType::LowShelf,
    EqFilterType::HighShelfRbj,
    EqFilterType::LowShelfRbj,
    EqFilterType::HighShelfQ,
    EqFilterType::LowShelfQ,
    EqFilterType::AllPass,
    EqFilterType::AllPassQ,
    EqFilterType::LinkwitzTransform,
    EqFilterType::Custom};

// The spin boxes of the three quantities, with the profile's bounds:
// frequency 0.1 Hz (100..=400,000, step 10), gain 0.1 dB (-1,200..=300,
// step 1), Q 0.001 (100..=50,000, step 100).
[[nodiscard]] SpinBoxValue frequency_spin_box(std::int64_t tenths_hz);
[[nodiscard]] SpinBoxValue gain_spin_box(std::int64_t tenths_db);
[[nodiscard]] SpinBoxValue q_spin_box(std::int64_t thousandths);

enum class FilterOrder : std::uint8_t { First = 0, Second = 1 };
// "First", "Second".
[[nodiscard]] std::string_view filter_order_text(FilterOrder order);

struct PeqParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue gain = gain_spin_box(0);
    SpinBoxValue q = q_spin_box(10000);
    friend bool operator==(const PeqParams&, const PeqParams&) = default;
};
struct NotchParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue q = q_spin_box(30000);
    friend bool operator==(const NotchParams&, const NotchParams&) = default;
};
// A shelf of slope 6 x (slope + 1) dB per octave.
struct ShelfParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue gain = gain_spin_box(0);
    std::uint8_t slope = 1;
    friend bool operator==(const ShelfParams&, const ShelfParams&) = default;
};
struct ShelfRbjParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue gain = gain_spin_box(0);
    friend bool operator==(const ShelfRbjParams&, const ShelfRbjParams&) = default;
};
struct ShelfQParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue gain = gain_spin_box(0);
    SpinBoxValue q = q_spin_box(707);
    friend bool operator==(const ShelfQParams&, const ShelfQParams&) = default;
};
struct AllPassParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    filter_import::CoefficientValue first_order_a1 = filter_import::CoefficientValue::of(0.6436);
    filter_import::CoefficientValue second_order_a1 = filter_import::CoefficientValue::of(1.6278);
    filter_import::CoefficientValue second_order_b1 = filter_import::CoefficientValue::of(0.8832);
    FilterOrder order = FilterOrder::First;
    friend bool operator==(const AllPassParams&, const AllPassParams&) = default;
};
struct AllPassQParams {
    SpinBoxValue frequency = frequency_spin_box(10000);
    SpinBoxValue q = q_spin_box(707);
    friend bool operator==(const AllPassQParams&, const AllPassQParams&) = default;
};
struct LinkwitzTransformParams {
    SpinBoxValue f0 = frequency_spin_box(550);
    SpinBoxValue q0 = q_spin_box(1210);
    SpinBoxValue fp = frequency_spin_box(250);
    SpinBoxValue qp = q_spin_box(500);
    friend bool operator==(const LinkwitzTransformParams&,
                           const LinkwitzTransformParams&) = default;
};

// The parameters of every type at once; defaults are a new row's.
struct EqFilterParams {
    PeqParams peq;
    NotchParams notch;
    ShelfParams high_shelf;
    ShelfParams low_shelf;
    ShelfRbjParams high_shelf_rbj;
    ShelfRbjParams low_shelf_rbj;
    ShelfQParams high_shelf_q;
    ShelfQParams low_shelf_q;
    AllPassParams all_pass;
    AllPassQParams all_pass_q;
    LinkwitzTransformParams linkwitz_transform;
    filter_import::CustomParams custom;
    friend bool operator==(const EqFilterParams&, const EqFilterParams&) = default;
};

struct EqFilterRow {
    EqFilterParams params;
    bool enabled = true;
    EqFilterType filter_type = EqFilterType::Peak;
    friend bool operator==(const EqFilterRow&, const EqFilterRow&) = default;
};

// One type's parameters, in the listed order of the types.
using FilterTypeParams =
    std::variant<PeqParams, NotchParams, ShelfParams, ShelfParams, ShelfRbjParams, ShelfRbjParams,
                 ShelfQParams, ShelfQParams, AllPassParams, AllPassQParams, LinkwitzTransformParams,
                 filter_import::CustomParams>;

// Which values a conversion reads from the spin boxes.
enum class ValueSource : std::uint8_t {
    Committed, // the committed numbers (the chart, the unapplied test)
    Texts,     // the typed texts, parsed and clamped (saving)
};

// The band of `type` built from `params`; spin boxes are read as `source`
// says and never changed. Slopes, orders, coefficients and custom sections
// always come from their stored values.
[[nodiscard]] dsp::EqFilter eq_filter_from_editor(const EqFilterParams& params, ValueSource source,
                                                  EqFilterType type, bool enabled);
[[nodiscard]] std::vector<dsp::EqFilter>
eq_filters_from_editor(const std::vector<EqFilterRow>& rows, ValueSource source);

// Element by element over the first `count` filters: switches, kinds and
// fields (a first-order all-pass compares frequency and a1 only); floats by
// ordinary equality (NaN differs from itself, 0.0 equals -0.0).
[[nodiscard]] bool eq_filters_equal(const std::vector<dsp::EqFilter>& a,
                                    const std::vector<dsp::EqFilter>& b, std::size_t count);

// Whether the rows, from their values as `source` reads them (the committed
// numbers unless told), differ from `committed`.
[[nodiscard]] bool
eq_filters_editor_has_unapplied_changes(const std::vector<EqFilterRow>& rows,
                                        const std::vector<dsp::EqFilter>& committed,
                                        ValueSource source = ValueSource::Committed);

// Commits the typed text of every spin box of every type (clamped, written
// again in canonical form); coefficients, slopes and orders stay.
void commit_eq_filter_spin_boxes(EqFilterParams& params);

// The parameters of `type` alone.
[[nodiscard]] FilterTypeParams eq_filter_row_take_type(EqFilterParams params, EqFilterType type);
// A copy of the parameters of `type` alone; the other types' are not copied.
[[nodiscard]] FilterTypeParams eq_filter_row_type_params(const EqFilterParams& params,
                                                         EqFilterType type);
// `held` is what `eq_filter_row_type_params(params, type)` gives, compared
// without copying `params`.
[[nodiscard]] bool eq_filter_row_type_params_equal(const FilterTypeParams& held,
                                                   const EqFilterParams& params, EqFilterType type);

// Biquad sections the row occupies: ceil((slope + 1) / 2) for a slope shelf,
// the section count for a custom row, else 1.
[[nodiscard]] std::size_t eq_filter_row_section_count(const EqFilterRow& row);

} // namespace merovane::filter_editor
