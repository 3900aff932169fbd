// The main window's view: the empty state with its menu and welcome panel,
// the unit bar's selector and controls, and the layers over the content.
#include "app_support.h"
#include "element_tree.h"
#include "gui/app/demo_units.h"
#include "gui/app/unit_bar.h"
#include "gui/app/view.h"
#include "gui/devices/devices.h"
#include "gui_widget/menu.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/toast.h"

#include <functional>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using devices::DeviceIdentity;
using dsp_protocol::Model;
using namespace merovane::testing;
namespace nm = screen::normal_mode;

using apptest::ctx;

// Builds application states by hand, renders them with view() and searches the resulting element
// tree by key, comparing texts, records and the messages that presses produce. What view() draws
// depends on the window id it is given, so a test first stores the id in the state and then passes
// the same id. An overlay button keeps its popup inside its own record, so popups are searched
// from the button and not from the window's root. A rendered tree is a snapshot: after a change of
// state the test must render again, and nodes found earlier belong to the earlier tree.
AppState main_state() {
    AppState s;
    s.main_window = ui::WindowId{1};
    return s;
}

// Numbers appear only where a model occurs more than once among the physical units: two Kestavo-8
// become (1) and (2) in list order, while the single Kestavo-4 stays plain. The demo unit neither
// gets a number nor counts towards one, so {a, d} leaves a as plain "Kestavo-8 Connected".
TEST(UnitBarTexts, SelectorLabelsCountPhysicalUnitsPerModel) {
    const auto a = DeviceIdentity::physical(dsp_protocol::SerialNumber{0x1}, Model::Kestavo8);
    const auto b = DeviceIdentity::physical(dsp_protocol::SerialNumber{0x2}, Model::Kestavo8);
    const auto c = DeviceIdentity::physical(dsp_protocol::SerialNumber{0x3}, Model::Kestavo4);
    const auto d = DeviceIdentity::demo(Model::Kestavo8);
    EXPECT_EQ(selector_labels({a, b, c, d}),
              (std::vector<std::string>{"Kestavo-8 (1)", "Kestavo-8 (2)", "Kestavo-4",
                                        "Demo Kestavo-8"}));
    AppState s;
    EXPECT_EQ(selector_button_text(s, {a, d}), "Select Device...");
    s.selected_device = a;
    EXPECT_EQ(selector_button_text(s, {a, d}), "Kestavo-8 Connected");
    s.selected_device = d;
    EXPECT_EQ(selector_button_text(s, {a, d}), "Demo Kestavo-8");
    s.selected_device = b;
    EXPECT_EQ(selector_button_text(s, {a, d}), "Select Device...") << "not in the list";
}

// A volume step is half a decibel of attenuation, so 75 reads -37.5dB and 255 reads -127.5dB. Mute
// takes precedence over the level: step 10 would read -5.0dB but gives "Muted". Rate and depth
// codes are checked against their range before a name is chosen, which is why 9 and 200 give the
// same placeholder.
TEST(UnitBarTexts, VolumeAndFormat) {
    EXPECT_EQ(volume_text(0, false), "-0.0dB") << "full scale reads as the unit shows it";
    EXPECT_EQ(volume_text(1, false), "-0.5dB");
    EXPECT_EQ(fixed_volume_text(false), "-0.0dB");
    EXPECT_EQ(fixed_volume_text(true), "Mute");
    EXPECT_EQ(volume_text(75, false), "-37.5dB");
    EXPECT_EQ(volume_text(255, false), "-127.5dB");
    EXPECT_EQ(volume_text(10, true), "Muted");
    EXPECT_EQ(sample_rate_text(0), "22.05kHz");
    EXPECT_EQ(sample_rate_text(8), "192kHz");
    EXPECT_EQ(sample_rate_text(9), "--kHz");
    EXPECT_EQ(sample_rate_text(200), "--kHz") << "out of range reads as unknown";
    EXPECT_EQ(bit_depth_text(1), "24-bit");
    EXPECT_EQ(bit_depth_text(7), "--bit");
    EXPECT_EQ(audio_source_text(2), "S/PDIF Optical");
}

// The overlay button held by the element keyed `key`.
const gui_widget::OverlayButtonElementRecord& overlay_button_of(const Node& root,
                                                                std::string_view key) {
    // Static because the function returns a reference: the fallback has to outlive the call when
    // no button is found.
    static const gui_widget::OverlayButtonElementRecord none{};
    const Node* holder = find_key(root, key);
    // The key sits on a wrapping element and the overlay button is its first child, so an empty
    // wrapper counts as not found.
    if (!holder || holder->children.empty())
        return none;
    // The pointer form of any_cast gives null for a record of another type where the reference
    // form would throw, so a wrong element here also ends in the fallback.
    const auto* r =
        std::any_cast<gui_widget::OverlayButtonElementRecord>(&holder->children[0]->record);
    return r ? *r : none;
}

TEST(MainWindowView, EmptyStateHasMenuWelcomeAndSelectDevice) {
    AppState s = main_state();
    // Held in a variable because selector, demo and entry below all refer into this tree and would
    // dangle if it were a temporary.
    const auto v = view(s, s.main_window);
    EXPECT_NE(find_key(*v.node(), "application-menu"), nullptr);
    EXPECT_NE(find_key(*v.node(), "welcome-panel"), nullptr);
    EXPECT_NE(find_text(*v.node(), "Get started by plugging in your Velmora DSP"), nullptr);
    const auto& selector = overlay_button_of(*v.node(), "device-selector-button");
    EXPECT_EQ(selector.button.label, "Select Device...");
    // "New..." opens its model list to its right, 8 px away, with a chevron.
    const auto& demo = overlay_button_of(*v.node(), "demo-device-button");
    EXPECT_EQ(demo.button.label, "New...");
    EXPECT_EQ(demo.button.popup_side, gui_widget::PopupSide::Right);
    EXPECT_EQ(demo.button.popup_gap, 8);
    EXPECT_TRUE(demo.button.show_chevron);
    ASSERT_NE(demo.popup, nullptr);
    // The search starts at the popup's own root, since its content hangs on the button's record.
    const Node* entry = find_key(*demo.popup, "new-demo-kestavo8");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "Kestavo-8");
    // press only returns the message the entry would send; the state is untouched and no demo unit
    // is created here.
    EXPECT_EQ(press<Message>(entry), Message(AppMenu{menu::NewDemo{Model::Kestavo8}}));
}

TEST(MainWindowView, ZoomEntriesAreDisabledAtTheLimits) {
    auto zoom_items = [](float zoom) {
        AppState s = main_state();
        s.config.window.scale_factor = zoom;
        const auto v = view(s, s.main_window);
        // r refers into v's tree, so the two flags are copied into the returned pair before v goes
        // out of scope.
        const auto& r = std::any_cast<const gui_widget::MenuRecord&>(
            find_key(*v.node(), "application-menu")->record);
        return std::pair{r.entries.at(1).items.at(0).enabled(),
                         r.entries.at(1).items.at(1).enabled()};
    };
    // Each limit disables one direction only: at 3.0 the first item is off and the second still
    // works, at 0.1 it is the reverse, so the user can get back from either end.
    EXPECT_EQ(zoom_items(3.0F), std::pair(false, true));
    EXPECT_EQ(zoom_items(0.1F), std::pair(true, false));
    EXPECT_EQ(zoom_items(1.0F), std::pair(true, true));
}

TEST(MainWindowView, WaitingForAnUpdateShowsOnlyTheDialog) {
    AppState s = main_state();
    // The last field is timed_out: false means the wait is still running, which is what hides the
    // welcome panel while leaving the selector in place.
    s.modal = modal::DeviceNotReconnected{ui::TimePoint{}, dsp_protocol::SerialNumber{1}, false};
    auto v = view(s, s.main_window);
    EXPECT_EQ(find_key(*v.node(), "welcome-panel"), nullptr);
    EXPECT_NE(find_key(*v.node(), "modal-frame"), nullptr);
    EXPECT_NE(find_key(*v.node(), "device-selector-button"), nullptr);
    // Changing the state does not alter a tree already rendered, hence the second view() before
    // looking for the panel again.
    std::get<modal::DeviceNotReconnected>(*s.modal).timed_out = true;
    v = view(s, s.main_window);
    EXPECT_NE(find_key(*v.node(), "welcome-panel"), nullptr);
}

TEST(MainWindowView, DemoUnitGetsControlsAndABusyCover) {
    AppState s = main_state();
    create_demo_device(s, ctx, Model::Kestavo8);
    auto v = view(s, s.main_window);
    // The test never sets selected_device, so this label shows that creating a demo unit also
    // selects it.
    EXPECT_EQ(overlay_button_of(*v.node(), "device-selector-button").button.label,
              "Demo Kestavo-8");
    EXPECT_NE(find_key(*v.node(), "mute-button"), nullptr);
    EXPECT_EQ(find_key(*v.node(), "busy-cover"), nullptr);
    // The message names the unit as well as the action, so a press reaches the unit the bar was
    // drawn for.
    EXPECT_EQ(
        press<Message>(find_key(*v.node(), "mute-button")),
        Message(UnitControl{DeviceIdentity::demo(Model::Kestavo8), unit_control::ToggleMute{}}));
    s.devices->units.at(DeviceIdentity::demo(Model::Kestavo8)).modal = nm::dialog::Standby{};
    v = view(s, s.main_window);
    EXPECT_NE(find_key(*v.node(), "busy-cover"), nullptr);
}

TEST(MainWindowView, ControlsAreCoveredOnlyWhileTheUnitIsAwayOrWriting) {
    struct Case {
        std::string name;
        std::function<void(nm::DeviceState&)> make;
        bool covered;
    };
    // Each make changes a freshly created demo unit, so no case inherits the dialog or busy state
    // of the one before it. The idle case is the baseline that proves the cover does not come with
    // the unit itself.
    const Case cases[] = {
        {"idle", [](nm::DeviceState&) {}, false},
        {"standby", [](nm::DeviceState& u) { u.modal = nm::dialog::Standby{}; }, true},
        {"upgrade installed", [](nm::DeviceState& u) { u.modal = nm::dialog::UpgradeInstalled{}; },
         true},
        {"reset required", [](nm::DeviceState& u) { u.modal = nm::dialog::ResetRequired{}; }, true},
        {"saving",
         [](nm::DeviceState& u) {
             u.busy = nm::BusyState{nm::busy::Saving{}, std::nullopt};
         },
         true},
        {"upgrading",
         [](nm::DeviceState& u) {
             u.busy = nm::BusyState{nm::busy::Upgrading{}, std::nullopt};
         },
         true},
        // A dialog of the unit's own settings leaves the bar usable.
        {"device settings", [](nm::DeviceState& u) { u.modal = nm::dialog::DeviceSettings{}; },
         false},
    };
    for (const auto& c : cases) {
        AppState s = main_state();
        create_demo_device(s, ctx, Model::Kestavo8);
        c.make(s.devices->units.at(DeviceIdentity::demo(Model::Kestavo8)));
        const auto v = view(s, s.main_window);
        EXPECT_EQ(find_key(*v.node(), "busy-cover") != nullptr, c.covered) << c.name;
        // Checked for covered and uncovered cases alike: the cover is added to the controls and
        // does not replace them.
        EXPECT_NE(find_key(*v.node(), "mute-button"), nullptr) << c.name;
    }
}

TEST(MainWindowView, ToastsWrapTheDialogLayer) {
    AppState s = main_state();
    s.modal = modal::Preferences{};
    (void)push_toast(s.toasts, "Saved", ctx.new_toast_id);
    (void)push_toast(s.toasts, "Kestavo-8 connected", ctx.new_toast_id, ToastKind::Unit);
    const auto v = view(s, s.main_window);
    const Node* toasts = find_key(*v.node(), "toasts");
    ASSERT_NE(toasts, nullptr);
    EXPECT_EQ(std::any_cast<const gui_widget::ToastLayerRecord&>(toasts->record).cards.size(), 2U);
    // Not inside the content under the dialog, nor inside the dialog.
    const Node* dialog_layer = nullptr;
    // Keeps the first overlay the walk reaches that contains the dialog and ignores later matches.
    // The toasts must not be found inside it, or they would belong to the dialog's layer.
    walk(*v.node(), [&](const Node& n) {
        if (!dialog_layer && n.kind == Kind::Overlay && find_key(n, "modal-frame"))
            dialog_layer = &n;
    });
    ASSERT_NE(dialog_layer, nullptr);
    EXPECT_EQ(find_key(*dialog_layer, "toasts"), nullptr);
    // The filter-editor window shows only the ordinary notices.
    s.filter_editor_window = ui::WindowId{2};
    // Rendered into a variable of its own because toasts still points into v and is read once more
    // at the end.
    const auto editor = view(s, ui::WindowId{2});
    const Node* editor_toasts = find_key(*editor.node(), "toasts");
    ASSERT_NE(editor_toasts, nullptr);
    const auto& cards =
        std::any_cast<const gui_widget::ToastLayerRecord&>(editor_toasts->record).cards;
    // Two toasts were pushed, but the one of kind Unit is left out here. The assertion also guards
    // the cards[0] access that follows.
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0].card.text, "Saved");
    // The main window's cards stand clear of the unit bar; the editor has none.
    EXPECT_EQ(std::any_cast<const gui_widget::ToastLayerRecord&>(toasts->record).bottom_offset, 60);
    EXPECT_EQ(
        std::any_cast<const gui_widget::ToastLayerRecord&>(editor_toasts->record).bottom_offset,
        20);
}

TEST(MainWindowView, SelectorPopupListsDemoEntriesWithClose) {
    AppState s = main_state();
    auto v = view(s, s.main_window);
    const auto& selector = overlay_button_of(*v.node(), "device-selector-button");
    // The list opens upwards, flush with the button, which shows a chevron.
    EXPECT_EQ(selector.button.popup_side, gui_widget::PopupSide::Above);
    EXPECT_EQ(selector.button.popup_gap, 0);
    EXPECT_TRUE(selector.button.show_chevron);
    // With no unit created the menu still offers the demo model, and "New" is a text beside that
    // entry.
    EXPECT_EQ(texts(*find_key(*selector.popup, "device-selector-menu")),
              (std::vector<std::string>{"Demo Devices", "Demo Kestavo-8", "New"}));
    create_demo_device(s, ctx, Model::Kestavo8);
    v = view(s, s.main_window);
    // Looked up afresh: selector above refers to the tree v held before it was assigned, so it
    // must not be used after that.
    const Node* menu = find_key(*overlay_button_of(*v.node(), "device-selector-button").popup,
                                "device-selector-menu");
    EXPECT_NE(find_key(*menu, "selected-dot"), nullptr);
    // The close message carries the model and not the row number that appears in the key.
    EXPECT_EQ(press<Message>(find_key(*menu, "selector-close-0")),
              Message(DeviceSelector{selector::CloseDemo{Model::Kestavo8}}));
}

TEST(WindowTitles, FollowTheWindowAndEditorType) {
    AppState s = main_state();
    s.filter_editor_window = ui::WindowId{2};
    s.telemetry_window = ui::WindowId{3};
    EXPECT_EQ(title(s, ui::WindowId{1}), "Velmora Merovane");
    EXPECT_EQ(title(s, ui::WindowId{2}), "EQ Filters Editor");
    // The editor's window id is unchanged; its title comes from the editor type stored in the
    // devices state.
    s.devices->editor_type = devices::EditorType::Crossover;
    EXPECT_EQ(title(s, ui::WindowId{2}), "Crossover Editor");
    EXPECT_EQ(title(s, ui::WindowId{3}), "Device Telemetry");
    // An id that matches none of the three windows gives an empty title.
    EXPECT_EQ(title(s, ui::WindowId{9}), "");
}

} // namespace
} // namespace merovane::app
