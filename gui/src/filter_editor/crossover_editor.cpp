#include "gui/filter_editor/crossover_editor.h"

#include "base/panic.h"

#include <limits>

namespace merovane::filter_editor {
namespace {

using gui_widget::FractionDigits;
using gui_widget::SpinBoxChange;

struct ShapeText {
    CrossoverEditorShape shape;
    std::string_view text;
    std::optional<dsp::CrossoverShape> profile;
};
constexpr std::array<ShapeText, 6> shape_texts{{
    {CrossoverEditorShape::None, "None", std::nullopt},
    {CrossoverEditorShape::Bessel, "Bessel", dsp::CrossoverShape::Bessel},
    {CrossoverEditorShape::Butterworth, "Butterworth", dsp::CrossoverShape::Butterworth},
    {CrossoverEditorShape::Chebyshev1, "Chebyshev1", dsp::CrossoverShape::Chebyshev1},
    {CrossoverEditorShape::Chebyshev2, "Chebyshev2", dsp::CrossoverShape::Chebyshev2},
    {CrossoverEditorShape::LinkwitzRiley, "Linkwitz-Riley", dsp::CrossoverShape::LinkwitzRiley},
}};

SpinBoxValue spin_box(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max,
                      std::int64_t step) {
    auto made = SpinBoxValue::make(n, value, min, max, step);
    if (!made)
        base::panic("crossover spin box bounds are fixed and valid");
    return std::move(made).value();
}

std::uint32_t read(const SpinBoxValue& box, ValueSource source) {
    const std::int64_t v = source == ValueSource::Texts ? box.parse_text() : box.value();
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        base::panic("Types have the same bounds");
    return static_cast<std::uint32_t>(v);
}

void commit(SpinBoxValue& box) {
    box.apply(SpinBoxChange::value(box.parse_text()));
}

constexpr std::uint64_t order_sections(std::uint8_t order) {
    return order / 2U + 1U;
}

} // namespace

std::string_view crossover_editor_shape_text(CrossoverEditorShape shape) {
    return shape_texts.at(static_cast<std::size_t>(shape)).text;
}

CrossoverEditorShape editor_shape_of(dsp::CrossoverShape shape) {
    for (const auto& entry : shape_texts)
        if (entry.profile == shape)
            return entry.shape;
    return CrossoverEditorShape::None;
}

std::optional<dsp::CrossoverShape> profile_shape_of(CrossoverEditorShape shape) {
    return shape_texts.at(static_cast<std::size_t>(shape)).profile;
}

SpinBoxValue crossover_frequency_spin_box(std::int64_t tenths_hz, std::int64_t step) {
    return spin_box(FractionDigits::One, tenths_hz, 100, 400000, step);
}
SpinBoxValue ripple_spin_box(std::int64_t hundredths_db) {
    return spin_box(FractionDigits::Two, hundredths_db, 1, 500, 1);
}
SpinBoxValue attenuation_spin_box(std::int64_t tenths_db) {
    return spin_box(FractionDigits::One, tenths_db, 200, 1200, 1);
}

std::optional<dsp::Crossover> crossover_params_from_editor(const CrossoverEditor& side,
                                                           ValueSource source) {
    dsp::Crossover c;
    c.enabled = side.enabled;
    switch (side.shape) {
    case CrossoverEditorShape::None:
        return std::nullopt;
    case CrossoverEditorShape::Bessel:
        c.shape = dsp::CrossoverShape::Bessel;
        c.frequency = read(side.bessel.frequency, source);
        c.slope = side.bessel.order;
        c.normalisation = dsp::bessel_normalisation_from_bits(side.bessel.normalisation);
        break;
    case CrossoverEditorShape::Butterworth:
        c.shape = dsp::CrossoverShape::Butterworth;
        c.frequency = read(side.butterworth.frequency, source);
        c.slope = side.butterworth.order;
        break;
    case CrossoverEditorShape::Chebyshev1:
        c.shape = dsp::CrossoverShape::Chebyshev1;
        c.frequency = read(side.chebyshev1.frequency, source);
        c.parameter = read(side.chebyshev1.ripple, source);
        c.slope = side.chebyshev1.order;
        break;
    case CrossoverEditorShape::Chebyshev2:
        c.shape = dsp::CrossoverShape::Chebyshev2;
        c.frequency = read(side.chebyshev2.frequency, source);
        c.parameter = read(side.chebyshev2.attenuation, source);
        c.slope = side.chebyshev2.order;
        break;
    case CrossoverEditorShape::LinkwitzRiley:
        c.shape = dsp::CrossoverShape::LinkwitzRiley;
        c.frequency = read(side.linkwitz_riley.frequency, source);
        c.slope = side.linkwitz_riley.slope;
        break;
    }
    return c;
}

void commit_crossover_spin_boxes(CrossoverEditor& side) {
    commit(side.bessel.frequency);
    commit(side.butterworth.frequency);
    commit(side.chebyshev1.frequency);
    commit(side.chebyshev1.ripple);
    commit(side.chebyshev2.frequency);
    commit(side.chebyshev2.attenuation);
    commit(side.linkwitz_riley.frequency);
}

std::uint64_t crossover_section_count(const CrossoverEditor& side) {
    switch (side.shape) {
    case CrossoverEditorShape::None:
        return 0;
    case CrossoverEditorShape::Bessel:
        return order_sections(side.bessel.order);
    case CrossoverEditorShape::Butterworth:
        return order_sections(side.butterworth.order);
    case CrossoverEditorShape::Chebyshev1:
        return order_sections(side.chebyshev1.order);
    case CrossoverEditorShape::Chebyshev2:
        return order_sections(side.chebyshev2.order);
    case CrossoverEditorShape::LinkwitzRiley:
        return side.linkwitz_riley.slope < 2 ? 2 : 4;
    }
    return 0;
}

bool same_crossover(const std::optional<dsp::Crossover>& a,
                    const std::optional<dsp::Crossover>& b) {
    if (!a || !b)
        return !a && !b;
    if (a->shape != b->shape || a->slope != b->slope || a->frequency != b->frequency ||
        a->enabled != b->enabled)
        return false;
    switch (a->shape) {
    case dsp::CrossoverShape::Bessel:
        return a->normalisation == b->normalisation;
    case dsp::CrossoverShape::Chebyshev1:
    case dsp::CrossoverShape::Chebyshev2:
        return a->parameter == b->parameter;
    default:
        return true;
    }
}

bool crossover_editor_has_unapplied_changes(const CrossoverEditor& side) {
    return !same_crossover(crossover_params_from_editor(side, ValueSource::Committed), side.stored);
}

} // namespace merovane::filter_editor
