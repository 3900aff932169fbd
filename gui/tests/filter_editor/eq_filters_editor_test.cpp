/*
 * Covers the path from a stored list of EQ filters to editor rows and back.
 * eq_filter_row_from_filter picks the row type from the stored kind and fills in only that type's
 * values; converting the row must give the same filter again. The editor holds these rows beside
 * the committed list, which serves both to detect changes and to rebuild the rows on undo. Copying
 * rows from another editor leaves the committed list untouched. Coefficients typed but not yet
 * taken over are tracked separately from changes.
 */
#include "gui/filter_editor/eq_filters_editor.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

namespace eq = dsp::eq;
using gui_widget::SpinBoxChange;

// Coefficients are given in the order b0, b1, b2, a1, a2. value() unwraps the result of make, so
// use this only with coefficients that make accepts.
dsp::SecondOrderSection section(float b0, float b1, float b2, float a1, float a2) {
    return dsp::SecondOrderSection::make(b0, b1, b2, a1, a2).value();
}

// Every stored kind, switched off where the case says, comes back unchanged
// through its row: the row holds the band's own type and values.
TEST(EqFiltersEditorRows, EveryStoredKindRoundTripsThroughItsRow) {
    struct Case {
        dsp::EqFilter band;
        EqFilterType type;
    };
    // Several kinds need more than their C++ type to find the row type: the last flag of the shelf
    // structs chooses between high and low. The reverse holds for all-pass, where first and second
    // order share the type AllPass, so the row must also remember which of the two it holds to
    // convert back correctly.
    const Case cases[] = {
        {eq::Peak{true, 12345, -35, 2500}, EqFilterType::Peak},
        {eq::Notch{false, 400000, 50000}, EqFilterType::Notch},
        {eq::Shelf{true, 100, 300, 7, false}, EqFilterType::HighShelf},
        {eq::Shelf{true, 2000, -1200, 0, true}, EqFilterType::LowShelf},
        {eq::ShelfRbj{true, 3000, 12, false}, EqFilterType::HighShelfRbj},
        {eq::ShelfRbj{false, 3000, 12, true}, EqFilterType::LowShelfRbj},
        {eq::ShelfQ{true, 800, -60, 1500, false}, EqFilterType::HighShelfQ},
        {eq::ShelfQ{true, 800, -60, 1500, true}, EqFilterType::LowShelfQ},
        {eq::AllPassFirstOrder{true, 5000, 0.25f}, EqFilterType::AllPass},
        {eq::AllPassSecondOrder{true, 5000, 1.5f, 0.75f}, EqFilterType::AllPass},
        {eq::AllPassQ{true, 900, 900}, EqFilterType::AllPassQ},
        {eq::LinkwitzTransform{true, 400, 200, 800, 600}, EqFilterType::LinkwitzTransform},
        {eq::Custom{true, {section(0.5f, 0.1f, 0.2f, -0.3f, 0.4f), section(1, 0, 0, 0, 0)}},
         EqFilterType::Custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eq_filter_type_text(c.type)));
        const auto row = eq_filter_row_from_filter(c.band);
        EXPECT_EQ(row.filter_type, c.type);
        EXPECT_EQ(row.enabled, dsp::eq_filter_enabled(c.band));
        EXPECT_EQ(
            eq_filter_from_editor(row.params, ValueSource::Committed, row.filter_type, row.enabled),
            c.band);
        // The texts must lead to the same filter as the committed values, so writing them may not
        // lose digits the filter needs.
        EXPECT_EQ(
            eq_filter_from_editor(row.params, ValueSource::Texts, row.filter_type, row.enabled),
            c.band);
    }
}

TEST(EqFiltersEditorRows, OtherTypesKeepTheirDefaultsAndTextsAreWritten) {
    const auto row = eq_filter_row_from_filter(eq::Peak{true, 12345, -35, 2500});
    EXPECT_EQ(row.params.peq.frequency.text().to_string(), "1234.5");
    EXPECT_EQ(row.params.peq.gain.text().to_string(), "-3.5");
    EXPECT_EQ(row.params.peq.q.text().to_string(), "2.500");
    // The expected parameters are the defaults with just the peak values replaced, so a value
    // written into another type's fields would fail the comparison.
    EqFilterParams defaults;
    defaults.peq = row.params.peq;
    EXPECT_EQ(row.params, defaults);

    const auto custom = eq_filter_row_from_filter(eq::Custom{true, {section(0.1f, 0, 0, 0, 0)}});
    const auto& b0 = custom.params.custom.sections.at(0).coefficients[0];
    // The stored float is widened to double, not read again as a decimal: 0.1f becomes about
    // 0.100000001, which differs from the double 0.1. The text is made from that same widened
    // value.
    EXPECT_EQ(b0.value, static_cast<double>(0.1f));
    EXPECT_EQ(b0.text, filter_import::canonical_coefficient_text(static_cast<double>(0.1f)));
    EXPECT_TRUE(b0.valid);
    EXPECT_FALSE(b0.modified);
}

TEST(EqFiltersEditorRows, AStoredCustomBandKeepsAllItsSectionsEvenNone) {
    // A stored band without sections stays empty, although a new custom row starts with one.
    // Padding it would change the filter on conversion. current is 0 even here, so it is no valid
    // index until a section exists.
    const auto none = eq_filter_row_from_filter(eq::Custom{true, {}});
    EXPECT_TRUE(none.params.custom.sections.empty());
    EXPECT_EQ(none.params.custom.current, 0);
    std::vector<dsp::SecondOrderSection> six(6, section(1, 0, 0, 0, 0));
    EXPECT_EQ(eq_filter_row_from_filter(eq::Custom{true, six}).params.custom.sections.size(), 6u);
}

TEST(EqFiltersEditor, ABuiltEditorHasNoChangesAndUndoRestoresTheStoredRows) {
    const std::vector<dsp::EqFilter> stored{eq::Peak{true, 1000, 10, 1000},
                                            eq::Shelf{false, 2000, -20, 3, true}};
    auto editor = eq_filters_editor_from(stored);
    EXPECT_EQ(editor.committed, stored);
    EXPECT_EQ(editor.rows.size(), 2u);
    EXPECT_EQ(editor.hovered, HoveredFilter::none());
    EXPECT_FALSE(editor.new_filter_type.has_value());
    EXPECT_TRUE(editor.toasts.empty());
    // monostate is the state without an import notice.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.import_notice));
    EXPECT_FALSE(eq_filters_editor_has_unapplied_changes(editor));

    editor.rows[0].params.peq.gain.apply(SpinBoxChange::value(-50));
    EXPECT_TRUE(eq_filters_editor_has_unapplied_changes(editor));
    // Removes a row on top of the value edit, so the undo has to rebuild the list and not merely
    // reset values in the rows that remain.
    editor.rows.pop_back();
    editor.new_filter.peq.gain.apply(SpinBoxChange::value(30));
    editor.new_filter_type = EqFilterType::Peak;
    editor.hovered = HoveredFilter::at_row(1);
    editor.import_notice = filter_import::notice::Error{"kept"};

    // Rows are rebuilt from the committed list and the form for a new filter is cleared. The
    // hovered filter and the import notice are not part of the edit and stay.
    take_eq_editor_result(editor);
    EXPECT_EQ(editor.rows, eq_filter_rows_from_filters(stored));
    EXPECT_EQ(editor.new_filter, EqFilterParams{});
    EXPECT_FALSE(editor.new_filter_type.has_value());
    EXPECT_EQ(editor.hovered, HoveredFilter::at_row(1));
    EXPECT_EQ(editor.import_notice,
              filter_import::ImportNotice(filter_import::notice::Error{"kept"}));
    EXPECT_FALSE(eq_filters_editor_has_unapplied_changes(editor));
}

TEST(EqFiltersEditor, ResetFromCopiesOnlyTheRows) {
    auto source = eq_filters_editor_from({eq::Peak{true, 1000, 10, 1000}});
    // This text is never committed, so finding it in the target shows that rows are copied as they
    // stand rather than converted to filters and back.
    source.rows[0].params.peq.frequency.apply(SpinBoxChange::text("77"));
    auto target = eq_filters_editor_from({eq::Notch{true, 500, 2000}});
    target.new_filter_type = EqFilterType::Notch;
    const auto committed = target.committed;

    eq_filters_editor_reset_from(target, source.rows);
    EXPECT_EQ(target.rows, source.rows);
    EXPECT_EQ(target.rows[0].params.peq.frequency.text().to_string(), "77");
    // The committed list still describes the target's own output, so the copied rows can be
    // recognised as unapplied there. The type chosen for a new filter is kept as well.
    EXPECT_EQ(target.committed, committed);
    EXPECT_EQ(target.new_filter_type, EqFilterType::Notch);

    // The source is the target's own list here. The function must not empty the target before
    // reading the source, or the rows would be lost.
    eq_filters_editor_reset_from(target, target.rows);
    EXPECT_EQ(target.rows, source.rows);
}

TEST(EqFiltersEditor, PendingCoefficientsAndSectionCounts) {
    auto editor = eq_filters_editor_from(
        {eq::Shelf{true, 2000, -20, 4, true}, eq::AllPassFirstOrder{true, 5000, 0.25f},
         eq::Custom{false, {section(1, 0, 0, 0, 0), section(1, 0, 0, 0, 0)}}});
    // The shelf with slope index 4 needs (4 + 2) / 2 = 3 sections, the first-order all-pass 1 and
    // the custom band its 2. The custom band is switched off and still counts.
    EXPECT_EQ(eq_filters_editor_section_count(editor), 3u + 1u + 2u);
    EXPECT_FALSE(eq_filters_editor_has_pending_coefficients(editor));

    // Each check edits its own copy, so a pending text from one cannot affect the others.
    auto typed = editor;
    filter_import::edit_coefficient(typed.rows[1].params.all_pass.first_order_a1, "0.5");
    EXPECT_TRUE(eq_filters_editor_has_pending_coefficients(typed));
    // The second-order fields are not in use while the row is first order.
    auto other = editor;
    filter_import::edit_coefficient(other.rows[1].params.all_pass.second_order_a1, "0.5");
    EXPECT_FALSE(eq_filters_editor_has_pending_coefficients(other));
    auto custom = editor;
    // The edit is in the second section of a switched-off band and still counts as pending, so the
    // search may not stop at the first section or skip disabled rows.
    filter_import::edit_coefficient(custom.rows[2].params.custom.sections[1].coefficients[3], "1");
    EXPECT_TRUE(eq_filters_editor_has_pending_coefficients(custom));
}

} // namespace
} // namespace merovane::filter_editor
