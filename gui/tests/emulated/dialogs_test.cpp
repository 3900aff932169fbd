// The normal-mode dialogs of the whole application on the emulated bus: the
// Device Settings sliders reach the unit while they move and on release, the
// signal generator starts, changes level live and stops, Copy Profile copies
// between slots, and the firmware confirmation without a carried image
// returns to the Firmware dialog.
#include "dsp_device/capability/siggen.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/pick_list.h"
#include "unit_lookup.h"

#include <QFontInfo>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
namespace nm = screen::normal_mode;
namespace mm = nm::modal_message;

// This one serial ties together the plugged unit, the messages addressed to it and the lookups of
// its state, so the test bodies never build an identity themselves.
const PluggedKestavo8 dialog_unit{"00000000000000D5"};

// Builds the message a control of this unit's screen would send, so a test can open a dialog
// without finding its button. Of the callers, Copy Profile alone passes an argument: the source
// profile, counted from 1.
app::Message open(nm::ControlsKind kind, std::uint8_t argument = 0) {
    return dialog_unit.message(nm::message::Controls{{kind, argument, {}}});
}

// Each test makes its own fixture, so settings written into one unit never reach the next test.
// The unit is declared before the application and therefore outlives it on destruction.
struct DialogFixture {
    EmulatedUnit unit = emulated_kestavo8(dialog_unit.serial);
    EmulatedApp app;
    DialogFixture() {
        app.plug(unit);
        // ASSERT macros return from the function and cannot be used in a constructor. A unit that
        // never gets ready is therefore recorded as a failure here while the test body still runs.
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return dialog_unit.ready(s); }));
        app.run_for(100ms);
    }
    // Chooses option `index` of the pick list keyed `key`, as a click on it
    // does.
    bool choose(std::string_view key, std::size_t index) {
        auto list = app.gui().find_key(key);
        if (!list)
            return false;
        // The record is type-erased. The pointer form of any_cast yields null for a key that
        // belongs to some other element, so choose reports false instead of throwing.
        const auto* record = std::any_cast<gui_widget::PickListRecord>(&list->node->record);
        if (!record)
            return false;
        // on_select only makes the message for the option; send delivers it, and settle lets the
        // interface take it in before the caller looks again. The index counts from zero.
        list->send(record->on_select(index));
        app.gui().settle();
        return true;
    }
};

TEST(EmulatedDialogs, DeviceSettingsSlidersReachTheUnitWhileMovingAndOnRelease) {
    DialogFixture f;
    f.unit.firmware->settings.display_brightness = 0;
    // The line above changed the firmware without the application knowing. Handing it the same
    // settings makes the slider start at 0, which the "Min" label and the first step to 3 depend
    // on.
    f.app.dispatch(dialog_unit.message(nm::message::SettingsChanged{f.unit.firmware->settings}));
    f.app.dispatch(open(nm::ControlsKind::OpenDeviceSettings));
    ASSERT_TRUE(f.app.gui().find_key("modal-frame"));
    auto ref = f.app.gui().find_key("display-brightness");
    ASSERT_TRUE(ref && ref->widget);
    auto* slider = qobject_cast<QSlider*>(ref->widget);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(f.app.gui().find_key("display-brightness-label")->node->children[0]->text, "Min");
    // Each stop passed reaches the unit: 3, 6, 9, 12, 15.
    for (std::uint8_t level = 3; level <= 15; level += 3) {
        // One key press moves the slider one stop of 3, so five presses lead from 0 to 15.
        QTest::keyClick(slider, Qt::Key_Right);
        f.app.gui().settle();
        // The write needs time to travel to the unit; the firmware's own field is read next, not
        // the application's copy.
        f.app.run_for(100ms);
        EXPECT_EQ(f.unit.firmware->settings.display_brightness, level);
    }
    EXPECT_EQ(f.app.gui().find_key("display-brightness-label")->node->children[0]->text, "Max");
    // Releasing the handle sends the level once more: the unit, set back
    // behind the application's back, takes it again.
    f.unit.firmware->settings.display_brightness = 6;
    // QSlider keeps its own initStyleOption protected, so the option is filled by hand. The style
    // needs the range and position to place the handle: at 15 it sits at the far end of the
    // groove.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    // Press and release hit the same point, so the slider's value stays 15 and no movement can
    // send it. The firmware going from 6 back to 15 must come from the release.
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle.center());
    f.app.gui().settle();
    f.app.run_for(100ms);
    EXPECT_EQ(f.unit.firmware->settings.display_brightness, 15);
    // The volume mode waits for "Apply".
    const auto mode = f.unit.firmware->settings.volume_mode;
    // Picks an option other than the current one: mode 0 takes option 1, any other mode takes
    // option 0. Without a real change the comparison after "Apply" would prove nothing.
    ASSERT_TRUE(f.choose("volume-mode", mode == 0 ? 1 : 0));
    f.app.run_for(100ms);
    EXPECT_EQ(f.unit.firmware->settings.volume_mode, mode);
    ASSERT_TRUE(f.app.gui().press("Apply"));
    f.app.run_for(100ms);
    EXPECT_NE(f.unit.firmware->settings.volume_mode, mode);
    // With the mode applied there is nothing left to confirm, so the button's element is gone.
    EXPECT_FALSE(f.app.gui().find_key("apply-volume-mode"));
    ASSERT_TRUE(f.app.gui().press("\u00d7"));
    EXPECT_FALSE(dialog_unit.state(f.app.state())->modal);
}

// The volume mode's help, shown by resting on its "?", reads its "must" in
// the bundled semi-bold italic face, and the words around it in the
// upright ones.
TEST(EmulatedDialogs, TheVolumeModeHelpStressesMustInTheSemiBoldItalicFace) {
    DialogFixture f;
    const ui::WindowId main = f.app.state().main_window;
    ASSERT_TRUE(f.app.user().click(ui::testing::text("Device", main)));
    ASSERT_TRUE(f.app.user().click(ui::testing::text("Settings", main)));
    ASSERT_TRUE(f.app.gui().find_key("modal-frame"));
    ASSERT_TRUE(f.app.user().hover(ui::testing::key("volume-mode-help")));
    // The pointer has to rest long enough for the help to appear before the painted texts are
    // collected.
    f.app.run_for(800ms);
    QWidget* window = f.app.gui().core().window(main);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* text;
        int weight;
        bool italic;
    };
    for (const Case& c :
         {Case{"must", QFont::DemiBold, true}, Case{"Fixed:", QFont::DemiBold, false},
          Case{"Bypass", QFont::Normal, false}}) {
        SCOPED_TRACE(c.text);
        // Stays empty if no painted text contains the word; if several do, the last one painted
        // counts.
        std::optional<QFont> drawn;
        for (const auto& t : ui::testing::painted_texts(*window))
            if (t.text.find(c.text) != std::string::npos)
                drawn = t.font;
        ASSERT_TRUE(drawn) << "the help shows";
        // QFont holds what was asked for, QFontInfo what the system matched. Only the latter
        // reveals a bundled face that failed to load and was substituted.
        const QFontInfo face(*drawn);
        EXPECT_EQ(face.family().toStdString(), "Open Sans");
        EXPECT_EQ(face.weight(), c.weight);
        EXPECT_EQ(face.italic(), c.italic);
    }
}

TEST(EmulatedDialogs, SignalGeneratorStartsChangesLevelLiveAndStops) {
    DialogFixture f;
    f.app.dispatch(open(nm::ControlsKind::OpenSignalGenerator));
    f.app.run_for(200ms);
    ASSERT_TRUE(f.app.gui().find_key("generator-status"));
    // Looks the state up on every call, so the waits below see each new report instead of one
    // taken at the start.
    const auto reported = [&] { return dialog_unit.state(f.app.state())->signal_generator; };
    ASSERT_TRUE(f.app.gui().press("Enable"));
    ASSERT_TRUE(f.app.run_until([&](const app::AppState&) {
        // There may be no report yet, so its presence is checked before the flag.
        const auto r = reported();
        return r && r->enabled;
    }));
    EXPECT_EQ(reported()->level, dsp_device::capability::siggen_minus_60_dbfs);
    EXPECT_TRUE(f.app.gui().find_text("On"));
    EXPECT_TRUE(f.app.gui().find_text("Disable"));
    // While it plays, a new level reaches the unit at once.
    ASSERT_TRUE(f.choose("generator-amplitude", 0));
    ASSERT_TRUE(f.app.run_until([&](const app::AppState&) {
        return reported()->level == dsp_device::capability::siggen_full_scale;
    }));
    // The test decides only the enabled flag and the amplitude. The armed and host streaming parts
    // are taken from the report, so the line must agree with it whichever way they stand.
    EXPECT_EQ(f.app.gui().find_key("generator-status")->node->text,
              "armed: " + std::string(reported()->armed ? "true" : "false") +
                  "   enabled: true   host streaming: " +
                  (reported()->host_streaming ? "true" : "false") + "   amplitude: 0.0 dBFS");
    ASSERT_TRUE(f.app.gui().press("Disable"));
    ASSERT_TRUE(f.app.run_until([&](const app::AppState&) {
        const auto r = reported();
        // Either a missing report or one with the flag off counts as stopped.
        return !r || !r->enabled;
    }));
    EXPECT_TRUE(f.app.gui().find_text("Enable"));
}

TEST(EmulatedDialogs, CopyProfileCopiesTheEditorIntoTheChosenSlot) {
    DialogFixture f;
    f.app.dispatch(open(nm::ControlsKind::OpenCopyProfile, 1));
    ASSERT_TRUE(f.app.gui().find_key("copy-to"));
    // To: Profile 2, 3 and 4 are offered; take Profile 3.
    ASSERT_TRUE(f.choose("copy-to", 1));
    ASSERT_TRUE(f.app.gui().press("Apply"));
    const auto* unit = dialog_unit.state(f.app.state());
    EXPECT_FALSE(unit->modal);
    // Slots count from zero, so profile 3 is slots[2]. std::get throws if the slot is not loaded,
    // which also fails the test.
    const auto& third = std::get<nm::slot::Loaded>(unit->profiles.slots[2]).editor;
    EXPECT_EQ(third.name_text, "Slot 1");
    // The neighbouring slot keeps its name, so the copy went to the chosen slot alone.
    EXPECT_EQ(std::get<nm::slot::Loaded>(unit->profiles.slots[1]).editor.name_text, "Slot 2");
    EXPECT_TRUE(has_toast(f.app.state(), "Copied profile 1 to profile 3"));
}

TEST(EmulatedDialogs, FirmwareConfirmationWithoutACarriedImageReturnsToTheFirmwareDialog) {
    DialogFixture f;
    f.app.dispatch(open(nm::ControlsKind::OpenFirmwareUpgrade));
    auto button = f.app.gui().find_key("firmware-upgrade");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->node->text, "No Upgrade Available");
    // The button has no press handler, so the confirmation cannot be reached by clicking. The next
    // step dispatches it directly.
    EXPECT_FALSE(button->node->on_press);
    f.app.dispatch(dialog_unit.message(nm::message::Modal{mm::FirmwareUpgrade{false, {2, 0}}}));
    ASSERT_TRUE(f.app.gui().find_text("Upgrade Firmware"));
    ASSERT_TRUE(f.app.gui().press("Upgrade"));
    f.app.run_for(100ms);
    EXPECT_TRUE(has_toast(f.app.state(), "Error: no firmware image available for that upgrade"));
    const auto* unit = dialog_unit.state(f.app.state());
    ASSERT_TRUE(unit->modal);
    EXPECT_TRUE(std::holds_alternative<nm::dialog::FirmwareUpgrade>(*unit->modal));
    // A refused upgrade must not leave the unit marked busy.
    EXPECT_FALSE(unit->busy);
}

} // namespace
} // namespace merovane::testing
