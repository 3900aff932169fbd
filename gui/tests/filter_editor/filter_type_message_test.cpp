/*
 * Drives the update functions directly, without any widget: each step applies one message to a
 * parameter struct, then checks the returned filter type and the fields it touched. The
 * alternative index of a FilterTypeMessage says which type is edited, so messages are built by
 * index rather than by payload type. Spin box, slope and order changes report their type at once,
 * while coefficient texts are only staged and return nullopt until an apply. Steps within a test
 * share one struct, so their order matters.
 */
#include "gui/filter_editor/filter_type_message.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using filter_import::CoefficientValue;

// The value is a whole number of tenths of a dB, so 300 stands for 30.0 dB.
FilterTypeMessage peak_gain_value(std::int64_t value) {
    return FilterTypeMessage(std::in_place_index<0>,
                             SpinBoxEdit<PeqField>{PeqField::Gain, SpinBoxChange::value(value)});
}

TEST(FilterTypeUpdate, SpinBoxesCountAsChangesOfTheirType) {
    EqFilterParams p;
    EXPECT_EQ(update_filter_type(p, peak_gain_value(0)),
              EqFilterType::Peak); // same value still counts
    // 999 lies above the gain's maximum and is clamped to 300, yet the message still reports Peak.
    EXPECT_EQ(update_filter_type(p, peak_gain_value(999)), EqFilterType::Peak);
    EXPECT_EQ(p.peq.gain.value(), 300);

    // Both shelf types carry a ShelfMessage, so only the index, 2 or 3, keeps them apart. Reading
    // both slopes after both updates would show a mix-up.
    EXPECT_EQ(update_filter_type(
                  p, FilterTypeMessage(std::in_place_index<2>, ShelfMessage(ShelfSlope{1}))),
              EqFilterType::HighShelf);
    EXPECT_EQ(update_filter_type(
                  p, FilterTypeMessage(std::in_place_index<3>, ShelfMessage(ShelfSlope{5}))),
              EqFilterType::LowShelf);
    EXPECT_EQ(p.low_shelf.slope, 5);
    EXPECT_EQ(p.high_shelf.slope, 1);
    EXPECT_EQ(
        update_filter_type(p, FilterTypeMessage(std::in_place_index<7>,
                                                SpinBoxEdit<ShelfQField>{
                                                    ShelfQField::Q, SpinBoxChange::text("2.5")})),
        EqFilterType::LowShelfQ);
    EXPECT_EQ(p.low_shelf_q.q.text().to_string(), "2.5");
    EXPECT_EQ(p.low_shelf_q.q.value(), 707); // a text is not a commit
    EXPECT_EQ(
        update_filter_type(p, FilterTypeMessage(std::in_place_index<10>,
                                                SpinBoxEdit<LinkwitzField>{
                                                    LinkwitzField::FP, SpinBoxChange::value(300)})),
        EqFilterType::LinkwitzTransform);
    // Only the named field moves: fp becomes 30.0 Hz while f0 keeps its default of 55.0 Hz.
    EXPECT_EQ(p.linkwitz_transform.fp.value(), 300);
    EXPECT_EQ(p.linkwitz_transform.f0.value(), 550);
}

FilterTypeMessage all_pass(AllPassMessage m) {
    return FilterTypeMessage(std::in_place_index<8>, std::move(m));
}

TEST(FilterTypeUpdate, AllPassCoefficientsAreStaged) {
    EqFilterParams p;
    // The texts of the two orders are staged side by side. The bool in UndoChanges and
    // ApplyChanges picks the order concerned: true is second, false is first.
    EXPECT_EQ(update_filter_type(p, all_pass(all_pass::EditFirstOrder{"0.5"})), std::nullopt);
    EXPECT_EQ(update_filter_type(p, all_pass(all_pass::EditSecondOrder{"2", 0})), std::nullopt);
    EXPECT_EQ(p.all_pass.second_order_b1.text, "2");
    // Undo of the second-order fields leaves the first-order one dirty.
    EXPECT_EQ(update_filter_type(p, all_pass(all_pass::UndoChanges{true})), std::nullopt);
    EXPECT_EQ(p.all_pass.second_order_b1, CoefficientValue::of(0.8832));
    EXPECT_TRUE(p.all_pass.first_order_a1.modified);
    EXPECT_EQ(update_filter_type(p, all_pass(all_pass::ApplyChanges{false})),
              EqFilterType::AllPass);
    EXPECT_EQ(p.all_pass.first_order_a1, CoefficientValue::of(0.5));
    // Choosing the order needs no apply, so it reports AllPass immediately.
    EXPECT_EQ(update_filter_type(p, all_pass(all_pass::SelectOrder{FilterOrder::Second})),
              EqFilterType::AllPass);
    EXPECT_EQ(p.all_pass.order, FilterOrder::Second);
}

FilterTypeMessage custom(const CustomMessage& m) {
    FilterTypeMessage message(std::in_place_index<11>);
    std::get<11>(message) = m;
    return message;
}

TEST(CustomEditor, SectionsAddDeleteAndSelect) {
    EqFilterParams p;
    const CustomMessage add = custom::AddSection{};
    // A new struct has one section, so three adds reach the limit of four. The last two add
    // nothing but still return Custom.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(update_filter_type(p, custom(add)), EqFilterType::Custom);
    EXPECT_EQ(p.custom.sections.size(), 4u); // at most four
    EXPECT_EQ(p.custom.current, 3);

    (void)update_custom(p.custom, custom::DeleteSection{0});
    (void)update_custom(p.custom, custom::DeleteSection{0});
    // Current goes from 3 to 2 to 1 as the list shrinks from four to two, so it stays a valid
    // index.
    ASSERT_EQ(p.custom.sections.size(), 2u);
    EXPECT_EQ(p.custom.current, 1); // it was past the end

    // Deleting the current first section shows the one that followed.
    p.custom.sections[1].coefficients[0] = CoefficientValue::of(0.25);
    // The 0.25 just stored marks the second section, so the survivor of the delete can be
    // recognised.
    p.custom.current = 0;
    EXPECT_EQ(update_custom(p.custom, custom::DeleteSection{0}), EqFilterType::Custom);
    ASSERT_EQ(p.custom.sections.size(), 1u);
    EXPECT_EQ(p.custom.current, 0);
    EXPECT_EQ(p.custom.sections[0].coefficients[0].value, 0.25);

    // Out-of-range indices, and deleting the only section, change nothing.
    const auto before = p.custom;
    EXPECT_EQ(update_custom(p.custom, custom::DeleteSection{0}), std::nullopt);
    EXPECT_EQ(update_custom(p.custom, custom::DeleteSection{7}), std::nullopt);
    EXPECT_EQ(update_custom(p.custom, custom::EditCoefficient{9, 0, "1"}), std::nullopt);
    EXPECT_EQ(update_custom(p.custom, custom::SelectSection{3}), std::nullopt);
    // Comparing the whole struct also catches a change of the current index, not just of the
    // sections.
    EXPECT_EQ(p.custom, before);

    // A stored band of no sections takes edits without touching memory.
    filter_import::CustomParams empty{{}, 0};
    // Current is 0 here, which is already past the end of an empty list, so only a check against
    // the size can reject these.
    EXPECT_EQ(update_custom(empty, custom::EditCoefficient{0, 0, "1"}), std::nullopt);
    EXPECT_EQ(update_custom(empty, custom::DeleteSection{0}), std::nullopt);
}

TEST(CustomEditor, EditsAreStagedUntilApply) {
    filter_import::CustomParams p;
    (void)update_custom(p, custom::AddSection{});
    (void)update_custom(p, custom::EditCoefficient{0, 4, "0.5"});
    (void)update_custom(p, custom::EditCoefficient{1, 77, "e"}); // unknown index edits b0
    // Both checks span the whole list: the "0.5" in section 0 is valid, but the "e" in section 1
    // makes the result invalid.
    EXPECT_TRUE(custom_sections_modified(p.sections));
    EXPECT_FALSE(custom_sections_valid(p.sections));
    EXPECT_EQ(p.sections[1].coefficients[0].text, "e");

    // Undo carries no index and resets both sections, which also removes the "e" before the later
    // apply.
    EXPECT_EQ(update_custom(p, custom::UndoChanges{}), std::nullopt);
    EXPECT_FALSE(custom_sections_modified(p.sections));
    EXPECT_EQ(p.sections[0].coefficients[4].value, 0.0);

    (void)update_custom(p, custom::EditCoefficient{0, 4, "0.5"});
    EXPECT_EQ(update_custom(p, custom::ApplyChanges{}), EqFilterType::Custom);
    EXPECT_EQ(p.sections[0].coefficients[4], CoefficientValue::of(0.5));
}

} // namespace
} // namespace merovane::filter_editor
