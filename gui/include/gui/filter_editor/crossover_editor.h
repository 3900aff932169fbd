// One crossover side (high-pass or low-pass) of an output as the editor
// holds it: the chosen shape, the switch, one sub-editor per shape (so a
// shape chosen again brings its values back) and the stored record; its
// construction from and conversion into the profile's crossover.
#pragma once

#include "dsp/crossover.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui_widget/spin_box_value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace merovane::filter_editor {

using gui_widget::SpinBoxValue;

// The editor's shapes, in the order its pick list shows them. The profile
// numbers its shapes differently (see `protocol_shape`).
enum class CrossoverEditorShape : std::uint8_t {
    None = 0,          // "None"
    Bessel = 1,        // "Bessel"
    Butterworth = 2,   // "Butterworth"
    Chebyshev1 = 3,    // "Chebyshev1"
    Chebyshev2 = 4,    // "Chebyshev2"
    LinkwitzRiley = 5, // "Linkwitz-Riley"
};

inline constexpr std::array<CrossoverEditorShape, 6> crossover_editor_shapes{
    CrossoverEditorShape::None,        CrossoverEditorShape::Bessel,
    CrossoverEditorShape::Butterworth, CrossoverEditorShape::Chebyshev1,
    CrossoverEditorShape::Chebyshev2,  CrossoverEditorShape::LinkwitzRiley};

[[nodiscard]] std::string_view crossover_editor_shape_text(CrossoverEditorShape shape);

// The shape byte of a message or pick list; none for a byte past 5.
[[nodiscard]] std::optional<CrossoverEditorShape> crossover_editor_shape_from_byte(std::uint8_t b);

// The two numberings, matched by the shapes' names: none for None.
[[nodiscard]] std::optional<dsp::CrossoverShape> protocol_shape(CrossoverEditorShape shape);
[[nodiscard]] CrossoverEditorShape editor_shape(dsp::CrossoverShape shape);

// The side of a crossover message and card: 0 high-pass, 1 low-pass.
enum class CrossoverSide : std::uint8_t { HighPass = 0, LowPass = 1 };
[[nodiscard]] dsp::FilterPass filter_pass(CrossoverSide side);

// "6dB/Oct" .. "48dB/Oct" for order index 0..7.
[[nodiscard]] std::string_view crossover_order_label(std::uint8_t order);
// "12dB/Oct" .. "48dB/Oct" for slope index 0..3.
[[nodiscard]] std::string_view linkwitz_riley_slope_label(std::uint8_t slope);
// "Magnitude" (0), "Phase" (1).
[[nodiscard]] std::string_view normalisation_label(std::uint8_t normalisation);

// Spin boxes with the profile's bounds: frequency 0.1 Hz (100..=400,000, one
// fraction digit), ripple 0.01 dB (1..=500, two), attenuation 0.1 dB
// (200..=1,200, one).
[[nodiscard]] SpinBoxValue crossover_frequency_box(std::int64_t tenths_hz, std::int64_t step);
[[nodiscard]] SpinBoxValue ripple_box(std::int64_t hundredths_db);
[[nodiscard]] SpinBoxValue attenuation_box(std::int64_t tenths_db);

inline constexpr std::int64_t default_crossover_frequency = 10000; // 1000.0 Hz
inline constexpr std::uint8_t default_order = 1;                   // 12dB/Oct
inline constexpr std::uint8_t default_linkwitz_riley_slope = 1;    // 24dB/Oct

struct BesselEditor {
    SpinBoxValue frequency = crossover_frequency_box(default_crossover_frequency, 10);
    std::uint8_t order = default_order;
    std::uint8_t normalisation = 0;
    friend bool operator==(const BesselEditor&, const BesselEditor&) = default;
};
struct ButterworthEditor {
    SpinBoxValue frequency = crossover_frequency_box(default_crossover_frequency, 10);
    std::uint8_t order = default_order;
    friend bool operator==(const ButterworthEditor&, const ButterworthEditor&) = default;
};
struct Chebyshev1Editor {
    SpinBoxValue frequency = crossover_frequency_box(default_crossover_frequency, 10);
    SpinBoxValue ripple = ripple_box(10);
    std::uint8_t order = default_order;
    friend bool operator==(const Chebyshev1Editor&, const Chebyshev1Editor&) = default;
};
struct Chebyshev2Editor {
    SpinBoxValue frequency = crossover_frequency_box(default_crossover_frequency, 10);
    SpinBoxValue attenuation = attenuation_box(200);
    std::uint8_t order = default_order;
    friend bool operator==(const Chebyshev2Editor&, const Chebyshev2Editor&) = default;
};
// Built from defaults the frequency steps by 0.1 Hz; built from a stored
// Linkwitz-Riley crossover by 1 Hz, as the other shapes do.
struct LinkwitzRileyEditor {
    SpinBoxValue frequency = crossover_frequency_box(default_crossover_frequency, 1);
    std::uint8_t slope = default_linkwitz_riley_slope;
    friend bool operator==(const LinkwitzRileyEditor&, const LinkwitzRileyEditor&) = default;
};

struct CrossoverEditor {
    CrossoverEditorShape shape = CrossoverEditorShape::None;
    bool enabled = true;
    BesselEditor bessel;
    ButterworthEditor butterworth;
    Chebyshev1Editor chebyshev1;
    Chebyshev2Editor chebyshev2;
    LinkwitzRileyEditor linkwitz_riley;
    // As last read from or written to the unit; never edited here.
    std::optional<dsp::Crossover> stored;
    friend bool operator==(const CrossoverEditor&, const CrossoverEditor&) = default;
};

// The editor of a side holding `record` (none: no crossover): its shape,
// switch and values; every other sub-editor at its defaults; stored := record.
[[nodiscard]] CrossoverEditor crossover_editor_from(const std::optional<dsp::Crossover>& record);

// The current shape's frequency box; none for shape None.
[[nodiscard]] const SpinBoxValue* current_frequency_box(const CrossoverEditor& editor);
[[nodiscard]] SpinBoxValue* current_frequency_box(CrossoverEditor& editor);

// Which values a conversion reads: the committed numbers (chart, change
// test) or the typed texts, parsed and clamped (saving, export).
using CrossoverValues = ValueSource;

// The profile record of the current shape; none for shape None. A value
// outside the profile's bounds breaks the spin boxes' invariant and panics.
[[nodiscard]] std::optional<dsp::Crossover> crossover_params_from_editor(const CrossoverEditor& e,
                                                                         CrossoverValues values);

// The design, from its values as `values` reads them (the committed numbers
// unless told), differs from the stored one: presence, switch, shape,
// frequency and the shape's own fields (not those of other shapes).
[[nodiscard]] bool
crossover_editor_has_unapplied_changes(const CrossoverEditor& editor,
                                       CrossoverValues values = CrossoverValues::Committed);

// Sections of the current design: 0 for None; by order index 1,1,2,2,3,3,4,4;
// Linkwitz-Riley 2 for slopes 0 and 1, 4 for 2 and 3.
[[nodiscard]] std::size_t crossover_section_count(const CrossoverEditor& editor);

// Commits the typed text of all seven spin boxes, of every shape.
void commit_crossover_spin_boxes(CrossoverEditor& editor);

// Copies shape, switch and all sub-editors; the target's stored record stays.
void crossover_editor_reset_from(CrossoverEditor& target, const CrossoverEditor& source);

} // namespace merovane::filter_editor
