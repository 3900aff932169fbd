// Whole-profile operations on a slot's editor: loads, imports as edits,
// "Undo Changes", resets, copies, unapplied filter edits and the limit check.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/profile_slot.h"
#include "profile/sample_profile.h"
#include "test_support.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::screen::normal_mode {
namespace {

namespace ed = editor;
namespace fe = filter_editor;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using gui_widget::SpinBoxChange;

using testing::slot1;
using testing::slot2;

// Parses a new copy on each call, so a test may alter it freely. Tests below rely on what it
// holds: the name "Living Room", outputs 0 and 1 linked, and three taps on the first input.
dsp_protocol::DeviceProfile rich() {
    const auto sample = dsp_protocol::test::rich_sample(dsp_protocol::FormatVersion::V2);
    return dsp_protocol::parse_profile(sample.image, Model::Kestavo8).value();
}

// Profile IDs count from one and the slots from zero. std::get throws when the slot is not loaded,
// so calling this also checks that an editor is there.
ed::ProfileEditor& slot_editor(ProfileSlots& slots, ProfileId id) {
    return std::get<slot::Loaded>(slots[id.value() - 1U]).editor;
}

TEST(ProfileSlotOps, ARepairedReadReplacesADamagedSlotWithoutChanges) {
    ProfileSlots slots{slot::Damaged{}, slot::Empty{}, slot::Empty{}, slot::Empty{}};
    load_slot_from_profile(slots, slot1, rich());
    // The profile read becomes both the live and the stored half, so a repair done before loading
    // leaves no mark on the slot.
    EXPECT_FALSE(profile_has_unapplied_changes(slot_editor(slots, slot1)));
}

// A value typed but not entered is a change to save when its commit would
// change what the unit holds, in each kind of spin box a save commits; the
// committed values, which the tab's "*" and "Undo Changes" follow, stay.
TEST(ProfileSlotOps, ATypedValueIsAChangeToSaveWhenItsCommitChangesTheProfile) {
    struct Case {
        const char* name;
        std::function<void(ed::ProfileEditor&)> type;
        bool to_save;
    };
    // The first four texts parse to something other than what is held; a delay of "1.25" is 125
    // against 120. "1.2" parses to the held 120, so it saves nothing new. The notch frequency
    // belongs to a type the row does not use, so it does not reach the profile.
    const std::vector<Case> cases{
        {"input gain", [](auto& e) { e.inputs[0].gain.apply(SpinBoxChange::text("-3.5")); }, true},
        {"output delay", [](auto& e) { e.outputs[0].delay.apply(SpinBoxChange::text("1.25")); },
         true},
        {"gain of an EQ row",
         [](auto& e) {
             e.inputs[0].eq_filters.rows[0].params.peq.gain.apply(SpinBoxChange::text("4.5"));
         },
         true},
        {"high-pass frequency",
         [](auto& e) {
             e.outputs[0].high_pass.butterworth.frequency.apply(SpinBoxChange::text("2500"));
         },
         true},
        {"the delay it holds, written otherwise",
         [](auto& e) { e.outputs[0].delay.apply(SpinBoxChange::text("1.2")); }, false},
        {"a field of a type the row does not have",
         [](auto& e) {
             e.inputs[0].eq_filters.rows[0].params.notch.frequency.apply(
                 SpinBoxChange::text("123"));
         },
         false},
    };
    for (const auto& c : cases) {
        auto slot = profile_editor_from(slot1, rich());
        auto& e = std::get<slot::Loaded>(slot).editor;
        // The editor must start without anything to save, or the rows expecting a change would
        // prove nothing.
        ASSERT_FALSE(profile_has_changes_to_save(e)) << c.name;
        c.type(e);
        EXPECT_EQ(profile_has_changes_to_save(e), c.to_save) << c.name;
        // Checked even for the rows with something to save: text alone does not move the committed
        // value, so the two questions may give different answers.
        EXPECT_FALSE(profile_has_unapplied_changes(e)) << c.name;
    }
}

TEST(ProfileSlotOps, UndoRestoresTheStoredValues) {
    auto slot = profile_editor_from(slot1, rich());
    auto& e = std::get<slot::Loaded>(slot).editor;
    // Text first and then the value, as when a user types a gain and then enters it.
    e.outputs[0].gain.apply(SpinBoxChange::text("-3.5"));
    e.outputs[0].gain.apply(SpinBoxChange::value(-35));
    e.name_text = "Other";
    e.outputs[2].source = dsp_protocol::OutputSource::Right;
    e.outputs[0].high_pass.shape = fe::CrossoverEditorShape::None;
    e.inputs[0].eq_filters.rows.clear();
    e.inputs[1].fir.committed = std::make_shared<const std::vector<double>>();
    ASSERT_TRUE(profile_has_unapplied_changes(e));
    revert_profile(e);
    EXPECT_FALSE(profile_has_unapplied_changes(e));
    // The text is checked besides the change flag because the flag follows committed values and
    // would miss a text left at "-3.5".
    EXPECT_EQ(e.outputs[0].gain.text().to_string(), "-1.5");
    EXPECT_EQ(e.name_text, "Living Room");
}

TEST(ProfileSlotOps, EachEditKindShowsAsAChange) {
    using Edit = void (*)(ed::ProfileEditor&);
    // One edit for each kind of field. A field left out of the comparison fails the first check
    // below, and one left out of the undo fails the last.
    const std::pair<const char*, Edit> edits[] = {
        {"sample rate", [](ed::ProfileEditor& e) { e.sample_rate = dsp::SampleRate::Sr96; }},
        {"input mute", [](ed::ProfileEditor& e) { e.inputs[1].muted = !e.inputs[1].muted; }},
        {"output link", [](ed::ProfileEditor& e) { e.outputs[0].link.reset(); }},
        {"analogue mode",
         [](ed::ProfileEditor& e) {
             auto& mode = e.outputs[3].analogue_mode;
             // Flipping relative to the current mode makes a difference whichever mode the sample
             // holds. The mute and crossover switches are flipped for the same reason.
             mode = mode == ed::AnalogueMode::Rca ? ed::AnalogueMode::Xlr : ed::AnalogueMode::Rca;
         }},
        {"delay", [](ed::ProfileEditor& e) { e.outputs[3].delay.apply(SpinBoxChange::value(7)); }},
        {"channel name", [](ed::ProfileEditor& e) { e.outputs[5].name_text = "Sub"; }},
        {"crossover switch",
         [](ed::ProfileEditor& e) {
             e.outputs[0].low_pass.enabled = !e.outputs[0].low_pass.enabled;
         }},
        {"FIR tap", [](ed::ProfileEditor& e) {
             // The sample's taps are 0.25, 0.5 and 1.0, so the length stays and just the last
             // value differs. A comparison of lengths alone would miss it.
             e.inputs[0].fir.committed =
                 std::make_shared<const std::vector<double>>(std::vector<double>{0.25, 0.5, 0.9});
         }}};
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        auto e = ed::profile_editor_from_profile(slot1, rich());
        edit(e);
        EXPECT_TRUE(profile_has_unapplied_changes(e));
        revert_profile(e);
        EXPECT_FALSE(profile_has_unapplied_changes(e));
    }
}

TEST(ProfileSlotOps, ImportAsEditsShowsAChangeAndKeepsTheStoredHalf) {
    auto e = ed::new_profile_editor(slot1, Model::Kestavo8);
    load_profile_as_edits(e, rich());
    EXPECT_TRUE(profile_has_unapplied_changes(e));
    EXPECT_EQ(e.name_text, "Living Room");
    // The import fills the live half while the stored half remains that of the new, unnamed
    // profile. The difference between the two is what makes the import show as an edit.
    EXPECT_TRUE(e.stored_name.text().empty());
    EXPECT_EQ(e.outputs[0].link, std::optional<std::uint64_t>(1));
    EXPECT_EQ(*e.inputs[0].fir.committed, (std::vector<double>{0.25, 0.5, 1.0}));
}

TEST(ProfileSlotOps, ResetOnADemoUnitAndOnAPhysicalUnit) {
    ProfileSlots slots{profile_editor_from(slot1, rich()), slot::Empty{}, slot::Empty{},
                       slot::Empty{}};
    reset_profile(slots, slot2, Model::Kestavo8, false);
    // With the last argument false, an empty slot stays empty, as there is no editor whose values
    // could be reset.
    EXPECT_TRUE(std::holds_alternative<slot::Empty>(slots[1])) << "only a loaded slot resets";
    reset_profile(slots, slot1, Model::Kestavo8, false);
    auto& e = slot_editor(slots, slot1);
    // This reset works as an edit: the stored values of the rich profile remain, so the slot shows
    // a change that can still be undone.
    EXPECT_TRUE(profile_has_unapplied_changes(e));
    // The rate and the analogue mode differ from those of new_profile_editor, which gives Sr192
    // and Xlr, so this reset does not simply end in a new editor's values.
    EXPECT_EQ(e.sample_rate, dsp::SampleRate::Sr96);
    EXPECT_EQ(e.outputs[0].analogue_mode, ed::AnalogueMode::Rca);
    EXPECT_TRUE(e.inputs[0].eq_filters.rows.empty());

    reset_profile(slots, slot2, Model::Kestavo4, true);
    // With the last argument true, even an empty slot receives an editor, and its defaults count
    // as stored, so no change shows. The model given here decides the four outputs.
    EXPECT_FALSE(profile_has_unapplied_changes(slot_editor(slots, slot2)));
    EXPECT_EQ(slot_editor(slots, slot2).outputs.size(), 4U);
}

TEST(ProfileSlotOps, CopyKeepsTheDestinationsStoredValues) {
    auto source = ed::profile_editor_from_profile(slot1, rich());
    auto dest = ed::new_profile_editor(slot2, Model::Kestavo8);
    copy_profile(dest, source);
    // The destination still compares with its own stored defaults, not with those of the source,
    // so the copied settings appear as edits to be saved.
    EXPECT_TRUE(profile_has_unapplied_changes(dest));
    EXPECT_EQ(dest.name_text, "Living Room");
    EXPECT_EQ(dest.outputs[0].gain, source.outputs[0].gain);
    EXPECT_EQ(dest.outputs[0].high_pass.shape, source.outputs[0].high_pass.shape);
    EXPECT_FALSE(dest.outputs[0].high_pass.stored);
    // The slot is part of the destination's identity. If it were copied too, this editor would
    // claim to belong to the first slot.
    EXPECT_EQ(dest.slot, slot2);
    // A Kestavo-4 takes the first four outputs; links past them are dropped.
    auto small = ed::new_profile_editor(slot2, Model::Kestavo4);
    // Index 6 exists on the eight-output source but not among the destination's outputs 0 to 3,
    // where it would point past the end.
    source.outputs[2].link = 6;
    copy_profile(small, source);
    EXPECT_EQ(small.outputs.size(), 4U);
    EXPECT_FALSE(small.outputs[2].link);
}

TEST(ProfileSlotOps, UnappliedFilterEdits) {
    auto e = ed::new_profile_editor(slot1, Model::Kestavo8);
    EXPECT_FALSE(has_unapplied_filter_edits(e));
    auto& fir = e.outputs[1].fir;
    fir.committed = std::make_shared<const std::vector<double>>(std::vector<double>{std::nan("")});
    fir.working = std::vector<double>{std::nan("")};
    // Working and committed taps hold the same thing here, but a NaN compares unequal to itself,
    // so the editor reports an edit.
    EXPECT_TRUE(has_unapplied_filter_edits(e)) << "a NaN never equals";
    fir.working = std::vector<double>{0.5, 0.25};
    apply_unapplied_filter_edits(e.outputs);
    // Applying moves the working taps into the committed ones and rewrites the text to match, so
    // afterwards the three agree.
    EXPECT_EQ(*fir.committed, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(fir.text, "0.5\n0.25");
    EXPECT_FALSE(has_unapplied_filter_edits(e));

    fe::EqFilterRow row;
    row.filter_type = fe::EqFilterType::AllPass;
    // Typing a coefficient counts as an edit but is not used yet; its value is checked after the
    // apply, which turns the text into 0.25.
    filter_import::edit_coefficient(row.params.all_pass.first_order_a1, "0.25");
    e.inputs[0].eq_filters.rows.push_back(row);
    EXPECT_TRUE(has_unapplied_filter_edits(e));
    apply_unapplied_filter_edits(e.inputs);
    EXPECT_EQ(e.inputs[0].eq_filters.rows[0].params.all_pass.first_order_a1.value, 0.25);
    EXPECT_FALSE(has_unapplied_filter_edits(e));
}

TEST(ProfileSlotOps, LimitCheckCountsCrossoversAndShelves) {
    auto e = ed::new_profile_editor(slot1, Model::Kestavo8);
    auto& out = e.outputs[0];
    out.high_pass.shape = fe::CrossoverEditorShape::Bessel;
    out.high_pass.bessel.order = 3;                        // fourth order: two sections
    out.eq_filters.rows = std::vector<fe::EqFilterRow>(3); // three peaks
    fe::EqFilterRow shelf;
    shelf.filter_type = fe::EqFilterType::LowShelf;
    shelf.params.low_shelf.slope = 5; // three sections
    e.outputs[1].eq_filters.rows = {shelf};
    const auto usage = ed::profile_usage(e);
    // Two sections from the crossover and one from each of the three peaks. A shelf counts by its
    // slope, so the single row on output 1 gives three.
    EXPECT_EQ(usage.outputs[0].biquads, 5U);
    EXPECT_EQ(usage.outputs[1].biquads, 3U);
    // 65 sections on one output break the per-channel limit of 64.
    e.outputs[2].eq_filters.rows = std::vector<fe::EqFilterRow>(65);
    const auto errors = check_profile_limits(e, Model::Kestavo8, dsp_protocol::FwVersion{1, 9});
    // The outputs use 5, 3 and 65 sections, 73 in all, far below the Kestavo8's shared limit of
    // 288. That leaves the per-channel limit as the one error.
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(ed::channel_usage_text(errors[0]),
              "\u2022 Output Channel 3 biquads limit exceeded (used: 65; max: 64)");
}

TEST(ProfileSlotOps, AFullLengthStoredNameComparesWhole) {
    auto p = dsp_protocol::default_channels(Model::Kestavo8);
    // Fourteen letters fill the name field, so no zero byte marks its end. A comparison that gave
    // up the last byte for a terminator would see a change right after the load.
    p.meta.name = *dsp_protocol::ProfileName::from_text("ABCDEFGHIJKLMN");
    auto e = ed::profile_editor_from_profile(slot1, p);
    EXPECT_EQ(e.name_text, "ABCDEFGHIJKLMN");
    EXPECT_FALSE(profile_has_unapplied_changes(e));
    e.name_text = "ABCDEFGHIJKLM";
    // Dropping the fourteenth letter must count as an edit, so the last byte has to take part in
    // the comparison.
    EXPECT_TRUE(profile_has_unapplied_changes(e));
    // The same holds for a channel name of twelve bytes: with no zero inside, the conversion has
    // to stop at the field's end.
    EXPECT_EQ(channel_name_to_string(dsp_protocol::ChannelName(
                  {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'})),
              "abcdefghijkl");
}

} // namespace
} // namespace merovane::screen::normal_mode
