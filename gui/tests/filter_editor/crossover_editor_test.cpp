/*
 * Checks the crossover editor state against the profile's dsp::Crossover records in both
 * directions. crossover_editor_from builds an editor from an optional record and keeps that record
 * in stored; crossover_params_from_editor turns the editor back into a record, reading either the
 * committed values or the texts as typed. In between, a text change to a spin box leaves its
 * committed value alone until commit_crossover_spin_boxes parses it, while a value change counts
 * at once. The change check compares the current shape's committed values with stored, so a reset
 * has to leave stored in place. Frequencies are held in tenths of a hertz: 10000 is 1000.0 Hz.
 */
#include "gui/filter_editor/crossover_editor.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using dsp::CrossoverShape;
using gui_widget::SpinBoxChange;
using Shape = CrossoverEditorShape;

// The argument order differs from the field order of dsp::Crossover: the normalisation is third in
// the struct but last here, because few cases set it. The scale of parameter depends on the shape:
// hundredths for a Chebyshev1 ripple, tenths of a dB for a Chebyshev2 attenuation. The other
// shapes leave it at 0.
dsp::Crossover record(CrossoverShape shape, std::uint8_t slope, std::uint32_t frequency,
                      std::uint32_t parameter = 0, bool enabled = true,
                      dsp::BesselNormalisation n = dsp::BesselNormalisation::Magnitude) {
    return {shape, slope, n, frequency, parameter, enabled};
}

// The two numberings meet by name: the editor's pick list order and the
// profile's codes must never be confused.
TEST(CrossoverEditorShapes, EditorAndProfileShapesMatchByName) {
    struct Case {
        Shape editor;
        std::uint8_t editor_byte;
        CrossoverShape protocol;
        std::uint8_t protocol_code;
        std::string_view text;
    };
    // The editor byte is one above the profile code in each row, so a plain cast between the enums
    // would land on the neighbouring shape: byte 1 is Bessel, but code 1 is Butterworth. Writing
    // both numbers out here pins them, so reordering either enum fails the test.
    const Case cases[] = {
        {Shape::Bessel, 1, CrossoverShape::Bessel, 0, "Bessel"},
        {Shape::Butterworth, 2, CrossoverShape::Butterworth, 1, "Butterworth"},
        {Shape::Chebyshev1, 3, CrossoverShape::Chebyshev1, 2, "Chebyshev1"},
        {Shape::Chebyshev2, 4, CrossoverShape::Chebyshev2, 3, "Chebyshev2"},
        {Shape::LinkwitzRiley, 5, CrossoverShape::LinkwitzRiley, 4, "Linkwitz-Riley"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(static_cast<std::uint8_t>(c.editor), c.editor_byte);
        EXPECT_EQ(static_cast<std::uint8_t>(c.protocol), c.protocol_code);
        EXPECT_EQ(protocol_shape(c.editor), c.protocol);
        EXPECT_EQ(editor_shape(c.protocol), c.editor);
        EXPECT_EQ(crossover_editor_shape_text(c.editor), c.text);
        EXPECT_EQ(dsp::to_string(c.protocol), c.text);
        EXPECT_EQ(crossover_editor_shape_from_byte(c.editor_byte), c.editor);
    }
    // None exists only in the editor, so it has no profile shape to convert to. Byte 6 is one past
    // Linkwitz-Riley and must be refused rather than cast to an enum value without a name.
    EXPECT_EQ(protocol_shape(Shape::None), std::nullopt);
    EXPECT_EQ(crossover_editor_shape_text(Shape::None), "None");
    EXPECT_EQ(crossover_editor_shape_from_byte(6), std::nullopt);
}

TEST(CrossoverEditorShapes, Labels) {
    // Order labels rise by 6 dB per index, so index 7 is 6 * 8 = 48. Linkwitz-Riley slopes rise by
    // 12 dB, so the same 48dB/Oct is index 3 there. An index from one list is therefore wrong in
    // the other.
    EXPECT_EQ(crossover_order_label(0), "6dB/Oct");
    EXPECT_EQ(crossover_order_label(7), "48dB/Oct");
    EXPECT_EQ(linkwitz_riley_slope_label(0), "12dB/Oct");
    EXPECT_EQ(linkwitz_riley_slope_label(3), "48dB/Oct");
    EXPECT_EQ(normalisation_label(0), "Magnitude");
    EXPECT_EQ(normalisation_label(1), "Phase");
}

TEST(CrossoverEditor, NoRecordGivesShapeNoneAndTheDefaults) {
    const auto e = crossover_editor_from(std::nullopt);
    EXPECT_EQ(e.shape, Shape::None);
    EXPECT_TRUE(e.enabled);
    EXPECT_FALSE(e.stored.has_value());
    EXPECT_EQ(e.bessel.frequency.value(), 10000);
    EXPECT_EQ(e.bessel.frequency.step(), 10);
    EXPECT_EQ(e.bessel.order, 1);
    EXPECT_EQ(e.bessel.normalisation, 0);
    // The two boxes scale differently: ripple has two decimals, so 10 shows as 0.10, while
    // attenuation has one, so 200 shows as 20.0.
    EXPECT_EQ(e.chebyshev1.ripple.value(), 10);
    EXPECT_EQ(e.chebyshev1.ripple.text().to_string(), "0.10");
    EXPECT_EQ(e.chebyshev2.attenuation.value(), 200);
    EXPECT_EQ(e.chebyshev2.attenuation.text().to_string(), "20.0");
    EXPECT_EQ(e.linkwitz_riley.slope, 1);
    // A Linkwitz-Riley frequency built from defaults steps by 0.1 Hz.
    EXPECT_EQ(e.linkwitz_riley.frequency.step(), 1);
    // With shape None there is nothing to convert, and no record is stored either. The two empty
    // optionals compare equal, which is why a fresh editor reports no unapplied changes.
    EXPECT_EQ(crossover_params_from_editor(e, CrossoverValues::Committed), std::nullopt);
    EXPECT_EQ(crossover_section_count(e), 0u);
    EXPECT_FALSE(crossover_editor_has_unapplied_changes(e));
    // The result is a pointer and is null when no shape is chosen, so callers must test it before
    // use.
    EXPECT_EQ(current_frequency_box(e), nullptr);
}

// Each shape's record builds its own sub-editor and converts back to itself;
// the other sub-editors keep their defaults.
TEST(CrossoverEditor, EveryShapeRoundTripsThroughTheEditor) {
    // Each record differs from the defaults in at least one value of its own shape, otherwise the
    // count of untouched sub-editors below would come to five.
    const dsp::Crossover cases[] = {
        record(CrossoverShape::Bessel, 5, 12345, 0, true, dsp::BesselNormalisation::Phase),
        record(CrossoverShape::Butterworth, 7, 100, 0, false),
        record(CrossoverShape::Chebyshev1, 2, 400000, 500),
        record(CrossoverShape::Chebyshev2, 0, 800, 1200),
        record(CrossoverShape::LinkwitzRiley, 3, 2500),
    };
    const CrossoverEditor defaults = crossover_editor_from(std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(dsp::to_string(c.shape)));
        const auto e = crossover_editor_from(c);
        EXPECT_EQ(e.shape, editor_shape(c.shape));
        EXPECT_EQ(e.enabled, c.enabled);
        EXPECT_EQ(e.stored, c);
        // Both sources must agree right after building, which shows that the texts were written
        // from the same values as the committed numbers.
        EXPECT_EQ(crossover_params_from_editor(e, CrossoverValues::Committed), c);
        EXPECT_EQ(crossover_params_from_editor(e, CrossoverValues::Texts), c);
        EXPECT_FALSE(crossover_editor_has_unapplied_changes(e));
        EXPECT_EQ(current_frequency_box(e)->value(), c.frequency);
        // A record gives a step of 10 (1 Hz) to Linkwitz-Riley as well, unlike the step of 1 that
        // its default box has.
        EXPECT_EQ(current_frequency_box(e)->step(), 10);
        // Each comparison adds 1 when a sub-editor still equals its default. Exactly four of the
        // five must match, so a record that leaked into a second sub-editor, or reached none,
        // would show up.
        const int untouched =
            (e.bessel == defaults.bessel) + (e.butterworth == defaults.butterworth) +
            (e.chebyshev1 == defaults.chebyshev1) + (e.chebyshev2 == defaults.chebyshev2) +
            (e.linkwitz_riley == defaults.linkwitz_riley);
        EXPECT_EQ(untouched, 4);
    }
}

TEST(CrossoverEditor, ConversionFromTextsParsesAndClamps) {
    auto e = crossover_editor_from(record(CrossoverShape::Chebyshev2, 1, 10000, 300));
    // A text change only stores what was typed. The committed attenuation stays at 300 until the
    // commit below.
    e.chebyshev2.attenuation.apply(SpinBoxChange::text("150"));
    e.chebyshev2.frequency.apply(SpinBoxChange::text(""));
    const auto texts = crossover_params_from_editor(e, CrossoverValues::Texts);
    ASSERT_TRUE(texts.has_value());
    // 150 dB lies above the 120 dB maximum; an empty frequency is the minimum.
    EXPECT_EQ(texts->parameter, 1200u);
    EXPECT_EQ(texts->frequency, 100u);
    // Reading the texts did not write them back: the committed value is still the 30.0 dB from the
    // record.
    EXPECT_EQ(crossover_params_from_editor(e, CrossoverValues::Committed)->parameter, 300u);

    e.chebyshev2.attenuation.apply(SpinBoxChange::text("45.5"));
    // The commit parses each text, clamps it and rewrites the text in its standard form. Here 45.5
    // becomes 455, and the frequency text, still empty from above, becomes 100 and reads 10.0.
    commit_crossover_spin_boxes(e);
    EXPECT_EQ(e.chebyshev2.attenuation.value(), 455);
    EXPECT_EQ(e.chebyshev2.attenuation.text().to_string(), "45.5");
    EXPECT_EQ(e.chebyshev2.frequency.value(), 100);
    EXPECT_EQ(e.chebyshev2.frequency.text().to_string(), "10.0");
}

TEST(CrossoverEditor, CommitTouchesEveryShapesBoxes) {
    // The shape is None here, so the commit cannot be limited to the current shape's boxes. Text
    // left in a hidden shape would otherwise stay unparsed when that shape is chosen later.
    auto e = crossover_editor_from(std::nullopt);
    e.bessel.frequency.apply(SpinBoxChange::text("50"));
    e.linkwitz_riley.frequency.apply(SpinBoxChange::text("60"));
    e.chebyshev1.ripple.apply(SpinBoxChange::text("1.5"));
    commit_crossover_spin_boxes(e);
    EXPECT_EQ(e.bessel.frequency.value(), 500);
    EXPECT_EQ(e.linkwitz_riley.frequency.value(), 600);
    EXPECT_EQ(e.chebyshev1.ripple.value(), 150);
}

TEST(CrossoverEditor, ChangesAreJudgedOnTheCurrentShapeOnly) {
    const auto stored = record(CrossoverShape::Butterworth, 3, 5000);
    struct Case {
        const char* name;
        void (*edit)(CrossoverEditor&);
        bool changed;
    };
    // Only committed values of the chosen shape count, together with the shape and the switch. The
    // Bessel order is ignored while Butterworth is chosen, and typed text waits for its commit,
    // whereas the stepped value 5010 against the stored 5000 counts at once.
    const Case cases[] = {
        {"untouched", [](CrossoverEditor&) {}, false},
        {"other shape's values", [](CrossoverEditor& e) { e.bessel.order = 6; }, false},
        {"typed text only",
         [](CrossoverEditor& e) { e.butterworth.frequency.apply(SpinBoxChange::text("1")); },
         false},
        {"switch", [](CrossoverEditor& e) { e.enabled = false; }, true},
        {"order", [](CrossoverEditor& e) { e.butterworth.order = 2; }, true},
        {"frequency",
         [](CrossoverEditor& e) { e.butterworth.frequency.apply(SpinBoxChange::value(5010)); },
         true},
        {"shape", [](CrossoverEditor& e) { e.shape = Shape::Bessel; }, true},
        {"no shape", [](CrossoverEditor& e) { e.shape = Shape::None; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new editor, so one edit cannot hide or cause the result of the
        // next.
        auto e = crossover_editor_from(stored);
        c.edit(e);
        EXPECT_EQ(crossover_editor_has_unapplied_changes(e), c.changed);
    }
    // Ripple and normalisation belong to single shapes, so the Butterworth table above cannot
    // cover them. One step of ripple, from 10 to 11, is enough to count as a change.
    auto cheb = crossover_editor_from(record(CrossoverShape::Chebyshev1, 1, 5000, 10));
    cheb.chebyshev1.ripple.apply(SpinBoxChange::value(11));
    EXPECT_TRUE(crossover_editor_has_unapplied_changes(cheb));
    auto bessel = crossover_editor_from(record(CrossoverShape::Bessel, 1, 5000));
    bessel.bessel.normalisation = 1;
    EXPECT_TRUE(crossover_editor_has_unapplied_changes(bessel));
    // With no stored record, choosing a shape is already a change, even though its values are
    // still the defaults.
    auto fresh = crossover_editor_from(std::nullopt);
    fresh.shape = Shape::Butterworth;
    EXPECT_TRUE(crossover_editor_has_unapplied_changes(fresh));
}

TEST(CrossoverEditor, SectionCounts) {
    struct Case {
        dsp::Crossover c;
        std::size_t sections;
    };
    // The slope field is an index. For the first four shapes the order is index + 1 and each
    // section covers two orders, rounded up: index 4 is order 5 and needs 3 sections.
    // Linkwitz-Riley is two equal Butterworth filters in a row, so its count is always even: index
    // 2 is 36 dB, two third-order filters of 2 sections each, giving 4.
    const Case cases[] = {
        {record(CrossoverShape::Butterworth, 0, 1000), 1},
        {record(CrossoverShape::Bessel, 1, 1000), 1},
        {record(CrossoverShape::Chebyshev1, 2, 1000, 10), 2},
        {record(CrossoverShape::Chebyshev2, 4, 1000, 200), 3},
        {record(CrossoverShape::Butterworth, 7, 1000), 4},
        {record(CrossoverShape::LinkwitzRiley, 0, 1000), 2},
        {record(CrossoverShape::LinkwitzRiley, 1, 1000), 2},
        {record(CrossoverShape::LinkwitzRiley, 2, 1000), 4},
        {record(CrossoverShape::LinkwitzRiley, 3, 1000), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(dsp::to_string(c.c.shape)) + " " + std::to_string(c.c.slope));
        EXPECT_EQ(crossover_section_count(crossover_editor_from(c.c)), c.sections);
    }
}

TEST(CrossoverEditor, ResetFromCopiesEverythingButTheStoredRecord) {
    auto source = crossover_editor_from(record(CrossoverShape::Chebyshev1, 4, 3000, 50));
    source.butterworth.frequency.apply(SpinBoxChange::text("123"));
    source.enabled = false;
    const auto stored = record(CrossoverShape::Bessel, 1, 700);
    auto target = crossover_editor_from(stored);
    crossover_editor_reset_from(target, source);
    // The expected state is the whole source, including its switch and its uncommitted text, with
    // the target's own stored record put back. Copying stored as well would make the target
    // compare itself with the wrong output's record.
    auto expected = source;
    expected.stored = stored;
    EXPECT_EQ(target, expected);
}

TEST(CrossoverEditor, SidesMapToTheDesignersPasses) {
    EXPECT_EQ(filter_pass(CrossoverSide::HighPass), dsp::FilterPass::HighPass);
    EXPECT_EQ(filter_pass(CrossoverSide::LowPass), dsp::FilterPass::LowPass);
}

} // namespace
} // namespace merovane::filter_editor
