// The application dialogs and the menu: messages resolved only for their own
// dialog, the actions they carry out, closing with its guard and question,
// and the dialogs' element trees.
#include "app_support.h"
#include "base/log_capture.h"
#include "element_tree.h"
#include "gui/app/app_dialogs.h"
#include "gui/app/closing.h"
#include "gui/app/demo_units.h"
#include "gui/app/modal_actions.h"
#include "gui/app/save_settings.h"
#include "gui/app/update.h"
#include "gui/devices/devices.h"
#include "gui/devices/routing.h"
#include "gui/screen/modal/third_party_notices.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/self_update/update_dialog_content.h"
#include "gui/vocabulary/modal_message.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/spin_box_value.h"

#include <functional>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using devices::DeviceIdentity;
using dsp_protocol::Model;
using namespace merovane::testing;
namespace mm = modal_message;
namespace nm = screen::normal_mode;

using apptest::ctx;
// A fixed serial for physical and recovery units. The tests only store and compare it, so its
// value has no further meaning.
const dsp_protocol::SerialNumber not_reconnected_serial{0x1111};

using apptest::run;

// Wraps a dialog's message the way the application receives it, so a test that sends it with run
// passes through the whole update and not just resolve_modal_action.
Message modal_msg(ModalMessage m) {
    return BoxedMessage<Modal>(Modal{std::move(m)});
}

// as gives null for an effect of another type, so this counts by type alone. Tests that care about
// the order or the content look at the elements themselves.
template <class E>
std::size_t count_effects(const std::vector<ui::AnyEffect>& effects) {
    std::size_t n = 0;
    for (const auto& e : effects)
        n += e.as<E>() != nullptr ? 1 : 0;
    return n;
}

// The start for tests that expect a SaveSettings effect: the state has a file to save to.
AppState with_settings_path() {
    AppState s;
    s.settings_path = "/tmp/merovane-test/Merovane.toml";
    return s;
}

// Leaves a demo unit with one unsaved edit, a typed name in its first slot. The editor is changed
// directly, without a message. The first slot must be loaded after create_demo_device, or std::get
// throws.
void edit_demo(AppState& state, Model model) {
    create_demo_device(state, ctx, model);
    auto& unit = state.devices->units.at(DeviceIdentity::demo(model));
    auto& loaded = std::get<nm::slot::Loaded>(unit.profiles.at(dsp_protocol::ProfileId::iter()[0]));
    loaded.editor.name_text = "Edited";
}

using apptest::toast_texts;

// A message can arrive after its dialog was replaced or closed, so resolving takes the open dialog
// as well as the message and gives an action only when the two belong together. For a unit that
// has not reconnected, the flag in the dialog decides too: the same message acts once the time-out
// has passed and is ignored before.
TEST(ModalMessages, ActOnlyForTheirOwnDialog) {
    struct Case {
        const char* what;
        AppModal open;
        ModalMessage message;
        bool acts;
    };
    const Case cases[] = {
        {"preferences for preferences", modal::Preferences{},
         mm::Preferences{preferences_message::Close{}}, true},
        {"preferences while About is open", modal::About{},
         mm::Preferences{preferences_message::Close{}}, false},
        {"device modified after Preferences replaced it", modal::Preferences{},
         mm::DeviceModified{true}, false},
        {"not reconnected before the time-out",
         modal::DeviceNotReconnected{ui::TimePoint{}, not_reconnected_serial, false},
         mm::DeviceNotReconnected{}, false},
        {"not reconnected after the time-out",
         modal::DeviceNotReconnected{ui::TimePoint{}, not_reconnected_serial, true},
         mm::DeviceNotReconnected{}, true},
        {"the in-progress notice takes no message", modal::UpdateInProgress{not_reconnected_serial},
         mm::DeviceNotReconnected{}, false},
        {"connection problem", modal::ConnectionProblem{"x"}, mm::ConnectionProblem{}, true},
        {"licences", modal::ThirdPartyLicenses{}, mm::ThirdPartyLicenses{}, true},
        {"a unit tab after About gave way to the licences", modal::ThirdPartyLicenses{},
         mm::About{about_message::SelectUnit{
             DeviceIdentity::physical(not_reconnected_serial, Model::Kestavo8)}},
         false},
        {"the downloads link after the update dialog closed", modal::Preferences{},
         mm::ApplicationUpdate{SelfUpdateDialogMessage(
             self_update_dialog_message::OpenDownloadsPage{"https://x.example"})},
         false},
    };
    for (const Case& c : cases) {
        // A copy, because resolving takes the dialog by reference and may replace it, while the
        // table is const.
        AppModal open = c.open;
        EXPECT_EQ(resolve_modal_action(open, c.message).has_value(), c.acts) << c.what;
    }
}

// Checks which action each answer becomes, without carrying any out. In the two questions true is
// the confirming button and false is Cancel.
TEST(ModalMessages, ResolveToTheirActions) {
    AppModal modified = modal::DeviceModified{Model::Kestavo4};
    // The message holds only the answer. The model in the action comes from the open dialog.
    EXPECT_EQ(resolve_modal_action(modified, mm::DeviceModified{true}),
              ModalAction(modal_action::ConfirmCloseDemo{Model::Kestavo4}));
    EXPECT_EQ(resolve_modal_action(modified, mm::DeviceModified{false}),
              ModalAction(modal_action::Close{}));
    AppModal unsaved = modal::UnsavedChanges{};
    EXPECT_EQ(resolve_modal_action(unsaved, mm::UnsavedChanges{true}),
              ModalAction(modal_action::ConfirmExit{}));
    // Cancel here is not a plain Close: the question may have pushed another dialog aside, and
    // that one has to come back.
    EXPECT_EQ(resolve_modal_action(unsaved, mm::UnsavedChanges{false}),
              ModalAction(modal_action::RestoreStashedDialog{}));
    AppModal caution = modal::SafetyCaution{};
    EXPECT_EQ(resolve_modal_action(caution, mm::SafetyCaution{CautionMessage::Understood}),
              ModalAction(modal_action::Close{}));
    EXPECT_EQ(resolve_modal_action(caution, mm::SafetyCaution{CautionMessage::ShowOnStartupOff}),
              ModalAction(modal_action::SetShowSafetyMessageOnStartup{false}));
    AppModal about = modal::About{};
    // No action does not mean that nothing happened. ShowLicenses is settled inside the call by
    // replacing the dialog in place, so a caller has to keep the changed dialog even when it gets
    // nullopt.
    EXPECT_EQ(resolve_modal_action(about, mm::About{about_message::ShowLicenses{}}), std::nullopt);
    EXPECT_EQ(about, AppModal(modal::ThirdPartyLicenses{})) << "About gives way to the licences";
}

// One change of level has four results, checked in turn: the stored setting, a request to save,
// the call that applies the level and a log entry. The dialog itself goes only on Close.
TEST(ModalActions, PreferencesStoreSaveAndApplyTheLogLevel) {
    // A context of its own, so that the callback can be replaced without touching the shared ctx.
    AppContext c = apptest::test_context();
    std::vector<std::optional<std::string>> applied;
    // The level arrives as a view, so it is copied into an owned string before the call ends. A
    // missing level is kept as nullopt to tell it apart from an empty one.
    c.apply_log_level = [&](std::optional<std::string_view> level) {
        applied.emplace_back(level ? std::optional<std::string>(*level) : std::nullopt);
    };
    AppState state = with_settings_path();
    state.modal = modal::Preferences{};
    base::ScopedLogCapture log;
    auto effects = run(
        state, modal_msg(mm::Preferences{preferences_message::SetLogLevel{config::LogLevel::Warn}}),
        c);
    EXPECT_EQ(state.config.app.log_level, config::LogLevel::Warn);
    EXPECT_EQ(count_effects<SaveSettings>(effects), 1U);
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0], "warn");
    ASSERT_EQ(log.with_message("log_level changed").size(), 1U);
    EXPECT_TRUE(state.modal) << "the dialog stays open";

    run(state,
        modal_msg(mm::Preferences{preferences_message::SetLogLevel{config::LogLevel::Default}}), c);
    EXPECT_EQ(applied.back(), std::nullopt) << "Default takes the environment's level";

    // This setting goes through the same dialog, which is still open after two changes of level.
    // Had one of them closed it, the message would find no dialog to act on.
    run(state, modal_msg(mm::Preferences{preferences_message::SetCheckForUpdatesOnStartup{false}}),
        c);
    EXPECT_FALSE(state.config.app.check_for_updates_on_startup);
    run(state, modal_msg(mm::Preferences{preferences_message::Close{}}), c);
    EXPECT_FALSE(state.modal);
}

// The check box in the caution and the toggler in the Preferences stand for one stored flag, so
// switching it off in the first must show in the second.
TEST(ModalActions, CautionCheckBoxAndPreferencesWriteOneSetting) {
    AppState state = with_settings_path();
    state.modal = modal::SafetyCaution{};
    // The setting is written as soon as the box is used; Understood is sent only later and just
    // closes the dialog.
    run(state, modal_msg(mm::SafetyCaution{CautionMessage::ShowOnStartupOff}));
    EXPECT_FALSE(state.config.app.show_safety_message_on_startup);
    // The Preferences toggler reads the same value.
    const auto prefs = screen::modal::preferences_dialog(state.config.app);
    // Found by its key, not by its place in the tree, so the dialog's layout can change without
    // breaking this test.
    const Node* toggler = find_key(*prefs.node(), "show-safety-message");
    ASSERT_NE(toggler, nullptr);
    EXPECT_FALSE(toggler->checked);
    run(state, modal_msg(mm::SafetyCaution{CautionMessage::Understood}));
    EXPECT_FALSE(state.modal);
}

// Copying happens in two halves: the update returns a clipboard effect, and a ClipboardWritten
// message later reports how it went. No toast is expected before the report, which the test sends
// by hand.
TEST(ModalActions, CopyingTheUpgradeCommandKeepsTheDialog) {
    AppState state;
    state.modal = modal::ApplicationUpdate{
        Boxed<self_update::UpdateDialogState>(self_update::UpdateDialogState{})};
    auto effects = run(state, modal_msg(mm::ApplicationUpdate{SelfUpdateDialogMessage(
                                  self_update_dialog_message::CopyUpgradeCommand{"sudo apt"})}));
    ASSERT_EQ(count_effects<ui::effect::WriteClipboard>(effects), 1U);
    EXPECT_TRUE(state.modal);
    // The report carries a label that tells what was copied, and the success text depends on it.
    // The flag after it says whether the copy worked.
    run(state, ClipboardWritten{std::string(upgrade_command_label), true});
    EXPECT_EQ(toast_texts(state).back(), "Upgrade command copied to clipboard");
    run(state, ClipboardWritten{std::string(about_clipboard_label), false});
    EXPECT_EQ(toast_texts(state).back(), "Failed to copy text to clipboard");
    EXPECT_EQ(about_clipboard_label.size(), 12U);
}

// Only one dialog is shown at a time, so the question on quitting takes the place of Preferences,
// which is stashed meanwhile.
TEST(ModalActions, UnsavedChangesCancelRestoresTheStashedDialog) {
    AppState state;
    state.main_window = ui::WindowId{1};
    edit_demo(state, Model::Kestavo8);
    state.modal = modal::Preferences{};
    // No effects yet: while the question is open, no window may close.
    EXPECT_TRUE(run(state, AppMenu{menu::Quit{}}).empty());
    ASSERT_TRUE(state.modal);
    EXPECT_EQ(*state.modal,
              AppModal(modal::UnsavedChanges{{DeviceIdentity::demo(Model::Kestavo8)}}));
    run(state, modal_msg(mm::UnsavedChanges{false}));
    EXPECT_EQ(state.modal, std::optional<AppModal>(modal::Preferences{}));
    // The stash has to be emptied on restoring. Otherwise the second Cancel below would bring
    // Preferences back once more instead of closing the question.
    EXPECT_FALSE(state.stashed_modal);
    // With nothing stashed Cancel simply closes.
    state.modal = modal::UnsavedChanges{{DeviceIdentity::demo(Model::Kestavo8)}};
    run(state, modal_msg(mm::UnsavedChanges{false}));
    EXPECT_FALSE(state.modal);
}

// Follows a close request for the main window through the question to the confirmed exit, with two
// edited units and two open windows.
TEST(Closing, UnsavedChangesListUnitsInSelectorOrderAndExitClosesEverything) {
    AppState state;
    state.main_window = ui::WindowId{1};
    state.telemetry_window = ui::WindowId{3};
    // Edited in the opposite order to the one expected in the question, so a list built in order
    // of creation would fail.
    edit_demo(state, Model::Kestavo4);
    edit_demo(state, Model::Kestavo8);
    EXPECT_TRUE(
        run(state, WindowChanged{state.main_window, ui::window_event::CloseRequested{}}).empty());
    const auto* q = std::get_if<modal::UnsavedChanges>(&*state.modal);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->units, (std::vector<DeviceIdentity>{DeviceIdentity::demo(Model::Kestavo8),
                                                     DeviceIdentity::demo(Model::Kestavo4)}));
    auto effects = run(state, modal_msg(mm::UnsavedChanges{true}));
    // Two closings for windows 1 and 3. The main window must be the last of them, so the secondary
    // windows go while it still exists.
    ASSERT_EQ(count_effects<ui::effect::CloseWindow>(effects), 2U);
    EXPECT_EQ(*effects.back().as<ui::effect::CloseWindow>(),
              ui::effect::CloseWindow{ui::WindowId{1}});
}

// An unedited demo unit is no reason to ask, so a close request for the main window closes it and
// the filter editor at once, the filter editor first.
TEST(Closing, WithoutEditsEveryWindowClosesWithoutAQuestion) {
    AppState state;
    state.main_window = ui::WindowId{1};
    state.filter_editor_window = ui::WindowId{2};
    create_demo_device(state, ctx, Model::Kestavo8);
    auto effects = run(state, WindowChanged{state.main_window, ui::window_event::CloseRequested{}});
    ASSERT_EQ(effects.size(), 2U);
    EXPECT_EQ(*effects[0].as<ui::effect::CloseWindow>(), ui::effect::CloseWindow{ui::WindowId{2}});
    EXPECT_FALSE(state.modal);
    // The telemetry window never asks.
    state.telemetry_window = ui::WindowId{3};
    // With an edit present, closing the main window would raise the question. The telemetry window
    // holds no edits, so its request gives a single effect.
    edit_demo(state, Model::Kestavo4);
    EXPECT_EQ(run(state, WindowChanged{ui::WindowId{3}, ui::window_event::CloseRequested{}}).size(),
              1U);
}

// A unit about to rewrite its factory image: the recovery-image update
// planned at connect.
void make_writing(AppState& state) {
    // The unit must already exist, since at throws for a missing key. Create the Kestavo-8 demo
    // before calling this.
    auto& unit = state.devices->units.at(DeviceIdentity::demo(Model::Kestavo8));
    // Nothing is being written yet and busy stays unset. The deferred command alone must be enough
    // for the closing guard to refuse.
    unit.deferred_command = dsp_device::capability::firmware::RebaseImage{};
}

// The guard is asked twice on the way out: before the question is shown and again when the user
// confirms. Between the two a unit can start writing, so the first check alone would let the
// program exit in the middle of a write.
TEST(Closing, BusyGuardRefusesEvenWithEditsAndIsCheckedAgainOnExit) {
    AppState state;
    state.main_window = ui::WindowId{1};
    edit_demo(state, Model::Kestavo8);
    make_writing(state);
    base::ScopedLogCapture log;
    // The unit is both edited and about to write. The guard comes first, so the user gets the
    // toast and no question.
    EXPECT_TRUE(run(state, AppMenu{menu::Quit{}}).empty());
    EXPECT_FALSE(state.modal) << "the busy toast, not the question";
    EXPECT_EQ(toast_texts(state).back(), std::string(device_busy_toast));
    EXPECT_EQ(log.with_message("Aborting quit - device is currently being written to").size(), 1U);

    // The question was open when the unit began writing.
    state.devices->units.at(DeviceIdentity::demo(Model::Kestavo8)).deferred_command.reset();
    // With the deferred command cleared, the same unit is merely edited, so now the question
    // opens.
    run(state, AppMenu{menu::Quit{}});
    ASSERT_TRUE(state.modal && std::holds_alternative<modal::UnsavedChanges>(*state.modal));
    make_writing(state);
    EXPECT_EQ(
        count_effects<ui::effect::CloseWindow>(run(state, modal_msg(mm::UnsavedChanges{true}))),
        0U);
    // The capture spans the whole test, so the count is 2: the refused Quit and the refused
    // confirmation.
    EXPECT_EQ(log.with_message("Aborting quit - device is currently being written to").size(), 2U);
}

// Every way a unit can be writing, in normal or in recovery mode.
TEST(Closing, EveryWriteInFlightRefusesQuitAndExit) {
    namespace rm = screen::recovery_mode;
    using Make = std::function<void(AppState&)>;
    // The return type is spelled out as a reference. Without it the lambda would return a copy,
    // and the busy state set by the cases would be lost.
    auto demo = [](AppState& s) -> nm::DeviceState& {
        return s.devices->units.at(DeviceIdentity::demo(Model::Kestavo8));
    };
    // Builds a case for a unit in recovery mode. Such units live in their own map, apart from the
    // normal ones, so the guard has to look through both. The operation is captured by value
    // because the parameter is gone when the case runs.
    auto recovery = [](rm::RecoveryOperation op) {
        return [op](AppState& s) {
            rm::RecoveryModeState unit;
            unit.serial = not_reconnected_serial;
            unit.operation = op;
            s.devices->recovery_units.emplace(not_reconnected_serial, std::move(unit));
        };
    };
    // Each entry makes a fresh state busy in one way. A new kind of write belongs in this table,
    // which runs it through both checks of the guard.
    const std::pair<std::string, Make> cases[] = {
        {"profile save",
         [&](AppState& s) {
             demo(s).busy = nm::BusyState{nm::busy::Saving{}, std::nullopt};
         }},
        {"repair",
         [&](AppState& s) {
             demo(s).busy = nm::BusyState{nm::busy::Repairing{}, std::nullopt};
         }},
        {"upgrade",
         [&](AppState& s) {
             demo(s).busy = nm::BusyState{nm::busy::Upgrading{}, std::nullopt};
         }},
        {"rebase",
         [&](AppState& s) {
             demo(s).busy = nm::BusyState{nm::busy::Rebasing{}, std::nullopt};
         }},
        {"rebase planned at connect", [](AppState& s) { make_writing(s); }},
        {"recovery reflash", recovery(rm::operation::Reflash{})},
        {"recovery factory reset", recovery(rm::operation::FactoryReset{})},
        {"recovery image update", recovery(rm::operation::Rebase{})},
    };
    for (const auto& [name, make_busy] : cases) {
        AppState state;
        state.main_window = ui::WindowId{1};
        state.telemetry_window = ui::WindowId{3};
        edit_demo(state, Model::Kestavo8);
        // Copied while the unit is still idle. The copy must have devices of its own: making the
        // first state busy has to leave this one free to open the question.
        AppState asked = state;
        make_busy(state);
        // A new capture for each case, so the count below starts from zero.
        base::ScopedLogCapture log;
        EXPECT_TRUE(run(state, WindowChanged{state.main_window, ui::window_event::CloseRequested{}})
                        .empty())
            << name;
        EXPECT_FALSE(state.modal) << name << ": the busy toast, not the question";
        EXPECT_EQ(toast_texts(state).back(), std::string(device_busy_toast)) << name;
        // The question was already open when the write began.
        run(asked, AppMenu{menu::Quit{}});
        ASSERT_TRUE(asked.modal && std::holds_alternative<modal::UnsavedChanges>(*asked.modal))
            << name;
        make_busy(asked);
        EXPECT_EQ(
            count_effects<ui::effect::CloseWindow>(run(asked, modal_msg(mm::UnsavedChanges{true}))),
            0U)
            << name;
        // One entry from the refused close request on the first state, one from the refused
        // confirmation on the second.
        EXPECT_EQ(log.with_message("Aborting quit - device is currently being written to").size(),
                  2U)
            << name;
    }
}

// A spin box holds typed text that has not been entered as a value yet. Quitting would lose it
// just like an entered change, so it must raise the question too.
TEST(Closing, TypedButNotEnteredTextCountsAsAnUnsavedChange) {
    struct Case {
        std::string name;
        std::function<void(screen::editor::ProfileEditor&)> type;
        bool asks;
    };
    const Case cases[] = {
        {"input gain",
         [](auto& e) { e.inputs[0].gain.apply(gui_widget::SpinBoxChange::text("-3.5")); }, true},
        {"output delay",
         [](auto& e) { e.outputs[2].delay.apply(gui_widget::SpinBoxChange::text("1.25")); }, true},
        {"the value it already holds",
         [](auto& e) {
             // Typing the text that is already there must not count. What matters is whether the
             // text differs from the value, not whether the box was touched.
             e.outputs[0].gain.apply(
                 gui_widget::SpinBoxChange::text(e.outputs[0].gain.text().to_string()));
         },
         false},
    };
    for (const auto& c : cases) {
        AppState state;
        state.main_window = ui::WindowId{1};
        create_demo_device(state, ctx, Model::Kestavo8);
        auto& unit = state.devices->units.at(DeviceIdentity::demo(Model::Kestavo8));
        // The second slot this time, so an edit is found in more than just the first.
        c.type(std::get<nm::slot::Loaded>(unit.profiles.at(dsp_protocol::ProfileId::iter()[1]))
                   .editor);
        const auto effects = run(state, AppMenu{menu::Quit{}});
        EXPECT_EQ(state.modal.has_value(), c.asks) << c.name;
        // Asking and closing exclude each other: either the question is open and no window closes,
        // or the one open window closes without it.
        EXPECT_EQ(count_effects<ui::effect::CloseWindow>(effects), c.asks ? 0U : 1U) << c.name;
    }
}

// When the system ends the program there is no question, and the edits are given up. A write in
// progress still stops the exit, as it does for the user's own Quit.
TEST(Closing, TheSystemsEndClosesWithoutTheQuestionButNotDuringAWrite) {
    AppState state;
    state.main_window = ui::WindowId{1};
    edit_demo(state, Model::Kestavo8);
    edit_demo(state, Model::Kestavo4);
    base::ScopedLogCapture log;
    auto effects = run(state, TerminationRequested{});
    EXPECT_FALSE(state.modal);
    // One closing, as only the main window is open.
    EXPECT_EQ(count_effects<ui::effect::CloseWindow>(effects), 1U);
    const auto discarded = log.with_message("Unsaved profile edits were discarded");
    ASSERT_EQ(discarded.size(), 1U);
    ASSERT_NE(discarded[0].find("profiles"), nullptr);
    // Two demo units with one edited slot each give 2: the field counts profiles with edits.
    EXPECT_EQ(base::field_text(*discarded[0].find("profiles")), "2");

    // The units are still in the state after the first request, so the same state serves for the
    // refusal.
    make_writing(state);
    EXPECT_EQ(count_effects<ui::effect::CloseWindow>(run(state, TerminationRequested{})), 0U);
    EXPECT_EQ(toast_texts(state).back(), std::string(device_busy_toast));
}

// One step is 0.05 and the range runs from 0.1 to 3.0. From 2.98 a step up would give 3.03 and is
// held at 3.0; from 0.12 a step down would give 0.07 and is held at 0.1.
TEST(Menu, ZoomStepsClampAndResetLogs) {
    struct Case {
        float start;
        MenuAction action;
        float expected;
    };
    const Case cases[] = {
        {2.98F, menu::ZoomIn{}, 3.0F}, {0.12F, menu::ZoomOut{}, 0.1F},
        {1.0F, menu::ZoomIn{}, 1.05F}, {1.0F, menu::ZoomOut{}, 0.95F},
        {3.0F, menu::ZoomIn{}, 3.0F},  {2.0F, menu::ResetZoom{}, 1.0F},
    };
    for (const Case& c : cases) {
        AppState state = with_settings_path();
        state.config.window.scale_factor = c.start;
        auto effects = run(state, AppMenu{c.action});
        // Compared with a small tolerance here, unlike the round trip below, which asks for the
        // exact float.
        EXPECT_FLOAT_EQ(state.config.window.scale_factor, c.expected) << c.start;
        EXPECT_EQ(count_effects<SaveSettings>(effects), 1U) << "saved even at a limit";
    }
    // Back and forth lands exactly on the steps, as the settings file shows.
    {
        AppState state = with_settings_path();
        for (int i = 0; i < 9; ++i)
            (void)run(state, AppMenu{menu::ZoomIn{}});
        // Nine steps of 0.05 from the default 1.0 give 1.45. Adding floats can gather a rounding
        // error with each step, so the exact comparison holds only if the zoom is brought back to
        // the nearest step each time.
        EXPECT_EQ(state.config.window.scale_factor, 1.45F);
        for (int i = 0; i < 9; ++i)
            (void)run(state, AppMenu{menu::ZoomOut{}});
        EXPECT_EQ(state.config.window.scale_factor, 1.0F);
        for (int i = 0; i < 5; ++i)
            (void)run(state, AppMenu{menu::ZoomOut{}});
        // Five steps down from 1.0, 0.25 in all.
        EXPECT_EQ(state.config.window.scale_factor, 0.75F);
    }
    AppState state = with_settings_path();
    base::ScopedLogCapture log;
    // The zoom is already at 1.0 here, and the reset is logged all the same.
    run(state, AppMenu{menu::ResetZoom{}});
    EXPECT_EQ(log.with_message("Zoom level reset").size(), 1U);
}

// Follows each entry to its first result: a dialog in the state for some, an effect for others.
// The entries run on one state, so Safety Information also shows that a new dialog takes the place
// of an open one.
TEST(Menu, EntriesOpenTheirDialogsAndPages) {
    AppState state;
    run(state, AppMenu{menu::Preferences{}});
    EXPECT_EQ(state.modal, std::optional<AppModal>(modal::Preferences{}));
    run(state, AppMenu{menu::SafetyInformation{}});
    EXPECT_EQ(state.modal, std::optional<AppModal>(modal::SafetyCaution{}));
    auto effects = run(state, AppMenu{menu::Website{}});
    ASSERT_EQ(count_effects<ui::effect::OpenUrl>(effects), 1U);
    EXPECT_EQ(effects[0].as<ui::effect::OpenUrl>()->url, homepage_url);
    // The outcome of opening the page comes back as a message of its own. False means that it
    // failed, and only this raises the toast.
    run(state, BrowserOpened{BrowserOpened::What::Homepage, false, {}});
    EXPECT_EQ(toast_texts(state).back(),
              "There was an error when trying to open the Velmora homepage");
    // About first asks for the system information through an effect.
    EXPECT_EQ(count_effects<ui::effect::QuerySystemInfo>(run(state, AppMenu{menu::About{}})), 1U);
}

// The chosen tab is kept inside the About dialog itself, so it goes when the dialog does, and
// choosing one needs no effects.
TEST(ModalActions, AUnitTabIsRememberedWhileAboutIsOpen) {
    AppState state;
    state.modal = modal::About{};
    const auto unit = DeviceIdentity::physical(not_reconnected_serial, Model::Kestavo4);
    EXPECT_TRUE(run(state, modal_msg(mm::About{about_message::SelectUnit{unit}})).empty());
    ASSERT_TRUE(state.modal);
    EXPECT_EQ(std::get<modal::About>(*state.modal).picked_unit, unit);
    // The same message for the licences that replaced it changes nothing.
    state.modal = modal::ThirdPartyLicenses{};
    // Sent late, after the licences took the dialog's place. It must neither bring About back nor
    // alter what is open.
    run(state, modal_msg(mm::About{about_message::SelectUnit{unit}}));
    EXPECT_EQ(state.modal, AppModal(modal::ThirdPartyLicenses{}));
}

// Only http and https addresses are handed to the browser. Another scheme, or text that is no
// address at all, produces no effect, but a log entry and one toast, so the user sees that the
// link did not work.
TEST(ModalActions, TheDownloadsLinkOpensOnlyWebPages) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://downloads.example.com/merovane", true},
        {"http://downloads.example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://downloads.example.com/", false},
        {"x-scheme-handler:run", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        AppState state;
        state.modal = modal::ApplicationUpdate{
            Boxed<self_update::UpdateDialogState>(self_update::UpdateDialogState{})};
        base::ScopedLogCapture logs;
        auto effects = run(state, modal_msg(mm::ApplicationUpdate{SelfUpdateDialogMessage(
                                      self_update_dialog_message::OpenDownloadsPage{c.url})}));
        ASSERT_EQ(count_effects<ui::effect::OpenUrl>(effects), c.opens ? 1U : 0U) << c.url;
        if (c.opens) {
            EXPECT_EQ(effects[0].as<ui::effect::OpenUrl>()->url, c.url);
            // No toast yet, as nothing is known about the outcome when the effect is returned.
            EXPECT_TRUE(state.toasts.empty());
            continue;
        }
        EXPECT_EQ(
            logs.with_message("Failed to open browser to show Merovane downloads page").size(), 1U)
            << c.url;
        ASSERT_EQ(toast_texts(state).size(), 1U) << c.url;
        EXPECT_EQ(toast_texts(state)[0], downloads_page_failed_text);
        EXPECT_TRUE(state.modal) << "the dialog stays";
    }
}

// The folder's path becomes a file URL: the space turns into %20, while the semicolon is allowed
// in a path and stays. The third slash is the root of the path itself.
TEST(ModalActions, LogFolderOpensAsAFileUrl) {
    AppState state;
    state.modal = modal::About{};
    auto effects = run(state, modal_msg(mm::About{about_message::OpenLogFolder{"/tmp/a b;rm"}}));
    ASSERT_EQ(count_effects<ui::effect::OpenUrl>(effects), 1U);
    EXPECT_EQ(effects[0].as<ui::effect::OpenUrl>()->url, "file:///tmp/a%20b;rm");
    // The report names the folder by its plain path, not by the URL.
    run(state, BrowserOpened{BrowserOpened::What::LogFolder, false, "/tmp/a b;rm"});
    EXPECT_EQ(toast_texts(state).back(), "There was an error when trying to open the log folder");
}

// The text depends on the error and on whether the model is known. Without a model it speaks of a
// device in general.
TEST(ConnectionProblem, Texts) {
    using dsp_device::device::OpenError;
    struct Case {
        std::optional<Model> model;
        OpenError error;
        std::string text;
    };
    // In the second case {1, 12} is the unit's firmware and {1, 9} the newest supported one. The
    // parts are whole numbers, so v1.12 is later than v1.9 although it would be smaller as a
    // decimal.
    const Case cases[] = {
        {std::nullopt, OpenError::InterfaceClaimed{},
         "A device was detected but a connection couldn't be made. Is it already connected to "
         "another instance of Merovane?"},
        {Model::Kestavo8, OpenError::FirmwareTooNew{Model::Kestavo8, {1, 12}, {1, 9}},
         "A Kestavo-8 with firmware v1.12 has been detected, which requires a more recent version "
         "of Merovane to operate. You are running Merovane 26.9.1, which supports firmware up to "
         "v1.9.\n\nPlease go to the Velmora website to download the latest version of Merovane to "
         "continue using your DSP."},
        {Model::Kestavo4, OpenError::UnsupportedModel{},
         "A Kestavo-4 has been detected, which this version of Merovane does not support.\n\n"
         "Please contact Velmora if you believe this is in error."},
        {Model::Kestavo8, OpenError::ModeDecode{"bad"},
         "A Kestavo-8 has been detected, but its data could not be loaded. Try reconnecting the "
         "device, or booting it in Recovery Mode."},
        {std::nullopt, OpenError::NotRecognised{},
         "A device has been detected but a connection couldn't be made.\n\nTry again, or consult "
         "the logs for more details."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connection_problem_text(c.model, c.error), c.text);
}

// A list of demo units only is said to have modifications; as soon as a physical unit is in it,
// the text speaks of unsaved changes.
TEST(UnsavedChangesText, NamesAndVerbs) {
    const auto k8 = DeviceIdentity::physical(not_reconnected_serial, Model::Kestavo8);
    const auto k4 = DeviceIdentity::physical(not_reconnected_serial, Model::Kestavo4);
    const auto d8 = DeviceIdentity::demo(Model::Kestavo8);
    const auto d4 = DeviceIdentity::demo(Model::Kestavo4);
    const std::string q = "\n\nAre you sure you wish to exit Merovane?";
    struct Case {
        std::vector<DeviceIdentity> units;
        std::string text;
    };
    // The verb follows the number of demo units, "has" for one and "have" for two. Units of the
    // same model are not merged, so two physical Kestavo-8 are named twice, and the last name is
    // joined by "and" without a comma.
    const Case cases[] = {
        {{d4}, "Your demo Kestavo-4 has modifications." + q},
        {{d8, d4}, "Your demo Kestavo-8 and demo Kestavo-4 have modifications." + q},
        {{k8, d8}, "You have unsaved changes for your Kestavo-8 and demo Kestavo-8." + q},
        {{k8, k8, k4}, "You have unsaved changes for your Kestavo-8, Kestavo-8 and Kestavo-4." + q},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen::modal::unsaved_changes_text(c.units), c.text);
}

// The list of texts follows the element tree, so it fixes the order of the buttons as well as
// their wording.
TEST(DialogViews, ConfirmationsPutCancelFirstAndCorrectTheTypo) {
    const auto d = screen::modal::device_modified_dialog(Model::Kestavo8);
    EXPECT_EQ(texts(*d.node()),
              (std::vector<std::string>{"Device Modified",
                                        "This demo Kestavo-8 has been modified.\n\nAre you sure "
                                        "you wish to close it?",
                                        "Cancel", "Close"}));
    // Each button sends the bare answer that mm::DeviceModified carries, false for Cancel and true
    // for Close.
    EXPECT_EQ(press<bool>(find_key(*d.node(), "cancel")), false);
    EXPECT_EQ(press<bool>(find_key(*d.node(), "confirm")), true);
    // There is no close button in the frame: the question is left only through one of its two
    // answers.
    EXPECT_EQ(find_key(*d.node(), "modal-close"), nullptr);
    EXPECT_EQ(d.node()->max_width, 400);
}

// Compares the frame's width and the presence of a close button for each dialog. The ones without
// it need an answer or are waiting for something to finish.
TEST(DialogViews, CloseButtonsWhereTheDialogsAllowThem) {
    struct Case {
        const char* what;
        AppModal dialog;
        bool close;
        float width;
    };
    // DeviceNotReconnected appears twice because its flag changes the form: no close button while
    // the unit may still return, one after the time-out.
    const Case cases[] = {
        {"preferences", modal::Preferences{}, true, 400},
        {"caution", modal::SafetyCaution{}, false, 450},
        {"licences", modal::ThirdPartyLicenses{}, true, 600},
        {"connection problem", modal::ConnectionProblem{"text"}, true, 400},
        {"in progress", modal::UpdateInProgress{not_reconnected_serial}, false, 350},
        {"waiting", modal::DeviceNotReconnected{ui::TimePoint{}, not_reconnected_serial, false},
         false, 350},
        {"not reconnected",
         modal::DeviceNotReconnected{ui::TimePoint{}, not_reconnected_serial, true}, true, 350},
        {"unsaved", modal::UnsavedChanges{{DeviceIdentity::demo(Model::Kestavo8)}}, false, 400},
        {"about", modal::About{}, true, 450},
        {"update",
         modal::ApplicationUpdate{
             Boxed<self_update::UpdateDialogState>(self_update::UpdateDialogState{})},
         true, 400},
    };
    const AppState state;
    for (const Case& c : cases) {
        const auto e = screen::modal::app_modal_view(c.dialog, state);
        const Node* frame = find_key(*e.node(), "modal-frame");
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(frame->max_width, c.width) << c.what;
        EXPECT_EQ(find_key(*e.node(), "modal-close") != nullptr, c.close) << c.what;
    }
    // A missing modal-close says nothing about other buttons, so the notice is also searched for
    // buttons of every kind.
    const auto waiting =
        screen::modal::update_in_progress_dialog(screen::modal::UpdateNoticeForm::InProgress);
    EXPECT_EQ(count_kind(*waiting.node(), Kind::Button), 0U) << "no way out while it runs";
}

// One flag is switched off and the other left at its default of true, so a dialog that mixed up
// the two would be noticed.
TEST(DialogViews, PreferencesShowTheStoredValues) {
    config::App app;
    app.check_for_updates_on_startup = false;
    app.log_level = config::LogLevel::Warn;
    const auto e = screen::modal::preferences_dialog(app);
    EXPECT_FALSE(find_key(*e.node(), "check-for-updates")->checked);
    EXPECT_TRUE(find_key(*e.node(), "show-safety-message")->checked);
    const Node* picks = find_key(*e.node(), "log-level");
    ASSERT_NE(picks, nullptr);
    // The node keeps its record in a std::any. The cast to a reference avoids a copy and throws if
    // the node holds another type of record.
    const auto& record = std::any_cast<const gui_widget::PickListRecord&>(picks->record);
    EXPECT_EQ(record.selected_text, "Warn");
    EXPECT_EQ(record.options.size(), 6U);
    // on_select takes the index of an option and gives back the message to send. Index 0 is
    // Default, so the order of the options is part of what is checked.
    EXPECT_EQ(std::any_cast<PreferencesMessage>(record.on_select(0)),
              PreferencesMessage(preferences_message::SetLogLevel{config::LogLevel::Default}));
}

TEST(ThirdPartyNotices, ComeFromTheLinkedPackages) {
    const std::string_view n = screen::modal::third_party_notices();
    // The title is exactly 19 characters long, so this requires it at the very start of the text.
    EXPECT_EQ(n.substr(0, 19), "THIRD-PARTY NOTICES");
    // Names are searched for without versions, so an updated package still passes. One that drops
    // out of the notices fails under its own name.
    for (std::string_view package :
         {"libqt6core6", "libusb-1.0", "libfmt", "libasio-dev", "libtomlplusplus",
          "nlohmann-json3-dev", "libkissfft", "libsodium", "libcurl", "libidn2", "fonts-open-sans",
          "fonts-font-awesome"})
        EXPECT_NE(n.find(package), std::string_view::npos) << package;
    EXPECT_NE(n.find("Summary of packages"), std::string_view::npos);
    EXPECT_NE(n.find("License texts"), std::string_view::npos);
}

} // namespace
} // namespace merovane::app
