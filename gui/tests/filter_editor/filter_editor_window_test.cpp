// The filter-editor window's element tree: the breadcrumb, the save cell,
// the editor chosen by the selection, the recovery notice, the unit's
// dialogs laid over it, and the messages its controls send.
#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/default_profile.h"
#include "gui/filter_editor/window/filter_editor_window.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/update.h"
#include "ui/style.h"
#include "view_tree.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using devices::EditorType;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using testing::ViewNode;
using testing::ViewTree;
namespace nm = screen::normal_mode;
namespace ed = screen::editor;

// Shared by the physical unit and its entry in recovery_units, which is how the window connects
// the two.
const dsp_protocol::SerialNumber serial{0x42};

// Holds the state the view is built from, for a single unit. A tree shows that state as it was
// when tree() ran, so a test has to build another one after each change.
struct Window {
    devices::Devices devices;
    devices::DeviceIdentity identity;
    chart::ChartModel chart;

    explicit Window(Model model = Model::Kestavo8, bool demo = false,
                    dsp_protocol::FwVersion firmware = {1, 9}) {
        nm::ProfileSet profiles;
        // Fills each slot with default channels, so whichever slot is shown starts out loaded.
        for (const auto id : ProfileId::iter())
            profiles.at(id) = nm::profile_editor_from(id, dsp_protocol::default_channels(model));
        profiles.model = model;
        profiles.firmware = firmware;
        profiles.demo = demo;
        std::optional<dsp_protocol::SerialNumber> sn;
        // A demo unit has no serial number. Its identity is built from the model instead.
        if (!demo)
            sn = serial;
        auto caps = dsp_device::capability::capabilities_for(model, firmware);
        identity = demo ? devices::DeviceIdentity::demo(model)
                        : devices::DeviceIdentity::physical(serial, model);
        // The profiles are moved into the unit here, so their model, firmware and demo flag have
        // to be set before this point.
        devices.units.emplace(identity, nm::new_device_state(nm::UnitInfo{sn, caps, {}, 0},
                                                             std::move(profiles), {}, 0,
                                                             std::nullopt, {2, 9}, std::nullopt));
    }
    nm::DeviceState& unit() { return *nm::device_map_get(devices.units, identity); }
    // std::get throws if the shown slot is not loaded, so this cannot be used once a test has
    // emptied the slot.
    ed::ProfileEditor& profile() {
        return std::get<nm::slot::Loaded>(unit().profiles.at(unit().profiles.shown_slot)).editor;
    }
    // Channels count from zero and are not checked, which lets a test select one that does not
    // exist.
    void select(EditorType type, bool output, std::uint64_t channel) {
        devices.editor_type = type;
        devices.editor_output = output;
        devices.editor_channel = channel;
    }
    ViewTree tree() { return ViewTree(filter_editor_window_view(devices, identity, chart)); }
};

// The limit grows with the firmware and depends on the model, the rate and the side. Going from 96
// to 192 kHz halves it for outputs, 36864 to 18432, but inputs go from 16384 to 9216, so it cannot
// be derived by halving.
TEST(FilterEditorWindow, FirTapLimitsFollowModelFirmwareAndRate) {
    using dsp::SampleRate;
    struct Case {
        Model model;
        dsp_protocol::FwVersion firmware;
        SampleRate rate;
        bool output;
        std::size_t taps;
    };
    const Case cases[] = {
        {Model::Kestavo8, {1, 5}, SampleRate::Sr96, true, 4096},
        {Model::Kestavo8, {1, 6}, SampleRate::Sr96, true, 30336},
        {Model::Kestavo8, {1, 7}, SampleRate::Sr96, true, 36864},
        {Model::Kestavo8, {1, 7}, SampleRate::Sr192, true, 18432},
        {Model::Kestavo8, {1, 7}, SampleRate::Sr192, false, 9216},
        {Model::Kestavo8, {1, 7}, SampleRate::Sr96, false, 16384},
        {Model::Kestavo4, {1, 7}, SampleRate::Sr192, false, 9728},
        {Model::Kestavo4, {1, 7}, SampleRate::Sr192, true, 18432},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        EXPECT_EQ(fir_tap_limit(c.model, c.firmware, c.rate, c.output), c.taps);
    }
}

// A demo unit can be exported at any time within its limits, changed or not. A physical unit can
// be saved only once its profile differs from what was loaded.
TEST(FilterEditorWindow, TheSaveCellExportsDemoUnitsAndSavesOnlyChangesOfPhysicalOnes) {
    Window demo(Model::Kestavo8, true);
    EXPECT_EQ(save_cell(demo.unit()).label, "Export Profile");
    EXPECT_TRUE(save_cell(demo.unit()).enabled);

    Window physical;
    EXPECT_EQ(save_cell(physical.unit()).label, "Save Changes");
    EXPECT_FALSE(save_cell(physical.unit()).enabled);
    // Muting one output stands for any unsaved change.
    physical.profile().outputs[1].muted = true;
    EXPECT_TRUE(save_cell(physical.unit()).enabled);

    const auto tree = physical.tree();
    const auto buttons = tree.with_text("Save Changes");
    ASSERT_EQ(buttons.size(), 1U);
    // A button can be pressed when on_press is set. The test of a profile over its limit expects
    // it to be empty.
    ASSERT_TRUE(static_cast<bool>(buttons[0]->node->on_press));
    // The window's one primary action, in the primary style.
    ASSERT_TRUE(static_cast<bool>(buttons[0]->node->button_style));
    const ui::Theme theme;
    // Style functions cannot be compared with each other, so their results for the same theme and
    // status are.
    EXPECT_EQ(buttons[0]->node->button_style(theme, ui::WidgetStatus::Idle),
              ui::primary_button(theme, ui::WidgetStatus::Idle));
    const auto sent = buttons[0]->sent<devices::DeviceMessage>(buttons[0]->node->on_press());
    // The press arrives wrapped twice: the device message holds a normal-mode message, which in
    // turn holds SaveChanges.
    const auto* normal = std::get_if<nm::NormalModeMessage>(&sent.value);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(std::holds_alternative<nm::message::SaveChanges>(*normal));
}

TEST(FilterEditorWindow, AProfileOverALimitDisablesSavingAndTellsWhy) {
    Window w(Model::Kestavo8, true);
    // 40000 taps lie above 36864, the highest limit in the table of the first test.
    auto taps = std::make_shared<const std::vector<double>>(40000, 0.0);
    w.profile().outputs[0].fir.committed = taps;
    nm::refresh_profile_checks(w.unit()); // as the update does after a change
    // This is a demo unit, which would normally allow the export, so a disabled cell must come
    // from the violation.
    const SaveCell cell = save_cell(w.unit());
    EXPECT_FALSE(cell.enabled);
    EXPECT_FALSE(cell.violations.empty());
    const auto tree = w.tree();
    const auto buttons = tree.with_text("Export Profile");
    ASSERT_EQ(buttons.size(), 1U);
    // The reason given in the cell is what the disabled button shows as its tip.
    EXPECT_EQ(buttons[0]->tip, cell.violations);
    EXPECT_FALSE(static_cast<bool>(buttons[0]->node->on_press));
}

TEST(FilterEditorWindow, TheBreadcrumbListsOutputsByNumberAndName) {
    // The label counts from one, so index 3 reads "Output 4", and an empty name adds no brackets.
    EXPECT_EQ(output_option_label(3, ""), "Output 4");
    EXPECT_EQ(output_option_label(3, "Tweeter"), "Output 4 (Tweeter)");

    Window w;
    w.select(EditorType::EqFilters, true, 3);
    const auto tree = w.tree(); // the records live as long as their tree
    auto lists = tree.pick_lists();
    ASSERT_GE(lists.size(), 3U); // the new-filter card's type list follows
    // The lists come in the order they are shown: the editor type, input or output, then the
    // channel at index 2.
    EXPECT_EQ(lists[2]->options.size(), 8U);
    EXPECT_EQ(lists[2]->selected_text, "Output 4");
    // At least the list's own width, and wider where a channel's label needs it.
    EXPECT_EQ(lists[2]->width, ui::Length::shrink());
    EXPECT_EQ(lists[2]->min_width, 100);
    w.profile().outputs[3].name_text = "Tweeter";
    const auto named = w.tree();
    // The list pointers now lead into the second tree. The first one does not reflect the new
    // name.
    lists = named.pick_lists();
    EXPECT_EQ(lists[2]->selected_text, "Output 4 (Tweeter)");
    EXPECT_EQ(lists[2]->width, ui::Length::shrink());
    // The longer label raises the least width from 100 to 150.
    EXPECT_EQ(lists[2]->min_width, 150);
}

// Crossovers exist on outputs only, so a fixed text replaces the list that would choose between
// inputs and outputs.
TEST(FilterEditorWindow, TheCrossoverEditorNamesOutputsWithoutAChoice) {
    Window w;
    w.select(EditorType::Crossover, true, 0);
    const auto tree = w.tree();
    EXPECT_TRUE(tree.shows("Output Channels"));
    EXPECT_EQ(tree.pick_lists().size(), 2U + 2U); // type, channel, one shape list per side
    EXPECT_TRUE(tree.shows("High Pass Filter"));
    EXPECT_TRUE(tree.shows("Low Pass Filter"));
}

// Inputs are linked through a flag on both channels of a pair, while outputs name their partner.
// Linking output 0 to 5 in one edit must show on both, since channel 5 reads "Linked with Output
// 1".
TEST(FilterEditorWindow, LinkedChannelsNameTheirPartner) {
    Window w;
    auto& p = w.profile();
    p.inputs[0].linked = true;
    p.inputs[1].linked = true;
    (void)ed::apply_profile_edit(p, ed::profile_edit::Output{0, ed::field_edit::LinkTo{5}});
    struct Case {
        bool output;
        std::uint64_t channel;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {false, 0, "Linked with Input 2"}, {false, 1, "Linked with Input 1"},
        {true, 0, "Linked with Output 6"}, {true, 5, "Linked with Output 1"},
        {true, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(linked_channel_text({EditorType::EqFilters, c.output, c.channel}, &p), c.text);
    }
    p.outputs[0].name_text = "Sub";
    // The partner's name is added in the same form as in the breadcrumb.
    EXPECT_EQ(linked_channel_text({EditorType::EqFilters, true, 5}, &p),
              "Linked with Output 1 (Sub)");
    // Only the partner's flag is cleared, yet input 1 no longer counts as linked, so its own flag
    // alone is not enough.
    p.inputs[0].linked = false;
    EXPECT_EQ(linked_channel_text({EditorType::Fir, false, 1}, &p), std::nullopt);
}

// This model has four outputs: index 3 is the last one with an editor, and index 6 must give an
// empty choice instead of a read past the list.
TEST(FilterEditorWindow, ASelectionPastTheShownListsShowsNoEditor) {
    Window w(Model::Kestavo4);
    w.select(EditorType::EqFilters, true, 3);
    EXPECT_TRUE(w.tree().shows("No filters"));
    w.select(EditorType::EqFilters, true, 6);
    const auto tree = w.tree();
    EXPECT_FALSE(tree.shows("No filters"));
    const auto lists = tree.pick_lists();
    ASSERT_EQ(lists.size(), 3U);
    EXPECT_EQ(lists[2]->options.size(), 4U);
    // The channel list is still offered with its four outputs, but none is marked as chosen.
    EXPECT_FALSE(lists[2]->selected_text.has_value());
    // Without a loaded profile the inputs are still offered.
    w.unit().profiles.at(w.unit().profiles.shown_slot) = nm::slot::Empty{};
    // The slot was emptied just above, so there is no profile to edit, but the breadcrumb can
    // still name the input.
    w.select(EditorType::EqFilters, false, 1);
    const auto empty = w.tree();
    EXPECT_FALSE(empty.shows("No filters"));
    EXPECT_EQ(empty.pick_lists()[2]->selected_text, "Input 2");
}

// The unit also remains in devices.units with its profiles loaded, so the recovery entry has to
// take precedence over them.
TEST(FilterEditorWindow, AUnitInRecoveryModeShowsOnlyTheNotice) {
    Window w;
    w.devices.recovery_units.emplace(serial, screen::recovery_mode::RecoveryModeState{});
    const auto tree = w.tree();
    // Compares the full list of texts, so any breadcrumb or button left in the window would fail
    // the test.
    EXPECT_EQ(tree.texts(), std::vector<std::string>{recovery_notice_text});
    EXPECT_TRUE(tree.pick_lists().empty());
}

// Follows two choices from the control to the message the application receives: a crossover shape,
// wrapped as an edit of the profile, and the editor type, sent as a selection.
TEST(FilterEditorWindow, ChoicesSendSelectionAndEditMessages) {
    Window w;
    w.select(EditorType::Crossover, true, 2);
    const auto tree = w.tree();
    const ViewNode* low_pass = nullptr;
    int shape_lists = 0;
    // The shape lists are the ones with six options, and the high-pass card comes first, so the
    // second match is the low-pass one. The counter rises only after the size has matched.
    for (const auto& n : tree.nodes())
        if (const auto* p = n.pick_list(); p && p->options.size() == 6 && ++shape_lists == 2)
            low_pass = &n;
    ASSERT_NE(low_pass, nullptr);
    const auto sent = low_pass->sent<devices::DeviceMessage>(low_pass->pick_list()->on_select(5));
    const auto& normal = std::get<nm::NormalModeMessage>(sent.value);
    // std::get throws on an unexpected alternative, so a wrongly wrapped message fails the test
    // here.
    const auto& edit =
        std::get<nm::profile_view::Edit>(std::get<nm::message::Editor>(normal).message);
    // The edit names its slot, so it applies to the profile that was shown when the choice was
    // made.
    EXPECT_EQ(edit.slot, w.unit().profiles.shown_slot);
    // Output 2 comes from the window's selection and the side from the card. Position 5 in the
    // list is Linkwitz-Riley.
    EXPECT_EQ(edit.edit, ed::ProfileEdit(ed::profile_edit::Output{
                             2, ed::field_edit::Crossover{
                                    {CrossoverSide::LowPass,
                                     crossover::SetShape{CrossoverEditorShape::LinkwitzRiley}}}}));

    const ViewNode* type_list = nullptr;
    // The first pick list in the tree is the breadcrumb's editor type.
    for (const auto& n : tree.nodes())
        if (n.pick_list() && !type_list)
            type_list = &n;
    ASSERT_NE(type_list, nullptr);
    const auto chosen =
        type_list->sent<devices::DeviceMessage>(type_list->pick_list()->on_select(1));
    const auto& selection = std::get<devices::device_message::FilterEditorSelection>(chosen.value);
    EXPECT_EQ(selection.kind, devices::device_message::FilterEditorSelection::Kind::SetEditorType);
    // The selection carries the chosen type as a plain number, so it is cast for the comparison.
    // Position 1 is the FIR editor.
    EXPECT_EQ(selection.value, static_cast<std::uint8_t>(EditorType::Fir));
}

// The unit's modal may be open for other parts of the interface too. The window lays a Stack over
// itself for unapplied changes but not for the device settings.
TEST(FilterEditorWindow, OnlyTheSavingDialogsCoverTheWindow) {
    Window w;
    // Builds a new tree on each call, so it sees the modal set just before, and keeps only the
    // count.
    const auto stacks = [&] { return w.tree().of_kind(ui::detail::Kind::Stack).size(); };
    // The window may contain Stacks of its own, so the dialogs are measured against this count and
    // not against zero.
    const std::size_t plain = stacks();
    w.unit().modal = nm::dialog::UnappliedChanges{};
    EXPECT_EQ(stacks(), plain + 1);
    EXPECT_TRUE(shows_unit_dialog(*w.unit().modal));
    w.unit().modal = nm::dialog::DeviceSettings{};
    EXPECT_EQ(stacks(), plain);
    EXPECT_FALSE(shows_unit_dialog(*w.unit().modal));
}

} // namespace
} // namespace merovane::filter_editor
