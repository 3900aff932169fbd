// Panel edits applied to an editor: refused names, linked channels and the
// asks an edit hands back.
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/profile_slot.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace merovane::screen::editor {
namespace {

using dsp_protocol::Model;
using dsp_protocol::OutputSource;
using dsp_protocol::ProfileId;

using testing::slot1;

// Wraps an output edit with its channel index and hands back the ask. Tests that look at the
// editor state alone discard the ask with a void cast.
EditAsk out(ProfileEditor& e, std::size_t c, OutputFieldEdit edit) {
    return apply_profile_edit(e, profile_edit::Output{c, std::move(edit)});
}

TEST(ProfileEdits, NamesThatDoNotFitAreIgnoredWhole) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    // One editor runs through the whole table, so each refused name has to leave the "Bass" of the
    // first row in place. The limit is fourteen bytes: the second name has fifteen, the third
    // holds bytes outside ASCII. The empty name at the end is accepted and clears the field.
    const std::pair<std::string, std::string> names[] = {
        {"Bass", "Bass"}, {"fifteen chars!!", "Bass"}, {"Caf\xC3\xA9", "Bass"}, {"", ""}};
    for (const auto& [typed, kept] : names) {
        (void)apply_profile_edit(e, profile_edit::Profile{settings_edit::Name{typed}});
        EXPECT_EQ(e.name_text, kept);
    }
    (void)out(e, 2, field_edit::Name{"thirteen char"});
    // The refused text has thirteen characters, one more than a channel name holds. The field
    // started empty, so a cut to twelve would show up here.
    EXPECT_EQ(e.outputs[2].name_text, "");
    (void)out(e, 2, field_edit::Name{"Woofer"});
    EXPECT_EQ(e.outputs[2].name_text, "Woofer");
    // A Kestavo8 has outputs 0 to 7. An edit for channel 9 has to be dropped before the vector is
    // indexed, and it asks for nothing.
    EXPECT_EQ(out(e, 9, field_edit::Name{"past"}), EditAsk(edit_ask::Nothing{}));
}

TEST(ProfileEdits, OutputLinksStaySymmetric) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    (void)out(e, 0, field_edit::SetLink{true});
    // Switching the link on names no partner; output 0 is paired with its neighbour 1, and both
    // sides record the other.
    EXPECT_EQ(e.outputs[0].link, std::optional<std::uint64_t>(1));
    EXPECT_EQ(e.outputs[1].link, std::optional<std::uint64_t>(0));
    (void)out(e, 2, field_edit::LinkTo{1}); // 1 leaves 0 for 2
    // Output 1 can hold one partner. Linking 2 to it has to clear 0 as well, or 0 would still
    // point at 1 while 1 points at 2.
    EXPECT_FALSE(e.outputs[0].link);
    EXPECT_EQ(e.outputs[2].link, std::optional<std::uint64_t>(1));
    EXPECT_EQ(e.outputs[1].link, std::optional<std::uint64_t>(2));
    (void)out(e, 3, field_edit::LinkTo{3}); // never to itself
    EXPECT_FALSE(e.outputs[3].link);
    (void)out(e, 2, field_edit::SetLink{false});
    // The unlink was sent to output 2 alone, yet its partner must be freed too, or output 1 would
    // keep a one-way link.
    EXPECT_FALSE(e.outputs[1].link);
    EXPECT_FALSE(e.outputs[2].link);
}

TEST(ProfileEdits, LinkedOutputsMirrorSettingsButNotNamesOrTypedTexts) {
    // On a four-output model the link joins the first and last outputs, which leaves output 1
    // unlinked as a control for the last check.
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo4);
    (void)out(e, 0, field_edit::LinkTo{3});
    (void)out(e, 0, field_edit::Gain{SpinBoxChange::text("-2")});
    EXPECT_EQ(e.outputs[3].gain.text().to_string(), "0.0") << "typing is not copied";
    (void)out(e, 0, field_edit::Gain{SpinBoxChange::value(-20)});
    // A value change, unlike typed text, reaches the partner. The whole spin boxes are compared,
    // so text and value must both agree.
    EXPECT_EQ(e.outputs[3].gain, e.outputs[0].gain);
    (void)out(e, 0, field_edit::Delay{SpinBoxChange::value(250)});
    // Delays are held in hundredths, so the value 250 reads "2.50" on the partner as well.
    EXPECT_EQ(e.outputs[3].delay.text().to_string(), "2.50");
    (void)out(e, 0, field_edit::ToggleMute{});
    EXPECT_TRUE(e.outputs[3].muted);
    (void)out(e, 0, field_edit::SetAnalogueMode{AnalogueMode::Rca});
    EXPECT_EQ(e.outputs[3].analogue_mode, AnalogueMode::Rca);
    (void)out(e, 0, field_edit::Name{"Left"});
    EXPECT_EQ(e.outputs[3].name_text, "");
    // Output 1 is outside the link and keeps its default gain, so the mirroring stops at the
    // partner.
    EXPECT_EQ(e.outputs[1].gain.value(), 0);
}

TEST(ProfileEdits, SourceButtonsFollowTheirTable) {
    struct Case {
        OutputSource from;
        bool right;
        OutputSource to;
    };
    // The source acts as a set of two sides and each button flips its own. From Left, the right
    // button adds a side and gives LeftPlusRight, while the left button removes the last one and
    // gives NoSource. All eight pairs of source and button are listed.
    const Case cases[] = {
        {OutputSource::Left, false, OutputSource::NoSource},
        {OutputSource::Left, true, OutputSource::LeftPlusRight},
        {OutputSource::Right, false, OutputSource::LeftPlusRight},
        {OutputSource::Right, true, OutputSource::NoSource},
        {OutputSource::LeftPlusRight, false, OutputSource::Right},
        {OutputSource::LeftPlusRight, true, OutputSource::Left},
        {OutputSource::NoSource, false, OutputSource::Left},
        {OutputSource::NoSource, true, OutputSource::Right},
    };
    for (const auto& c : cases) {
        ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
        // The starting source is written straight into a new editor, so no row depends on the
        // outcome of the one before.
        e.outputs[1].source = c.from;
        (void)out(e, 1, field_edit::ToggleSource{c.right});
        EXPECT_EQ(e.outputs[1].source, c.to);
    }
}

TEST(ProfileEdits, InputsAndTheAsksOfButtons) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    (void)apply_profile_edit(e, profile_edit::Input{1, field_edit::SetLink{true}});
    // There are two inputs, so a flag on each is enough for a link and no partner index is kept.
    // Setting it through input 1 has to set both.
    EXPECT_TRUE(e.inputs[0].linked && e.inputs[1].linked);
    (void)apply_profile_edit(e, profile_edit::Input{1, field_edit::ToggleInvert{}});
    EXPECT_TRUE(e.inputs[0].inverted);
    (void)apply_profile_edit(e,
                             profile_edit::Input{0, field_edit::Gain{SpinBoxChange::value(-35)}});
    // Gains are held in tenths: -35 reads "-3.5". The edit goes to input 0 and is read from input
    // 1, the other direction from the invert edit above.
    EXPECT_EQ(e.inputs[1].gain.text().to_string(), "-3.5");
    // Opening a filter editor is left to the caller: the ask carries the filter kind, whether the
    // channel is an output, and its index. Here false and 1 mean the second input; below, true and
    // 4 mean the fifth output.
    EXPECT_EQ(apply_profile_edit(
                  e, profile_edit::Input{1, field_edit::OpenEditor{FilterEditorKind::Fir}}),
              EditAsk(edit_ask::OpenFilterEditor{FilterEditorKind::Fir, false, 1}));
    EXPECT_EQ(out(e, 4, field_edit::OpenEditor{FilterEditorKind::Crossover}),
              EditAsk(edit_ask::OpenFilterEditor{FilterEditorKind::Crossover, true, 4}));
    EXPECT_EQ(apply_profile_edit(e, profile_edit::Profile{settings_edit::Save{}}),
              EditAsk(edit_ask::Save{}));
    // The edits above must count as changes first, otherwise the check after the undo would pass
    // without the undo doing anything.
    ASSERT_TRUE(normal_mode::profile_has_unapplied_changes(e));
    (void)apply_profile_edit(e, profile_edit::Profile{settings_edit::UndoChanges{}});
    EXPECT_FALSE(normal_mode::profile_has_unapplied_changes(e));
}

} // namespace
} // namespace merovane::screen::editor

#include "dsp_device/capability/capabilities.h"
#include "gui/screen/normal_mode/update.h"

namespace merovane::screen::normal_mode {
namespace {

using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using gui_widget::SpinBoxChange;

// Every profile slot is loaded with a default editor, so a message for any slot finds one to edit.
// The capabilities and the profile set are given the same model and firmware.
DeviceState physical_kestavo8() {
    auto caps = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 9});
    ProfileSet profiles;
    profiles.model = Model::Kestavo8;
    profiles.firmware = {1, 9};
    for (auto id : ProfileId::iter())
        profiles.at(id) = slot::Loaded{editor::new_profile_editor(id, Model::Kestavo8)};
    return new_device_state(
        UnitInfo{.serial = dsp_protocol::SerialNumber{0x1234}, .capabilities = caps},
        std::move(profiles), dsp_protocol::GlobalSettings{}, 0, std::nullopt, {1, 8}, std::nullopt);
}

// Supplies a throwaway dialog flag and a default time, so the tests see the state they passed in
// and the action returned.
UpdateResult send(DeviceState& s, NormalModeMessage m) {
    bool dialog = false;
    return normal_mode_update(s, std::move(m), dialog, Instant{});
}

TEST(ProfileEditMessages, ASaveOverTheLimitsIsRefusedBeforeAnythingIsSent) {
    DeviceState s = physical_kestavo8();
    const auto slot2 = ProfileId::iter()[1];
    (void)send(s, message::Editor{profile_view::SelectSlot{slot2}});
    EXPECT_EQ(s.profiles.shown_slot, slot2);
    (void)send(s, message::Editor{profile_view::Edit{
                      slot2, editor::profile_edit::Profile{editor::settings_edit::DacFilterShape{
                                 dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple}}}});
    // The unsupported shape could be set as an edit; the refusal comes at the save, and the action
    // is then a notice in place of a command for the unit.
    auto refused =
        send(s, message::Editor{profile_view::Edit{
                    slot2, editor::profile_edit::Profile{editor::settings_edit::Save{}}}});
    ASSERT_TRUE(refused.action);
    const auto* notice = std::get_if<action::Notify>(&*refused.action);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text,
              "Failed to persist profile: its DAC filter shape (\"" +
                  std::string(dsp_protocol::to_string(
                      dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple)) +
                  "\") isn't supported on this model");

    (void)send(s, message::Editor{profile_view::Edit{
                      slot2, editor::profile_edit::Profile{editor::settings_edit::DacFilterShape{
                                 dsp_protocol::DacFilterShape::MinimumPhase}}}});
    (void)send(s, message::Editor{profile_view::Edit{
                      slot2, editor::profile_edit::Output{
                                 1, editor::field_edit::Gain{SpinBoxChange::text("-4.5")}}}});
    // With the shape replaced, the same slot can be saved. This time the save comes through the
    // controls message, which names the slot by the number 2, and not through an editor edit.
    auto sent = send(s, message::Controls{{ControlsKind::SaveProfile, 2, {}}});
    ASSERT_TRUE(sent.action);
    const auto* command = std::get_if<app::UnitCommand>(&*sent.action);
    ASSERT_NE(command, nullptr);
    const auto* write = std::get_if<dsp_device::session::command::WriteProfile>(&command->command);
    ASSERT_NE(write, nullptr);
    // Only text was sent for this gain, so the spin box had no entered value of -45 before the
    // save. "-4.5" is parsed to tenths on the way out.
    EXPECT_EQ(write->profile.outputs[1].gain, -45) << "the typed text is committed and saved";
    EXPECT_EQ(write->profile.outputs.size(), 8U);
}

} // namespace
} // namespace merovane::screen::normal_mode
