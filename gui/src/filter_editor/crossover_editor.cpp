/*
 * Holds the editing state of a crossover filter and converts it to and from the profile's record.
 * Each shape keeps its own set of values, so switching shape does not lose what was entered for
 * another. Values live in spin boxes as scaled integers, and can be read either as committed
 * numbers or from the text still being typed. The record last loaded stays in the editor as the
 * baseline for detecting unapplied changes.
 */
#include "gui/filter_editor/crossover_editor.h"

#include "base/panic.h"

#include <algorithm>
#include <limits>

namespace merovane::filter_editor {
namespace {

using gui_widget::FractionDigits;
using Shape = CrossoverEditorShape;

// The editor's shapes, their texts, and the profile shape of the same name.
struct ShapeRow {
    Shape shape;
    std::string_view text;
    // Empty for None alone, which stands for having no crossover record at all.
    std::optional<dsp::CrossoverShape> protocol;
};
// Looked up by the numeric value of the editor shape, so the rows must stay in the order of that
// enum.
constexpr std::array<ShapeRow, 6> shape_rows{{
    {Shape::None, "None", std::nullopt},
    {Shape::Bessel, "Bessel", dsp::CrossoverShape::Bessel},
    {Shape::Butterworth, "Butterworth", dsp::CrossoverShape::Butterworth},
    {Shape::Chebyshev1, "Chebyshev1", dsp::CrossoverShape::Chebyshev1},
    {Shape::Chebyshev2, "Chebyshev2", dsp::CrossoverShape::Chebyshev2},
    {Shape::LinkwitzRiley, "Linkwitz-Riley", dsp::CrossoverShape::LinkwitzRiley},
}};

// Index n means 6 * (n + 1) dB per octave, so a stored order of 3 reads "24dB/Oct".
constexpr std::array<std::string_view, 8> order_labels{
    "6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct", "36dB/Oct", "42dB/Oct", "48dB/Oct"};
// Linkwitz-Riley has only even steps: index n means 12 * (n + 1), so 1 reads "24dB/Oct" here but
// "12dB/Oct" in the list above.
constexpr std::array<std::string_view, 4> slope_labels{"12dB/Oct", "24dB/Oct", "36dB/Oct",
                                                       "48dB/Oct"};

SpinBoxValue box(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max,
                 std::int64_t step) {
    auto made = SpinBoxValue::make(n, value, min, max, step);
    if (!made)
        base::panic("crossover spin box bounds are fixed and valid");
    return std::move(made).value();
}

// Texts reads what is typed but not yet committed; otherwise the last committed value is used.
std::int64_t read(const SpinBoxValue& b, CrossoverValues values) {
    return values == CrossoverValues::Texts ? b.parse_text() : b.value();
}

// The spin boxes clamp every value and parsed text into these bounds, so a
// value outside is a broken invariant, not a user error.
std::uint32_t checked(std::int64_t v, std::int64_t min, std::int64_t max) {
    if (v < min || v > max)
        base::panic("Types have the same bounds");
    return static_cast<std::uint32_t>(v);
}

// Pulls an out-of-range stored order down to the highest label index, so 9 becomes 7 when max is
// 7.
std::uint8_t order_of(std::uint8_t stored, std::uint8_t max) {
    return std::min(stored, max);
}

} // namespace

std::string_view crossover_editor_shape_text(CrossoverEditorShape shape) {
    return shape_rows[static_cast<std::size_t>(shape)].text;
}

std::optional<CrossoverEditorShape> crossover_editor_shape_from_byte(std::uint8_t b) {
    if (b >= shape_rows.size())
        return std::nullopt;
    return shape_rows[b].shape;
}

std::optional<dsp::CrossoverShape> protocol_shape(CrossoverEditorShape shape) {
    return shape_rows[static_cast<std::size_t>(shape)].protocol;
}

CrossoverEditorShape editor_shape(dsp::CrossoverShape shape) {
    // The None row is skipped by itself, because an empty optional never equals a shape.
    for (const auto& row : shape_rows)
        if (row.protocol == shape)
            return row.shape;
    base::panic("every profile crossover shape has an editor shape");
}

dsp::FilterPass filter_pass(CrossoverSide side) {
    return side == CrossoverSide::HighPass ? dsp::FilterPass::HighPass : dsp::FilterPass::LowPass;
}

std::string_view crossover_order_label(std::uint8_t order) {
    return order_labels[std::min<std::size_t>(order, order_labels.size() - 1)];
}
std::string_view linkwitz_riley_slope_label(std::uint8_t slope) {
    return slope_labels[std::min<std::size_t>(slope, slope_labels.size() - 1)];
}
std::string_view normalisation_label(std::uint8_t normalisation) {
    return normalisation == 0 ? "Magnitude" : "Phase";
}

// Works in tenths of a hertz: 100 to 400000 is 10.0 to 40,000.0 Hz, and a step of 10 moves by 1
// Hz.
SpinBoxValue crossover_frequency_box(std::int64_t tenths_hz, std::int64_t step) {
    return box(FractionDigits::One, tenths_hz, 100, 400000, step);
}
// Works in hundredths: 1 to 500 is 0.01 to 5.00 dB.
SpinBoxValue ripple_box(std::int64_t hundredths_db) {
    return box(FractionDigits::Two, hundredths_db, 1, 500, 1);
}
// Works in tenths: 200 to 1200 is 20.0 to 120.0 dB.
SpinBoxValue attenuation_box(std::int64_t tenths_db) {
    return box(FractionDigits::One, tenths_db, 200, 1200, 1);
}

// Fills only the values of the record's own shape; the other shapes keep their defaults. Without a
// record the whole editor stays at its defaults.
CrossoverEditor crossover_editor_from(const std::optional<dsp::Crossover>& record) {
    CrossoverEditor e;
    e.stored = record;
    if (!record)
        return e;
    const auto& r = *record;
    e.enabled = r.enabled;
    e.shape = editor_shape(r.shape);
    switch (e.shape) {
    case Shape::Bessel:
        e.bessel = {crossover_frequency_box(r.frequency, 10), order_of(r.slope, 7),
                    static_cast<std::uint8_t>(r.normalisation)};
        break;
    case Shape::Butterworth:
        e.butterworth = {crossover_frequency_box(r.frequency, 10), order_of(r.slope, 7)};
        break;
    case Shape::Chebyshev1:
        e.chebyshev1 = {crossover_frequency_box(r.frequency, 10), ripple_box(r.parameter),
                        order_of(r.slope, 7)};
        break;
    case Shape::Chebyshev2:
        e.chebyshev2 = {crossover_frequency_box(r.frequency, 10), attenuation_box(r.parameter),
                        order_of(r.slope, 7)};
        break;
    case Shape::LinkwitzRiley:
        e.linkwitz_riley = {crossover_frequency_box(r.frequency, 10), order_of(r.slope, 3)};
        break;
    case Shape::None:
        break;
    }
    return e;
}

const SpinBoxValue* current_frequency_box(const CrossoverEditor& e) {
    switch (e.shape) {
    case Shape::None:
        return nullptr;
    case Shape::Bessel:
        return &e.bessel.frequency;
    case Shape::Butterworth:
        return &e.butterworth.frequency;
    case Shape::Chebyshev1:
        return &e.chebyshev1.frequency;
    case Shape::Chebyshev2:
        return &e.chebyshev2.frequency;
    case Shape::LinkwitzRiley:
        return &e.linkwitz_riley.frequency;
    }
    return nullptr;
}

SpinBoxValue* current_frequency_box(CrossoverEditor& e) {
    // The const_cast is valid because the caller passed a non-const editor; it lets both overloads
    // share one switch.
    return const_cast<SpinBoxValue*>(current_frequency_box(std::as_const(e)));
}

std::optional<dsp::Crossover> crossover_params_from_editor(const CrossoverEditor& e,
                                                           CrossoverValues values) {
    const auto* frequency = current_frequency_box(e);
    // Shape None has no frequency box and so yields no record. This also makes the dereference of
    // protocol_shape below valid.
    if (!frequency)
        return std::nullopt;
    dsp::Crossover c;
    c.shape = *protocol_shape(e.shape);
    c.frequency = checked(read(*frequency, values), 100, 400000);
    c.enabled = e.enabled;
    switch (e.shape) {
    case Shape::Bessel:
        c.slope = e.bessel.order;
        c.normalisation = dsp::bessel_normalisation_from_bits(e.bessel.normalisation);
        break;
    case Shape::Butterworth:
        c.slope = e.butterworth.order;
        break;
    case Shape::Chebyshev1:
        c.slope = e.chebyshev1.order;
        // The parameter's unit depends on the shape: hundredths of a dB of ripple here, tenths of
        // a dB of attenuation for Chebyshev2.
        c.parameter = checked(read(e.chebyshev1.ripple, values), 1, 500);
        break;
    case Shape::Chebyshev2:
        c.slope = e.chebyshev2.order;
        c.parameter = checked(read(e.chebyshev2.attenuation, values), 200, 1200);
        break;
    case Shape::LinkwitzRiley:
        c.slope = e.linkwitz_riley.slope;
        break;
    case Shape::None:
        break;
    }
    return c;
}

bool crossover_editor_has_unapplied_changes(const CrossoverEditor& editor, CrossoverValues values) {
    const auto edited = crossover_params_from_editor(editor, values);
    const auto& stored = editor.stored;
    // With a record missing on either side, there is a change only if the other side has one: None
    // against no stored record is unchanged.
    if (!edited || !stored)
        return edited.has_value() != stored.has_value();
    if (edited->enabled != stored->enabled || edited->shape != stored->shape ||
        edited->frequency != stored->frequency || edited->slope != stored->slope)
        return true;
    // Compares only the fields this shape uses, so a leftover parameter in a stored Butterworth
    // record does not count as a change.
    switch (edited->shape) {
    case dsp::CrossoverShape::Bessel:
        return edited->normalisation != stored->normalisation;
    case dsp::CrossoverShape::Chebyshev1:
    case dsp::CrossoverShape::Chebyshev2:
        return edited->parameter != stored->parameter;
    case dsp::CrossoverShape::Butterworth:
    case dsp::CrossoverShape::LinkwitzRiley:
        return false;
    }
    return false;
}

std::size_t crossover_section_count(const CrossoverEditor& editor) {
    const auto c = crossover_params_from_editor(editor, CrossoverValues::Committed);
    return c ? dsp::crossover_section_count(*c) : 0;
}

// Commits the boxes of all shapes, not just the visible one, so text typed before a shape switch
// is taken up too.
void commit_crossover_spin_boxes(CrossoverEditor& e) {
    for (SpinBoxValue* b : {&e.bessel.frequency, &e.butterworth.frequency, &e.chebyshev1.frequency,
                            &e.chebyshev2.frequency, &e.linkwitz_riley.frequency,
                            &e.chebyshev1.ripple, &e.chebyshev2.attenuation})
        gui_widget::commit_text(*b);
}

void crossover_editor_reset_from(CrossoverEditor& target, const CrossoverEditor& source) {
    // Saved before the assignment overwrites it: the target takes over the source's edits but is
    // still compared with its own baseline.
    auto stored = target.stored;
    target = source;
    target.stored = std::move(stored);
}

} // namespace merovane::filter_editor
