// CrossoverEditor: one crossover side of an output as the editor holds it:
// one sub-editor per shape (switching shape loses nothing typed), the chosen
// shape, the switch and what the unit holds; and its conversions.
#pragma once

#include "dsp/crossover.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui_widget/spin_box_value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace merovane::filter_editor {

// The editor's shape list; not the profile's shape codes (map by name).
enum class CrossoverEditorShape : std::uint8_t {
    None = 0,          // "None"
    Bessel = 1,        // "Bessel"
    Butterworth = 2,   // "Butterworth"
    Chebyshev1 = 3,    // "Chebyshev1"
    Chebyshev2 = 4,    // "Chebyshev2"
    LinkwitzRiley = 5, // "Linkwitz-Riley"
};

[[nodiscard]] std::string_view crossover_editor_shape_text(CrossoverEditorShape shape);

inline constexpr std::array<CrossoverEditorShape, 6> crossover_editor_shapes{
    CrossoverEditorShape::None,        CrossoverEditorShape::Bessel,
    CrossoverEditorShape::Butterworth, CrossoverEditorShape::Chebyshev1,
    CrossoverEditorShape::Chebyshev2,  CrossoverEditorShape::LinkwitzRiley};

// The editor shape of a profile shape, and back (none has no profile shape).
[[nodiscard]] CrossoverEditorShape editor_shape_of(dsp::CrossoverShape shape);
[[nodiscard]] std::optional<dsp::CrossoverShape> profile_shape_of(CrossoverEditorShape shape);

// Crossover frequency in 0.1 Hz (100..=400,000) with the given step.
[[nodiscard]] SpinBoxValue crossover_frequency_spin_box(std::int64_t tenths_hz, std::int64_t step);
// Chebyshev1 pass-band ripple, 0.01 dB (1..=500, two fraction digits).
[[nodiscard]] SpinBoxValue ripple_spin_box(std::int64_t hundredths_db);
// Chebyshev2 stop-band attenuation, 0.1 dB (200..=1,200).
[[nodiscard]] SpinBoxValue attenuation_spin_box(std::int64_t tenths_db);

struct BesselEditor {
    SpinBoxValue frequency = crossover_frequency_spin_box(10000, 10);
    std::uint8_t normalisation = 0; // 0 "Magnitude", 1 "Phase"
    std::uint8_t order = 1;         // order index, 0 = first order
    friend bool operator==(const BesselEditor&, const BesselEditor&) = default;
};
struct ButterworthEditor {
    SpinBoxValue frequency = crossover_frequency_spin_box(10000, 10);
    std::uint8_t order = 1;
    friend bool operator==(const ButterworthEditor&, const ButterworthEditor&) = default;
};
struct Chebyshev1Editor {
    SpinBoxValue frequency = crossover_frequency_spin_box(10000, 10);
    SpinBoxValue ripple = ripple_spin_box(10);
    std::uint8_t order = 1;
    friend bool operator==(const Chebyshev1Editor&, const Chebyshev1Editor&) = default;
};
struct Chebyshev2Editor {
    SpinBoxValue frequency = crossover_frequency_spin_box(10000, 10);
    SpinBoxValue attenuation = attenuation_spin_box(200);
    std::uint8_t order = 1;
    friend bool operator==(const Chebyshev2Editor&, const Chebyshev2Editor&) = default;
};
// Steps by 0.1 Hz on a new side and by 1 Hz once built from a stored
// Linkwitz-Riley crossover.
struct LinkwitzRileyEditor {
    SpinBoxValue frequency = crossover_frequency_spin_box(10000, 1);
    std::uint8_t slope = 1; // 0..=3
    friend bool operator==(const LinkwitzRileyEditor&, const LinkwitzRileyEditor&) = default;
};

// Plain data owned by its output channel editor.
struct CrossoverEditor {
    BesselEditor bessel;
    ButterworthEditor butterworth;
    Chebyshev1Editor chebyshev1;
    Chebyshev2Editor chebyshev2;
    LinkwitzRileyEditor linkwitz_riley;
    // The side as the unit holds it (as read or last saved).
    std::optional<dsp::Crossover> stored;
    bool enabled = true;
    CrossoverEditorShape shape = CrossoverEditorShape::None;
    friend bool operator==(const CrossoverEditor&, const CrossoverEditor&) = default;
};

// The side's crossover, none for shape None; spin boxes read as `source`
// says and never changed.
[[nodiscard]] std::optional<dsp::Crossover>
crossover_params_from_editor(const CrossoverEditor& side, ValueSource source);
// Commits the typed text of every spin box of every shape.
void commit_crossover_spin_boxes(CrossoverEditor& side);
// Biquad sections of the side's current design: 0 for None.
[[nodiscard]] std::uint64_t crossover_section_count(const CrossoverEditor& side);
// Equal in every field the shape reads (a Butterworth's unread parameter
// byte does not count).
[[nodiscard]] bool same_crossover(const std::optional<dsp::Crossover>& a,
                                  const std::optional<dsp::Crossover>& b);
// The side, from its committed values, differs from what the unit holds.
[[nodiscard]] bool crossover_editor_has_unapplied_changes(const CrossoverEditor& side);

} // namespace merovane::filter_editor
