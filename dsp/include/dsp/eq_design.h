// The EQ designs in physical units, and the editor-row entry point that
// designs the twelve editor filter types for the chart.
#pragma once

#include "base/enum_text.h"
#include "dsp/sample_rate.h"
#include "dsp/section.h"
#include "dsp/units.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dsp {

// Single-section designs at the unit's rate, every one normalised to a0 = 1.
// Pure; the caller keeps f below the Nyquist frequency and q above 0.
[[nodiscard]] Section peak_section(Hertz f, Decibels gain, Quality q, SampleRate rate);
[[nodiscard]] Section notch_section(Hertz f, Quality q, SampleRate rate);
// A gain of exactly 0 dB gives the identity section.
[[nodiscard]] Section rbj_shelf_section(Hertz f, Decibels gain, bool low, SampleRate rate);
[[nodiscard]] Section q_shelf_section(Hertz f, Decibels gain, Quality q, bool low, SampleRate rate);
// The all-pass (1 - a1 s + a2 s^2) / (1 + a1 s + a2 s^2) (a2 ignored for the
// first-order form), bilinear with prewarping at `f`.
[[nodiscard]] Section all_pass_section(Hertz f, double a1, double a2, bool second_order,
                                       SampleRate rate);
[[nodiscard]] Section all_pass_q_section(Hertz f, Quality q, SampleRate rate);
[[nodiscard]] Section linkwitz_transform_section(Hertz f0, Quality q0, Hertz fp, Quality qp,
                                                 SampleRate rate);

// The shelf of order `order.order()` (1..8): the first-order section first
// for odd orders, then floor(order / 2) second-order sections.
[[nodiscard]] std::vector<Section> shelf_sections(Hertz f, Decibels gain, SlopeIndex order,
                                                  bool low, SampleRate rate);

// The EQ filter editor's row types, in value order.
enum class EqFilterType : std::uint8_t {
    Peak = 0,
    Notch = 1,
    HighShelf = 2,
    LowShelf = 3,
    AllPass = 4,
    AllPassQ = 5,
    Custom = 6,
    HighShelfRbj = 7,
    LowShelfRbj = 8,
    LinkwitzTransform = 9,
    HighShelfQ = 10,
    LowShelfQ = 11,
};
inline constexpr std::array<base::EnumText<EqFilterType>, 12> eq_filter_type_texts = {{
    {EqFilterType::Peak, "Peak"},
    {EqFilterType::Notch, "Notch"},
    {EqFilterType::HighShelf, "High Shelf"},
    {EqFilterType::LowShelf, "Low Shelf"},
    {EqFilterType::AllPass, "All Pass"},
    {EqFilterType::AllPassQ, "All Pass Q"},
    {EqFilterType::Custom, "Custom"},
    {EqFilterType::HighShelfRbj, "High Shelf RBJ"},
    {EqFilterType::LowShelfRbj, "Low Shelf RBJ"},
    {EqFilterType::LinkwitzTransform, "Linkwitz Transform"},
    {EqFilterType::HighShelfQ, "High Shelf Q"},
    {EqFilterType::LowShelfQ, "Low Shelf Q"},
}};
static_assert(base::tabled_in_order(eq_filter_type_texts, EqFilterType::LowShelfQ));
[[nodiscard]] constexpr std::string_view to_string(EqFilterType type) {
    return base::text_in(eq_filter_type_texts, type);
}

// The committed values of the selected type of an editor row, in the
// profile's fixed-point units (0.1 Hz, 0.1 dB, 0.001); only the fields the
// type reads matter.
struct EqKindValues {
    std::int64_t frequency = 10000;
    std::int64_t gain = 0;
    std::int64_t q = 1000;
    std::uint8_t order = 1; // shelf order index 0..=7
    bool second_order = false;
    double first_order_a1 = 1.0;
    double second_order_a1 = 1.0;
    double second_order_a2 = 1.0;
    std::int64_t f0 = 300;
    std::int64_t q0 = 707;
    std::int64_t fp = 150;
    std::int64_t qp = 500;
    std::vector<std::array<double, 5>> custom_rows; // b0, b1, b2, a1, a2
};

// The row's design in double precision for the chart. A custom row becomes
// (b0, b1, b2, 1, a1, a2), in row order.
[[nodiscard]] std::vector<Section> eq_kind_sections(EqFilterType type, const EqKindValues& values,
                                                    SampleRate rate);

} // namespace dsp
