// The normal-mode screen as element trees: the profile tabs and their marks,
// the slot notices, the output rows and their meters, the dialog layer, and
// the menu bar's entries and enabled rules.
#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/default_profile.h"
#include "element_tree.h"
#include "filter_editor/view_tree.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/editor/saved_baseline.h"
#include "gui/screen/normal_mode/normal_mode_view.h"
#include "gui/screen/normal_mode/update.h"
#include "gui_widget/text_input.h"
#include "test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::screen::normal_mode {
namespace {

using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using filter_editor::testing::ViewTree;
using merovane::testing::Node;
namespace ed = editor;

using testing::slot1;
using testing::slot2;

// Builds the state the tests start from: an editor with fresh values loaded in each slot, plus
// capabilities worked out from model and firmware. The firmware argument therefore decides which
// menus exist, as when a test passes {1, 4}. Tests that need another slot kind overwrite the slot
// afterwards.
DeviceState unit_of(Model model, bool demo, dsp_protocol::FwVersion firmware = {1, 9}) {
    auto caps = dsp_device::capability::capabilities_for(model, firmware);
    ProfileSet profiles;
    profiles.model = model;
    profiles.firmware = firmware;
    profiles.demo = demo;
    for (auto id : ProfileId::iter())
        profiles.at(id) = slot::Loaded{ed::new_profile_editor(id, model)};
    // The serial stays empty for a demo unit, so the demo flag in the profile set and the missing
    // serial agree.
    std::optional<dsp_protocol::SerialNumber> serial;
    if (!demo)
        serial = dsp_protocol::SerialNumber{0x1234};
    return new_device_state(UnitInfo{.serial = serial, .capabilities = caps}, std::move(profiles),
                            dsp_protocol::GlobalSettings{}, 0, std::nullopt, {1, 8}, std::nullopt);
}

// Returns a reference into the state, so writing through it edits the profile in place. The slot
// must hold slot::Loaded, otherwise std::get throws, and the reference dies once the slot is
// assigned another kind.
ed::ProfileEditor& unit_editor(DeviceState& s, ProfileId id) {
    return std::get<slot::Loaded>(s.profiles.at(id)).editor;
}

// The result is dereferenced unchecked, so pass only text that from_text accepts. The empty string
// is used here as a valid name.
dsp_protocol::ProfileName name_of(const std::string& text) {
    return *dsp_protocol::ProfileName::from_text(text);
}

// The name in brackets comes from a different place for each slot kind: the editor's name text
// when loaded, the optional name while reading or when unreadable. An empty name and no name at
// all both give the bare "Profile 2".
TEST(ProfileTabs, LabelFollowsTheSlotAndItsName) {
    ed::ProfileEditor named = ed::new_profile_editor(slot2, Model::Kestavo8);
    named.name_text = "Bass";
    const std::pair<ProfileSlot, std::string> cases[] = {
        {slot::Loaded{ed::new_profile_editor(slot2, Model::Kestavo8)}, "Profile 2"},
        {slot::Loaded{named}, "Profile 2 (Bass)"},
        {slot::Reading{name_of("")}, "Profile 2"},
        {slot::Reading{name_of("Sub")}, "Profile 2 (Sub)"},
        {slot::Reading{std::nullopt}, "Profile 2"},
        {slot::Unreadable{"broken", name_of("Old")}, "Profile 2 (Old)"},
        {slot::Empty{}, "Profile 2"},
        {slot::Damaged{}, "Profile 2"},
    };
    for (const auto& [slot, label] : cases)
        EXPECT_EQ(profile_tab_label(slot2, slot), label);
}

// Only the slot at index 3 is edited, and its id value is 4, so exactly one tab should show its
// mark while the others keep theirs transparent.
TEST(ProfileTabs, EveryChangedLoadedTabIsMarkedAndEveryTabSelects) {
    DeviceState s = unit_of(Model::Kestavo8, true);
    unit_editor(s, ProfileId::iter()[3]).name_text = "Edited";
    const auto v = normal_mode_view(s, 1.0F);
    for (auto id : ProfileId::iter()) {
        const auto* tab = testing::find_key(*v.node(), "profile-tab-" + std::to_string(id.value()));
        ASSERT_NE(tab, nullptr);
        // A tab holds three texts in order: the leading mark, the label, and the trailing mark.
        // The marks are present on unchanged tabs too, so the count is 3 for each of them.
        const auto t = testing::texts(*tab);
        ASSERT_EQ(t.size(), 3U);
        EXPECT_EQ(t[0], "* ");
        EXPECT_EQ(t[2], " *");
        // The mark keeps its place; only its colour shows it.
        const Node* mark = nullptr;
        // The trailing mark is matched by its leading space, which tells it apart from the "* " in
        // front of the label. The pointer refers to a node owned by v, so v has to outlive it.
        testing::walk(*tab, [&](const Node& n) {
            if (n.kind == testing::Kind::Text && n.text == " *")
                mark = &n;
        });
        ASSERT_TRUE(mark && mark->color);
        // Alpha above zero means visible. The comparison runs for each tab, so it fails both for a
        // missing mark on the edited tab and for a stray one elsewhere.
        EXPECT_EQ(mark->color->a > 0, id == ProfileId::iter()[3]) << int(id.value());
        EXPECT_EQ(testing::press<NormalModeMessage>(tab).has_value(), true);
        const auto sent = *testing::press<NormalModeMessage>(tab);
        // The press arrives wrapped in the screen's editor message, and the slot inside must be
        // the tab's own id, not the slot currently shown.
        const auto& e = std::get<message::Editor>(sent);
        EXPECT_EQ(std::get<profile_view::SelectSlot>(e.message).slot, id);
    }
    EXPECT_EQ(testing::texts(*testing::find_key(*v.node(), "profile-tab-4"))[1],
              "Profile 4 (Edited)");
}

TEST(SlotPanel, NoticesForSlotsThatAreNotLoaded) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    const std::pair<ProfileSlot, std::string> cases[] = {
        {slot::Reading{}, "Reading profile from the device\u2026"},
        {slot::Unreadable{"timeout", std::nullopt},
         "This profile could not be read from the device."},
        {slot::Empty{}, "This profile slot is empty."},
        {slot::Damaged{}, "This profile is damaged, but the device has a backup of it."},
    };
    // The panel draws the shown slot, so slot2 must be selected before its contents are swapped
    // below, or the notices would not appear.
    s.profiles.shown_slot = slot2;
    for (const auto& [slot, text] : cases) {
        s.profiles.at(slot2) = slot;
        const auto v = normal_mode_view(s, 1.0F);
        EXPECT_NE(testing::find_text(*v.node(), text), nullptr) << text;
        EXPECT_EQ(testing::find_key(*v.node(), "output-channels"), nullptr);
    }
    // The loop leaves slot2 holding its last case, Damaged, which is the state that offers the
    // repair button. Keep Damaged last in the list if cases are added.
    const auto v = normal_mode_view(s, 1.0F);
    const auto repair =
        testing::press<NormalModeMessage>(testing::find_key(*v.node(), "repair-profile"));
    ASSERT_TRUE(repair);
    EXPECT_EQ(
        std::get<profile_view::RepairProfile>(std::get<message::Editor>(*repair).message).slot,
        slot2);
}

TEST(SlotPanel, WhatWasCleanedAtLoadIsNamedUntilTheProfileIsSaved) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    auto profile = dsp_protocol::default_channels(Model::Kestavo8);
    // A NaN tap cannot be kept, so building the editor from this profile cleans it and records one
    // repair line, which the notice then shows.
    profile.outputs[2].fir.taps = {0.5f, std::numeric_limits<float>::quiet_NaN()};
    s.profiles.at(slot1) = slot::Loaded{ed::profile_editor_from_profile(slot1, profile)};
    s.profiles.shown_slot = slot1;
    // This is a reference into the loaded editor, not a copy. Its text is read before the save
    // below, which makes the notice go away.
    const auto& repairs = unit_editor(s, slot1).repairs;
    ASSERT_EQ(repairs.size(), 1U);
    {
        const auto v = normal_mode_view(s, 1.0F);
        const Node* notice = testing::find_key(*v.node(), "profile-repairs");
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(testing::find_text(*notice, "\u2022 " + repairs[0]), nullptr);
        // The panels are still there to edit and save.
        EXPECT_NE(testing::find_key(*v.node(), "output-channels"), nullptr);
    }
    // Marking the profile saved is enough to remove the notice; the slot is not reloaded.
    ed::mark_profile_saved(unit_editor(s, slot1));
    const auto v = normal_mode_view(s, 1.0F);
    EXPECT_EQ(testing::find_key(*v.node(), "profile-repairs"), nullptr);
}

// Counts rows by their header keys. Calling rfind with position 0 can only match at the start, so
// it works as a prefix test and ignores keys that merely contain the text.
std::size_t output_rows(const ui::Element<NormalModeMessage>& v) {
    std::size_t n = 0;
    testing::walk(*v.node(), [&](const Node& node) {
        n += node.key.rfind("output-channel-header-", 0) == 0 ? 1 : 0;
    });
    return n;
}

TEST(SlotPanel, OneRowPerOutputOfTheModel) {
    EXPECT_EQ(output_rows(normal_mode_view(unit_of(Model::Kestavo8, true), 1.0F)), 8U);
    EXPECT_EQ(output_rows(normal_mode_view(unit_of(Model::Kestavo4, true), 1.0F)), 4U);
}

// Placeholders count from 1 and channel indexes from 0, so typing in "Output 3" must yield an edit
// for index 2. The slot in the message must be the shown one, slot2.
TEST(SlotPanel, AnOutputRowsEditIsAddressedToTheShownSlotAndChannel) {
    DeviceState s = unit_of(Model::Kestavo4, true);
    s.profiles.shown_slot = slot2;
    const ViewTree t(normal_mode_view(s, 1.0F));
    // Without this flag the test would pass unnoticed if no input had the expected placeholder,
    // since the loop body would never run.
    bool checked = false;
    for (const auto& n : t.nodes())
        if (const auto* r = std::any_cast<gui_widget::TextInput>(&n.node->record);
            r && r->placeholder == "Output 3") {
            // The input's own message is passed through the node, which turns it into the message
            // the whole screen would send.
            const auto m = n.sent<NormalModeMessage>(r->on_input("Sub"));
            const auto& edit = std::get<profile_view::Edit>(std::get<message::Editor>(m).message);
            EXPECT_EQ(edit.slot, slot2);
            EXPECT_EQ(edit.edit,
                      ed::ProfileEdit(ed::profile_edit::Output{2, ed::field_edit::Name{"Sub"}}));
            checked = true;
        }
    EXPECT_TRUE(checked);
}

// The kind depends on two things: whether readings exist at all, and whether they belong to the
// shown slot. No readings give None, readings for another slot give Silent, and readings for the
// shown slot give Live.
TEST(SlotMeters, NoneSilentOrLiveByTheLevelsSlot) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    using K = ed::ChannelMeter::Kind;
    s.meters.reset();
    EXPECT_EQ(slot_meters(s).outputs[3].kind, K::None);
    EXPECT_EQ(slot_meters(s).inputs[1].kind, K::None);
    s.meters = Meters{};
    s.meters->readings[3] = {0.25F, 1};
    const std::array<float, 2> inputs{0.5F, 0.125F};
    // The two input levels are stored as adjacent floats in one word, so they are copied in
    // bytewise: 0.5 becomes input 0 and 0.125 input 1.
    std::memcpy(&s.meters->word, inputs.data(), sizeof(inputs));
    s.meters->profile = slot2;
    EXPECT_EQ(slot_meters(s).outputs[3].kind, K::Silent);
    EXPECT_EQ(slot_meters(s).inputs[0].kind, K::Silent);
    // Only the shown slot changes here; the readings stay the same, yet the meters turn from
    // Silent to Live.
    s.profiles.shown_slot = slot2;
    const SlotMeters live = slot_meters(s);
    // An output carries both parts of its reading, 0.25 and 1. Inputs have only a level, so their
    // second value is 0.
    EXPECT_EQ(live.outputs[3], (ed::ChannelMeter{K::Live, 0.25F, 1}));
    EXPECT_EQ(live.inputs[0], (ed::ChannelMeter{K::Live, 0.5F, 0}));
    EXPECT_EQ(live.inputs[1], (ed::ChannelMeter{K::Live, 0.125F, 0}));
}

TEST(DialogLayer, CoversTheTabsButNotTheMenuBar) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    using E = ui::Elements<NormalModeMessage>;
    const auto v = normal_mode_view(s, 1.0F, E::text("Copy Profile").key("the-dialog"));
    const Node* body = testing::find_key(*v.node(), "normal-mode-body");
    ASSERT_NE(body, nullptr);
    // With a dialog the body has two children, and the later one is the dialog layer. The menu bar
    // is found in the whole tree but not inside that layer, so it stays uncovered.
    ASSERT_EQ(body->children.size(), 2U);
    const Node* layer = body->children[1].get();
    EXPECT_NE(testing::find_key(*layer, "the-dialog"), nullptr);
    EXPECT_EQ(testing::find_key(*layer, "normal-mode-menu"), nullptr);
    EXPECT_NE(testing::find_key(*v.node(), "normal-mode-menu"), nullptr);
    // Without a dialog the layer is left out entirely, rather than being present but empty, so
    // nothing can lie over the tabs.
    const auto plain = normal_mode_view(s, 1.0F);
    const Node* without = testing::find_key(*plain.node(), "normal-mode-body");
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->children.size(), 1U);
}

// The menus as titles and their items' labels ("-" for a separator, a
// trailing "!" for a disabled item).
std::vector<std::pair<std::string, std::vector<std::string>>> menus(const DeviceState& s,
                                                                    float zoom = 1.0F) {
    // Labels are copied into plain strings, so whole menus can be compared with literals and the
    // result does not depend on the menu record's lifetime.
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& e : normal_mode_menus(s, zoom).entries) {
        std::vector<std::string> items;
        for (const auto& i : e.items)
            items.push_back(i.separator ? "-" : i.label + (i.enabled() ? "" : "!"));
        out.emplace_back(e.label, items);
    }
    return out;
}

// Finds the first item with exactly this label, without the "!" that menus() adds, or returns
// null. The pointer leads into r, so r must outlive it and must not be reassigned while it is in
// use.
const gui_widget::MenuItem* menu_item(const gui_widget::MenuRecord& r, const std::string& label) {
    for (const auto& e : r.entries)
        for (const auto& i : e.items)
            if (i.label == label)
                return &i;
    return nullptr;
}

// A demo unit has no "Save Changes" and no firmware entry, while a physical unit has both. Item
// order matters, because the lists are compared whole.
TEST(MenuBar, DemoAndPhysicalUnitsHaveTheirEntries) {
    using Menus = std::vector<std::pair<std::string, std::vector<std::string>>>;
    const std::vector<std::string> view{"Zoom In", "Zoom Out", "Reset Zoom"};
    const std::vector<std::string> debug{"Telemetry", "Signal Generator"};
    const std::vector<std::string> help{"Visit Homepage...", "Show Safety Message",
                                        "Check for Updates", "-", "About"};
    // A new demo profile is already the reset one.
    EXPECT_EQ(menus(unit_of(Model::Kestavo8, true)),
              (Menus{{"File",
                      {"Import Profile...", "Export Profile...", "Copy Profile...", "Undo Changes!",
                       "Reset Profile!", "-", "Preferences", "-", "Exit"}},
                     {"Device", {"Settings"}},
                     {"Debug", debug},
                     {"View", view},
                     {"Help", help}}));
    // The same values on a physical unit differ from its 96 kHz, "RCA" default.
    EXPECT_EQ(menus(unit_of(Model::Kestavo8, false)),
              (Menus{{"File",
                      {"Import Profile...", "Export Profile...", "Copy Profile...", "Save Changes!",
                       "Undo Changes!", "Reset Profile", "-", "Preferences", "-", "Exit"}},
                     {"Device", {"Settings", "Firmware\u2026"}},
                     {"Debug", debug},
                     {"View", view},
                     {"Help", help}}));
    // Firmware 1.4 has neither telemetry nor the generator: no Debug menu.
    const auto old_firmware = menus(unit_of(Model::Kestavo8, false, {1, 4}));
    // Index 1 is the Device menu, which loses "Settings" on this firmware. With Debug gone, View
    // moves up from index 3 to index 2.
    EXPECT_EQ(old_firmware[1],
              (std::pair<std::string, std::vector<std::string>>{"Device", {"Firmware\u2026"}}));
    EXPECT_EQ(old_firmware[2].first, "View");
    EXPECT_EQ(menus(unit_of(Model::Kestavo4, false))[1].second,
              (std::vector<std::string>{"Settings", "Firmware\u2026"}));
    EXPECT_EQ(menus(unit_of(Model::Kestavo4, false))[2],
              (std::pair<std::string, std::vector<std::string>>{"Debug", debug}));
}

TEST(MenuBar, ProfileItemsNeedALoadedSlotAndSaveNeedsAFittingChange) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    s.profiles.shown_slot = slot2;
    unit_editor(s, slot2).name_text = "Edited";
    auto r = normal_mode_menus(s, 1.0F);
    // This pointer is valid only until r is reassigned further down, so its message is read first.
    const auto* save = menu_item(r, "Save Changes");
    ASSERT_TRUE(save && save->enabled());
    // The item's message is stored type-erased, and the cast throws unless it holds exactly a
    // NormalModeMessage.
    const auto m = std::any_cast<NormalModeMessage>(save->message);
    const auto& c = std::get<message::Controls>(m).controls;
    EXPECT_EQ(c.kind, ControlsKind::SaveProfile);
    // The argument is the number of the shown slot, so slot2 gives 2.
    EXPECT_EQ(c.argument, 2);
    // Over a limit: undo still works, save does not.
    unit_editor(s, slot2).dac_filter_shape =
        dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple;
    refresh_profile_checks(s); // as the update does after a change
    r = normal_mode_menus(s, 1.0F);
    EXPECT_FALSE(menu_item(r, "Save Changes")->enabled());
    EXPECT_TRUE(menu_item(r, "Undo Changes")->enabled());
    // Each kind of slot other than Loaded disables the profile items, even though the slot held
    // unsaved edits before. Items that do not concern a profile stay enabled.
    for (ProfileSlot other : {ProfileSlot{slot::Reading{}}, ProfileSlot{slot::Empty{}},
                              ProfileSlot{slot::Damaged{}}, ProfileSlot{slot::Unreadable{}}}) {
        s.profiles.at(slot2) = other;
        r = normal_mode_menus(s, 1.0F);
        for (const char* label : {"Import Profile...", "Export Profile...", "Copy Profile...",
                                  "Save Changes", "Undo Changes", "Reset Profile"})
            EXPECT_FALSE(menu_item(r, label)->enabled()) << label;
        EXPECT_TRUE(menu_item(r, "Preferences")->enabled());
        EXPECT_TRUE(menu_item(r, "Exit")->enabled());
    }
}

// At 3.0 only zooming out is left and at 0.1 only zooming in, while 1.0 lies between the bounds
// and allows both. The shortcut text remains even when the item is disabled.
TEST(MenuBar, ZoomItemsStopAtTheZoomBounds) {
    const DeviceState s = unit_of(Model::Kestavo8, true);
    struct Case {
        float zoom;
        bool in, out;
    };
    for (const Case c :
         {Case{1.0F, true, true}, Case{3.0F, false, true}, Case{0.1F, true, false}}) {
        const auto r = normal_mode_menus(s, c.zoom);
        EXPECT_EQ(menu_item(r, "Zoom In")->enabled(), c.in) << c.zoom;
        EXPECT_EQ(menu_item(r, "Zoom Out")->enabled(), c.out) << c.zoom;
        EXPECT_EQ(menu_item(r, "Zoom In")->shortcut, "Ctrl + =");
    }
}

// Two separate things make the unit busy: a Standby dialog, or a set busy state. An ordinary
// dialog such as CopyProfile leaves the menu bar usable.
TEST(MenuBar, CoveredWhileTheUnitIsBusy) {
    DeviceState s = unit_of(Model::Kestavo8, false);
    EXPECT_FALSE(menu_bar_busy(s));
    s.modal = dialog::Standby{};
    EXPECT_TRUE(menu_bar_busy(s));
    EXPECT_NE(testing::find_key(*normal_mode_view(s, 1.0F).node(), "menu-busy-cover"), nullptr);
    s.modal = dialog::CopyProfile{};
    EXPECT_FALSE(menu_bar_busy(s));
    EXPECT_EQ(testing::find_key(*normal_mode_view(s, 1.0F).node(), "menu-busy-cover"), nullptr);
    // The dialog is cleared first, so that the last check depends on the busy state alone.
    s.modal.reset();
    s.busy = BusyState{};
    EXPECT_TRUE(menu_bar_busy(s));
}

} // namespace
} // namespace merovane::screen::normal_mode
