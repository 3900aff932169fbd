/*
 * Tests how one EQ filter row becomes a dsp::EqFilter. A row keeps parameters for several filter
 * types side by side, and filter_type selects which of them eq_filter_from_editor reads, from
 * committed values or from texts. Whole lists of rows are converted the same way and compared with
 * the committed filters to find unapplied changes. Section counts also follow the selected type
 * alone.
 */
#include "gui/filter_editor/eq_filter_row.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

namespace eq = dsp::eq;
using gui_widget::SpinBoxChange;

// Reads the committed values unless told otherwise. The row is const, so converting cannot commit
// its texts.
dsp::EqFilter convert(const EqFilterRow& row, ValueSource source = ValueSource::Committed) {
    return eq_filter_from_editor(row.params, source, row.filter_type, row.enabled);
}

TEST(EqFilterRow, NewRowsConvertToTheirDefaults) {
    EqFilterRow row;
    row.enabled = false;
    EXPECT_EQ(convert(row), dsp::EqFilter(eq::Peak{false, 10000, 0, 10000}));
    struct Case {
        EqFilterType type;
        dsp::EqFilter expected;
    };
    // The rows are left enabled as constructed, hence true in each case. High and low shelves
    // share one struct, and its last field tells them apart: true means low. A new custom row
    // starts with a single default section rather than none.
    const Case cases[] = {
        {EqFilterType::Notch, eq::Notch{true, 10000, 30000}},
        {EqFilterType::HighShelf, eq::Shelf{true, 10000, 0, 1, false}},
        {EqFilterType::LowShelf, eq::Shelf{true, 10000, 0, 1, true}},
        {EqFilterType::AllPass, eq::AllPassFirstOrder{true, 10000, 0.6436f}},
        {EqFilterType::AllPassQ, eq::AllPassQ{true, 10000, 707}},
        {EqFilterType::HighShelfRbj, eq::ShelfRbj{true, 10000, 0, false}},
        {EqFilterType::LowShelfRbj, eq::ShelfRbj{true, 10000, 0, true}},
        {EqFilterType::LinkwitzTransform, eq::LinkwitzTransform{true, 550, 250, 1210, 500}},
        {EqFilterType::HighShelfQ, eq::ShelfQ{true, 10000, 0, 707, false}},
        {EqFilterType::LowShelfQ, eq::ShelfQ{true, 10000, 0, 707, true}},
        {EqFilterType::Custom, eq::Custom{true, {dsp::SecondOrderSection{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eq_filter_type_text(c.type)));
        EqFilterRow r;
        r.filter_type = c.type;
        EXPECT_EQ(convert(r), c.expected);
    }
    EXPECT_EQ(eq_filter_type_text(EqFilterType::LinkwitzTransform), "Linkwitz Transform");
    EXPECT_EQ(EqFilterParams{}.peq.q.text().to_string(), "10.000");
}

TEST(EqFilterRow, TextsOrCommittedValues) {
    EqFilterRow row;
    // One decimal is kept in tenths, so 1234.5 becomes 12345 when read from the text, while the
    // committed value stays at 10000.
    row.params.peq.frequency.apply(SpinBoxChange::text("1234.5"));
    EXPECT_EQ(std::get<eq::Peak>(convert(row, ValueSource::Texts)).frequency, 12345u);
    EXPECT_EQ(std::get<eq::Peak>(convert(row, ValueSource::Committed)).frequency, 10000u);
    EXPECT_EQ(row.params.peq.frequency.value(), 10000); // unchanged by either

    row.params.peq.gain.apply(SpinBoxChange::text("45.0"));
    // Gain is in tenths and stops at 300, so 45.0 is cut to 30.0 and the text is rewritten to
    // match. The frequency typed earlier is committed by the same call.
    commit_eq_filter_spin_boxes(row.params);
    EXPECT_EQ(row.params.peq.gain.value(), 300);
    EXPECT_EQ(row.params.peq.gain.text().to_string(), "30.0");
    EXPECT_EQ(row.params.peq.frequency.value(), 12345);
}

TEST(EqFilterRow, EqualityAndUnappliedChanges) {
    EqFilterRow high;
    high.filter_type = EqFilterType::HighShelf;
    EqFilterRow low = high;
    low.filter_type = EqFilterType::LowShelf;
    // Both rows hold the same default numbers and differ only in the low flag, so the comparison
    // must include it.
    EXPECT_FALSE(eq_filters_equal({convert(high)}, {convert(low)}, 1));

    // 0.0f and -0.0f have different bits but compare equal as floats. A bytewise comparison would
    // report a change where there is none.
    eq::Custom plus{true, {*dsp::SecondOrderSection::make(1, 0.0f, 0, 0, 0)}};
    eq::Custom minus{true, {*dsp::SecondOrderSection::make(1, -0.0f, 0, 0, 0)}};
    EXPECT_TRUE(eq_filters_equal({plus}, {minus}, 1));
    EXPECT_TRUE(eq_filters_equal({}, {}, 0));

    std::vector<EqFilterRow> rows{EqFilterRow{}, high};
    const auto committed = eq_filters_from_editor(rows, ValueSource::Committed);
    EXPECT_FALSE(eq_filters_editor_has_unapplied_changes(rows, committed));
    rows[1].filter_type = EqFilterType::Notch;
    EXPECT_TRUE(eq_filters_editor_has_unapplied_changes(rows, committed));
    // The type is put back first, so the next check depends on the switch alone.
    rows[1].filter_type = EqFilterType::HighShelf;
    rows[1].enabled = false;
    EXPECT_TRUE(eq_filters_editor_has_unapplied_changes(rows, committed));
    rows[1].enabled = true;
    // Typed but uncommitted text does not count.
    rows[0].params.peq.q.apply(SpinBoxChange::text("2.000"));
    EXPECT_FALSE(eq_filters_editor_has_unapplied_changes(rows, committed));
    // One row fewer counts as a change even though the remaining row still equals its committed
    // filter.
    rows.pop_back();
    EXPECT_TRUE(eq_filters_editor_has_unapplied_changes(rows, committed));
}

TEST(EqFilterRow, CustomSectionsAndSectionCounts) {
    EqFilterRow row;
    row.filter_type = EqFilterType::Custom;
    row.params.custom.sections.resize(2);
    row.params.custom.sections[1].coefficients[0] = filter_import::CoefficientValue::of(0.5);
    // Selecting the second section affects only what is being edited: both sections are still
    // converted.
    row.params.custom.current = 1;
    const auto custom = std::get<eq::Custom>(convert(row));
    ASSERT_EQ(custom.sections.size(), 2u);
    EXPECT_EQ(custom.sections[1].b0(), 0.5f);
    EXPECT_EQ(eq_filter_row_section_count(row), 2u);

    row.filter_type = EqFilterType::LowShelf;
    // A shelf of slope index n has order n + 1 and needs (n + 2) / 2 sections in integer division:
    // 0 and 1 give 1, and 7 gives 9 / 2 = 4. The two custom sections are still in the row but do
    // not count.
    for (std::uint8_t slope = 0; slope < 8; ++slope) {
        row.params.low_shelf.slope = slope;
        EXPECT_EQ(eq_filter_row_section_count(row), (slope + 2u) / 2u);
    }
    row.filter_type = EqFilterType::Peak;
    EXPECT_EQ(eq_filter_row_section_count(row), 1u);

    // The result is a variant whose alternative 3 holds the low shelf. The type is passed
    // explicitly, so the row being a Peak by now does not matter. Slope 7 is the value the loop
    // above left behind.
    auto taken = eq_filter_row_take_type(row.params, EqFilterType::LowShelf);
    EXPECT_EQ(taken.index(), 3u);
    EXPECT_EQ(std::get<3>(taken).slope, 7);
}

} // namespace
} // namespace merovane::filter_editor
