// The application's map of units driven by messages alone: session events,
// per-unit messages, demo units and the command push, with their sound
// behaviours where the obvious reading would lose an answer or a flag.
#include "app_support.h"
#include "base/log_capture.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/default_profile.h"
#include "gui/app/app_action.h"
#include "gui/app/demo_units.h"
#include "gui/app/device_selector.h"
#include "gui/app/unit_commands.h"
#include "gui/app/update.h"
#include "gui/devices/device_events.h"
#include "gui/devices/devices.h"
#include "gui/devices/profile_files.h"
#include "gui/devices/routing.h"
#include "gui/screen/editor/filter_edit.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace merovane::app {
namespace {

namespace session = dsp_device::session;
namespace ev = session::event;
namespace nm = screen::normal_mode;
using devices::DeviceIdentity;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;

using apptest::ctx;
const dsp_protocol::SerialNumber serial_a{0x1111};
const dsp_protocol::SerialNumber serial_b{0x2222};
using testing::slot1;
using testing::slot2;

// Capabilities are derived from the model and firmware, so a test that changes the firmware must
// derive them again. With no upgrade status and no self-reset record, a unit made here brings up
// no notice of its own.
session::AttachedUnit attached(Model model = Model::Kestavo8) {
    session::AttachedUnit u;
    u.capabilities = dsp_device::capability::capabilities_for(model, {1, 9});
    u.firmware = {1, 9};
    u.model = model;
    return u;
}

// By default every slot is Valid and still waits for its ProfileRead, which is what holds back the
// connect notice. With all_read the slots are Empty instead.
std::shared_ptr<const session::LoadResult> normal_load(bool all_read = false) {
    session::LoadedUnit load;
    for (auto& s : load.slots)
        s = all_read ? dsp_protocol::SlotState{dsp_protocol::SlotState::Empty{}}
                     : dsp_protocol::SlotState{dsp_protocol::SlotState::Valid{}};
    return std::make_shared<const session::LoadResult>(load);
}

// The image is filled with 0xFF at exactly the size of a flash dump. The result of from_bytes is
// dereferenced unchecked, so the size must be right.
std::shared_ptr<const session::LoadResult> recovery_load() {
    auto bytes =
        std::make_shared<const base::Bytes>(dsp_protocol::FlashDump::size, std::uint8_t{0xFF});
    return std::make_shared<const session::LoadResult>(
        session::RecoveryLoad{*dsp_protocol::FlashDump::from_bytes(bytes), std::nullopt});
}

// The event is held through a shared pointer to const, so copies of the message share one event
// that no handler can change.
Session event(dsp_protocol::SerialNumber serial, session::DeviceEvent e) {
    return Session{std::make_shared<const session::SessionEvent>(serial, std::move(e))};
}

// Runs the message and every immediate message that follows, as the runtime
// would; returns the effects the tasks asked for.
using apptest::run;

// Attached has to come first, because a Loaded without it is ignored. Afterwards the unit is in
// the map but neither announced nor selected, since its profiles are still unread.
void connect(AppState& state, dsp_protocol::SerialNumber serial, Model model = Model::Kestavo8) {
    run(state, event(serial, ev::Attached{attached(model)}));
    run(state, event(serial, ev::Loaded{normal_load()}));
}

// The new name goes into the edited copy of the profile only; the stored name follows once a save
// has been answered.
nm::NormalModeMessage rename(ProfileId slot, std::string name) {
    return nm::message::Editor{
        nm::profile_view::Edit{slot, screen::editor::profile_edit::Profile{
                                         screen::editor::settings_edit::Name{std::move(name)}}}};
}

// For a demo unit this same control leads to an export to a file, which the demo tests below rely
// on.
nm::NormalModeMessage save(ProfileId slot) {
    return nm::message::Controls{{nm::ControlsKind::SaveProfile, slot.value(), {}}};
}

// The edit goes to slot 1, and the channel is passed on unchecked, so that a test can name a
// channel the unit does not have.
nm::NormalModeMessage output_edit(std::size_t channel, screen::editor::OutputFieldEdit edit) {
    return nm::message::Editor{nm::profile_view::Edit{
        slot1, screen::editor::profile_edit::Output{channel, std::move(edit)}}};
}

nm::NormalModeMessage input_edit(std::size_t channel, screen::editor::InputFieldEdit edit) {
    return nm::message::Editor{nm::profile_view::Edit{
        slot1, screen::editor::profile_edit::Input{channel, std::move(edit)}}};
}

// The result converts to both an output and an input field edit, so one helper serves both kinds
// of channel.
screen::editor::field_edit::OpenEditor open_editor(screen::editor::FilterEditorKind kind) {
    return {kind};
}

// The message is addressed by identity alone. It can be built for a unit that is not in the map,
// as the tests with a unit that has gone do.
Message for_unit(const DeviceIdentity& id, nm::NormalModeMessage m) {
    return devices::to_unit(id, std::move(m));
}

using apptest::toast_texts;

TEST(DeviceEvents, LoadedWithoutAttachedIsIgnoredWithAWarning) {
    // The capture must exist before the event runs, or the warning would be missed.
    base::ScopedLogCapture logs;
    AppState state;
    run(state, event(serial_a, ev::Loaded{normal_load()}));
    EXPECT_TRUE(state.devices->units.empty());
    EXPECT_EQ(
        logs.with_message("Device loaded before (or without) an Attached event; ignoring").size(),
        1U);
}

TEST(DeviceEvents, AnUpdateInProgressAtAttachOpensItsNotice) {
    // An upgrade status alone does not open the notice; its state decides. Receiving means the
    // update is still under way, while Committed leaves the user undisturbed.
    for (auto [state_byte, opens] : {std::pair{dsp_protocol::UpgradeState::Receiving, true},
                                     std::pair{dsp_protocol::UpgradeState::Committed, false}}) {
        AppState state;
        auto unit = attached();
        unit.upgrade_status = dsp_protocol::UpgradeStatus{};
        unit.upgrade_status->state = state_byte;
        run(state, event(serial_a, ev::Attached{unit}));
        EXPECT_EQ(state.modal == AppModal(modal::UpdateInProgress{serial_a}), opens);
    }
}

TEST(DeviceEvents, TheConnectNoticeWaitsForTheLastProfileRead) {
    AppState state;
    connect(state, serial_a);
    const auto id = DeviceIdentity::physical(serial_a, Model::Kestavo8);
    // The unit is already in the map, yet there is no toast and no selection: being loaded is not
    // the same as being ready.
    ASSERT_TRUE(state.devices->units.contains(id));
    EXPECT_TRUE(state.toasts.empty());
    EXPECT_FALSE(state.selected_device);
    auto profile = std::make_shared<const dsp_protocol::DeviceProfile>(
        dsp_protocol::default_channels(Model::Kestavo8));
    // The check comes before each read, the last one included, so the toast can only come from the
    // read that completes the set.
    for (auto slot : ProfileId::iter()) {
        EXPECT_TRUE(state.toasts.empty()) << "before slot " << int(slot.value());
        run(state, event(serial_a, ev::ProfileRead{slot, profile}));
    }
    EXPECT_EQ(toast_texts(state), std::vector<std::string>{"Kestavo-8 connected"});
    EXPECT_EQ(state.selected_device, id);
    // Once per connection.
    run(state, event(serial_a, ev::ProfileRead{slot1, profile}));
    // Reading slot 1 again on a ready unit must not announce it a second time.
    EXPECT_EQ(state.toasts.size(), 1U);
}

TEST(DeviceEvents, LoadedIntoOneMapRemovesTheUnitFromTheOther) {
    AppState state;
    connect(state, serial_a);
    // One map is keyed by identity, the other by serial number, so nothing in the keys stops a
    // unit from being in both. The selector's list draws on both maps, and a unit left behind
    // would show up twice. No second Attached is needed between the loads.
    run(state, event(serial_a, ev::Loaded{recovery_load()}));
    EXPECT_TRUE(state.devices->units.empty());
    EXPECT_TRUE(state.devices->recovery_units.contains(serial_a));
    EXPECT_EQ(sorted_device_keys(state).size(), 1U);

    // The way back has to clean up the recovery map in the same manner.
    run(state, event(serial_a, ev::Loaded{normal_load()}));
    EXPECT_FALSE(state.devices->recovery_units.contains(serial_a));
    EXPECT_EQ(state.devices->units.size(), 1U);
    EXPECT_EQ(sorted_device_keys(state).size(), 1U);
}

TEST(DeviceEvents, ADetachAfterAnUpgradeWriteIsRememberedUntilTheNextLoad) {
    AppState state;
    connect(state, serial_a);
    const auto id = DeviceIdentity::physical(serial_a, Model::Kestavo8);
    // The flag is set by hand in place of a whole upgrade. It turns the next detach from a plain
    // disconnect into a wait for the unit to return.
    state.devices->units.at(id).upgrade_written = true;
    run(state, event(serial_a, ev::Detached{}));
    EXPECT_TRUE(state.devices->upgrade_reconnects.contains(serial_a));
    ASSERT_TRUE(state.modal);
    EXPECT_TRUE(std::holds_alternative<modal::DeviceNotReconnected>(*state.modal));
    // A detach while it is away gives nothing and keeps the record.
    run(state, event(serial_a, ev::Detached{}));
    EXPECT_TRUE(state.devices->upgrade_reconnects.contains(serial_a));

    // Back on the bus with nothing in progress, but not yet loaded: the
    // notice waits until the unit is ready.
    state.modal = modal::DeviceNotReconnected{{}, serial_a, false};
    base::ScopedLogCapture logs;
    run(state, event(serial_a, ev::Attached{attached()}));
    EXPECT_EQ(state.modal, AppModal(modal::DeviceNotReconnected{{}, serial_a, false}));
    run(state, event(serial_a, ev::Loaded{normal_load()}));
    // The load, not the attach, uses up the record. It also marks the connection as not fresh,
    // because the unit is only coming back from its upgrade.
    EXPECT_FALSE(state.devices->upgrade_reconnects.contains(serial_a));
    EXPECT_FALSE(state.devices->units.at(id).fresh_connect);
    auto profile = std::make_shared<const dsp_protocol::DeviceProfile>(
        dsp_protocol::default_channels(Model::Kestavo8));
    for (auto slot : ProfileId::iter())
        run(state, event(serial_a, ev::ProfileRead{slot, profile}));
    EXPECT_FALSE(state.modal) << "closed once the unit is ready";
    // With the record used up, the next connection counts as a fresh one again.
    connect(state, serial_a);
    EXPECT_TRUE(state.devices->units.at(id).fresh_connect);
}

// What the user and the log are told when a unit is ready: the newer
// firmware this build carries, the unit that must be seen at once, and the
// unit's own record of restarting itself.
TEST(DeviceEvents, TheConnectNoticesOfAReadyUnit) {
    // The second set below refers to these bytes through a span, which owns nothing, so the array
    // has to outlive the state.
    static const std::uint8_t image[4] = {1, 2, 3, 4};
    AppState state;
    // Two sets are carried, 1.1 and 1.9, and the newer one counts. serial_b runs 1.9 and gets no
    // offer; serial_a, attached below with 1.8, is offered 1.9.
    state.devices->carried_firmware.kestavo8_sets = {
        {image, std::nullopt, {1, 1}}, {image, std::span<const std::uint8_t>(image), {1, 9}}};
    connect(state, serial_b);
    auto profile = std::make_shared<const dsp_protocol::DeviceProfile>(
        dsp_protocol::default_channels(Model::Kestavo8));
    for (auto slot : ProfileId::iter())
        run(state, event(serial_b, ev::ProfileRead{slot, profile}));
    EXPECT_EQ(toast_texts(state), std::vector<std::string>{"Kestavo-8 connected"})
        << "a unit on the newest firmware is offered nothing";

    // The capture starts once serial_b is ready, so the records counted below come from serial_a.
    base::ScopedLogCapture logs;
    auto older = attached();
    // attached() derived the capabilities for firmware 1.9, so they are replaced together with the
    // version to keep the two in step.
    older.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 8});
    older.firmware = {1, 8};
    older.upgrade_status = dsp_protocol::UpgradeStatus{};
    older.upgrade_status->state = dsp_protocol::UpgradeState::Receiving;
    // After the kind come its raw number 2, the restart count 3, the uptime of 61000 ms and 5
    // abandoned transfers. The last three are looked up in the log below.
    older.self_reset = dsp_device::capability::SelfResetRecord{
        dsp_device::capability::SelfResetKind::Kind1, 2, 3, 61000, 5};
    run(state, event(serial_a, ev::Attached{older}));
    EXPECT_EQ(state.modal, AppModal(modal::UpdateInProgress{serial_a}));
    run(state, event(serial_a, ev::Loaded{normal_load()}));
    // An update running on it: announced before its profiles are read,
    // shown in place of the unit that was, and its notice closed.
    EXPECT_EQ(toast_texts(state),
              (std::vector<std::string>{"Kestavo-8 connected", "Kestavo-8 connected",
                                        "Firmware v1.9 is available for your Kestavo-8 - open "
                                        "\"Device > Firmware\u2026\" to install it"}));
    // serial_b was selected until now. A unit with an update running takes the selection from it
    // on Loaded, without waiting for any ProfileRead.
    EXPECT_EQ(state.selected_device, DeviceIdentity::physical(serial_a, Model::Kestavo8));
    EXPECT_FALSE(state.modal);

    const auto restarted =
        logs.with_message("The unit restarted itself since it was powered on: its liveness "
                          "supervisor found a task that had stopped responding");
    ASSERT_EQ(restarted.size(), 1U);
    EXPECT_EQ(base::field_text(*restarted[0].find("count")), "3");
    EXPECT_EQ(base::field_text(*restarted[0].find("uptime_ms")), "61000");
    const auto abandoned = logs.with_message(
        "The unit has abandoned control transfers a host left unfinished since it was powered on");
    ASSERT_EQ(abandoned.size(), 1U);
    EXPECT_EQ(base::field_text(*abandoned[0].find("abandoned")), "5");
}

TEST(DeviceEvents, AnUpgradePhaseForAUnitNotShownNamesThePhase) {
    base::ScopedLogCapture logs;
    AppState state;
    // No unit was attached, so there is nothing to draw the phase on. It goes to the log, where
    // the field must hold the name of the phase.
    run(state, event(serial_a, ev::UpgradeProgress{dsp_device::capability::firmware::UpgradePhase{
                                   dsp_device::capability::firmware::phase::Committed{}}}));
    const auto lines =
        logs.with_message("Upgrade phase for a device not in normal mode; not drawn");
    ASSERT_EQ(lines.size(), 1U);
    ASSERT_TRUE(lines[0].find("phase"));
    EXPECT_EQ(base::field_text(*lines[0].find("phase")), "Committed");
}

TEST(DeviceEvents, ADetachedUnitHandsTheSelectionOn) {
    AppState state;
    // Neither unit has had its profiles read, so neither is selected by itself and the test has to
    // select serial_b by hand.
    connect(state, serial_b);
    connect(state, serial_a);
    select_device(state, DeviceIdentity::physical(serial_b, Model::Kestavo8));
    // Removing the selected unit must not leave the selection pointing at it; the remaining unit
    // takes over.
    run(state, event(serial_b, ev::Detached{}));
    EXPECT_EQ(state.selected_device, DeviceIdentity::physical(serial_a, Model::Kestavo8));
    EXPECT_EQ(toast_texts(state).back(), "Kestavo-8 disconnected");
    // The unknown serial resolves a notice about it.
    state.modal = modal::UpdateInProgress{serial_b};
    run(state, event(serial_b, ev::Detached{}));
    EXPECT_FALSE(state.modal);
}

TEST(DeviceEvents, ReducedSpeedReadFailuresAlsoTellTheUser) {
    AppState state;
    connect(state, serial_a);
    dsp_device::device::DeviceError error{dsp_device::device::DeviceError::ReducedUsbSpeed{}};
    // The failure does two things: slot 2 becomes Unreadable, and this kind of error also opens a
    // dialog, since it concerns the connection and not just the one slot.
    run(state, event(serial_a, ev::ProfileReadFailed{slot2, error}));
    const auto& unit = state.devices->units.at(DeviceIdentity::physical(serial_a, Model::Kestavo8));
    EXPECT_TRUE(std::holds_alternative<nm::slot::Unreadable>(unit.profiles.at(slot2)));
    ASSERT_TRUE(state.modal);
    const auto* problem = std::get_if<modal::ConnectionProblem>(&*state.modal);
    ASSERT_NE(problem, nullptr);
    const std::string text = error.to_string();
    // An empty text would make substr(1) throw, so this is asserted before the comparison.
    ASSERT_FALSE(text.empty());
    // The dialog shows the error's own text with the first letter in upper case, so the remainder
    // and the first letter are compared separately.
    EXPECT_EQ(problem->text.substr(1), text.substr(1));
    EXPECT_EQ(problem->text[0], static_cast<char>(std::toupper(text[0])));
}

TEST(DeviceEvents, ARejectionForARecoveryUnitReachesRecoveryMode) {
    AppState state;
    run(state, event(serial_a, ev::Attached{attached()}));
    run(state, event(serial_a, ev::Loaded{recovery_load()}));
    // A restart in flight ends with the rejection and the user is told.
    state.devices->recovery_units.at(serial_a).operation =
        screen::recovery_mode::operation::Restart{};
    // The event names only the serial number. The unit is in the recovery map and not among the
    // normal ones, so the rejection has to be routed there to end the operation.
    run(state, event(serial_a, ev::CommandRejected{session::CommandRejection::QueueFull, 7}));
    EXPECT_FALSE(state.devices->recovery_units.at(serial_a).operation);
    ASSERT_FALSE(state.toasts.empty());
    EXPECT_EQ(state.toasts.back().text,
              "Your device could not be restarted. Please turn it off and on again");
}

TEST(DeviceEvents, ARecoveryExportAnsweredAfterTheUnitLeftStillEndsTheFileDialog) {
    struct Case {
        const char* name;
        bool unplugged;
    };
    for (const Case& c : {Case{"still in recovery", false}, Case{"unplugged", true}}) {
        SCOPED_TRACE(c.name);
        AppState state;
        run(state, event(serial_a, ev::Attached{attached()}));
        run(state, event(serial_a, ev::Loaded{recovery_load()}));
        ASSERT_EQ(state.devices->recovery_units.count(serial_a), 1U);
        // The flag is set by hand in place of starting an export, as if the dialog were open when
        // the answer comes.
        state.file_dialog_open = true;
        if (c.unplugged) {
            run(state, event(serial_a, ev::Detached{}));
            ASSERT_EQ(state.devices->recovery_units.count(serial_a), 0U);
        }
        // The answer is addressed with the full identity, although recovery units are kept by
        // serial number. In the second case it finds no unit at all and must clear the flag all
        // the same.
        run(state, devices::to_unit(DeviceIdentity::physical(serial_a, Model::Kestavo8),
                                    screen::recovery_mode::RecoveryModeMessage(
                                        screen::recovery_mode::message::ProfileSavedToDisk{
                                            file_ops::ExportSaved{"/tmp/profile_1.dat"}, slot1})));
        // Left set, every later import and export would be ignored.
        EXPECT_FALSE(state.file_dialog_open);
    }
}

// A handle whose one unit has a command channel of `capacity` places.
struct Handle {
    session::SessionHandle handle;
    // Keeping the receiver here keeps the command channel open. Were it dropped, a push would meet
    // a closed channel instead of a full one.
    base::mpsc::Receiver<session::CommandEnvelope> commands;
};
Handle handle_with_channel(dsp_protocol::SerialNumber serial, std::size_t capacity) {
    Handle h;
    h.handle.command_senders = std::make_shared<session::CommandRouter<session::CommandEnvelope>>();
    // Every handle gets a new counter, so the request numbers a test expects start from 0.
    h.handle.request_counter = std::make_shared<session::RequestCounter>();
    auto [sender, receiver] = base::mpsc::channel<session::CommandEnvelope>(capacity);
    h.handle.command_senders->insert(serial, session::DeviceKey{1, 1}, sender);
    h.commands = std::move(receiver);
    // The event channel is closed: a synthetic event tried on it would be lost.
    auto events = base::mpsc::channel<session::SessionEvent>(1);
    // Only the sender is kept. The receiver goes out of scope when the function returns, and that
    // is what closes the event channel.
    h.handle.events = events.sender;
    return h;
}

// The update's command sent as the runtime sends it: what the performer
// hands back (a rejection it could not queue, or nothing).
std::optional<session::SessionEvent> sent_by_runtime(const Task& task) {
    ui::EffectRegistry registry;
    register_unit_commands(registry);
    std::optional<session::SessionEvent> out;
    int sent = 0;
    // Other effects of the task are passed over; only the unit command is handed to its registered
    // performer.
    for (const ui::AnyEffect& e : task.effects()) {
        if (!e.as<SubmitUnitCommand>())
            continue;
        ++sent;
        // The callback writes to a local by reference, so the performer has to answer before
        // perform returns. any_cast needs the exact type, optional included, or it throws.
        registry.find(e.type())->perform(e, [&out](std::any o) {
            out = std::any_cast<std::optional<session::SessionEvent>>(std::move(o));
        });
    }
    // An empty result means the command was queued, but it would look the same if no command had
    // been sent. The count tells the two apart.
    EXPECT_EQ(sent, 1) << "one command for the runtime to send";
    return out;
}

TEST(CommandPush, AFullChannelIsAnsweredThroughTheApplicationsOwnQueue) {
    AppState state;
    connect(state, serial_a);
    // With one place in the channel, the first command fills it and the second is turned away, as
    // nothing takes commands out in between.
    Handle h = handle_with_channel(serial_a, 1);
    // SessionReady hands the state its way to send. Without it a command would be answered at once
    // as detached, as the next test shows.
    run(state, Session{std::make_shared<const session::SessionEvent>(ev::SessionReady{h.handle})});
    const auto id = DeviceIdentity::physical(serial_a, Model::Kestavo8);

    // The update only asks: nothing is queued until the runtime sends it.
    const Task first = update(state, ctx, for_unit(id, nm::message::SetVolume{10}));
    EXPECT_TRUE(apptest::immediate_messages(first).empty());
    EXPECT_FALSE(h.commands.try_recv().has_value());
    EXPECT_FALSE(sent_by_runtime(first).has_value()) << "queued";
    // A queued command is not an outcome yet. The count rises only when an answer reaches the
    // unit.
    EXPECT_EQ(state.devices->units.at(id).outcomes_received, 0U);
    // The second push finds the channel full: its rejection reaches the
    // unit although the session's event channel is closed.
    const auto rejection =
        sent_by_runtime(update(state, ctx, for_unit(id, nm::message::SetVolume{12})));
    ASSERT_TRUE(rejection.has_value());
    const auto* rejected = std::get_if<ev::CommandRejected>(&rejection->unit()->event);
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(rejected->reason, session::CommandRejection::QueueFull);
    // The queued command took number 0 and the rejected one number 1, so an answer can be matched
    // to its command even when the command never left.
    EXPECT_EQ(rejected->request, 1U) << "the rejected push still took its number";
    // The rejection is fed back as an ordinary session event, the way the runtime would do it, and
    // only then counts as received.
    run(state, Session{std::make_shared<const session::SessionEvent>(*rejection)});
    EXPECT_EQ(state.devices->units.at(id).outcomes_received, 1U);
}

TEST(CommandPush, WithoutASessionTheCommandIsAnsweredAsDetached) {
    AppState state;
    connect(state, serial_a);
    const auto id = DeviceIdentity::physical(serial_a, Model::Kestavo8);
    // No SessionReady has come, so there is no channel to send on. The answer is an immediate
    // message, which run follows, and the outcome is there when the call returns.
    run(state, for_unit(id, nm::message::SetVolume{10}));
    EXPECT_EQ(state.devices->units.at(id).outcomes_received, 1U);
}

TEST(DemoUnits, CommandsAreAnsweredLocally) {
    AppState state;
    create_demo_device(state, ctx, Model::Kestavo8);
    const auto id = DeviceIdentity::demo(Model::Kestavo8);
    // Calling update alone shows the task itself: no effect for the runtime, one message that
    // answers the command.
    const Task t = update(state, ctx, for_unit(id, nm::message::SetVolume{30}));
    EXPECT_TRUE(t.effects().empty());
    ASSERT_EQ(apptest::immediate_messages(t).size(), 1U) << "the local answer";
    // The task above was only inspected and its message never delivered. The command is therefore
    // run again in full, and the count ends at 1, not 2.
    run(state, for_unit(id, nm::message::SetVolume{30}));
    EXPECT_EQ(state.devices->units.at(id).volume, 30);
    EXPECT_EQ(state.devices->units.at(id).outcomes_received, 1U);
}

TEST(DemoUnits, CreatingClosingAndSelectionFollowTheSelectorOrder) {
    AppState state;
    run(state, DeviceSelector{selector::NewDemo{Model::Kestavo8}});
    // A demo's identity is its model, so the second Kestavo-8 adds no entry, as the list below
    // shows, although the toast appears again.
    run(state, DeviceSelector{selector::NewDemo{Model::Kestavo8}});
    run(state, DeviceSelector{selector::NewDemo{Model::Kestavo4}});
    EXPECT_EQ(toast_texts(state),
              (std::vector<std::string>{"Demo Kestavo-8 created", "Demo Kestavo-8 created",
                                        "Demo Kestavo-4 created"}));
    connect(state, serial_a);
    // Physical units come before demo units, whatever the order in which they were added.
    EXPECT_EQ(sorted_device_keys(state),
              (std::vector<DeviceIdentity>{DeviceIdentity::physical(serial_a, Model::Kestavo8),
                                           DeviceIdentity::demo(Model::Kestavo8),
                                           DeviceIdentity::demo(Model::Kestavo4)}));
    state.devices->editor_channel = 7;
    // Output 7 does not exist on a Kestavo-4, whose outputs are 0 to 3, so the channel is brought
    // down to 3.
    run(state, DeviceSelector{selector::Select{DeviceIdentity::demo(Model::Kestavo4)}});
    EXPECT_EQ(state.devices->editor_channel, 3U);
    run(state, DeviceSelector{selector::CloseDemo{Model::Kestavo4}});
    // The selection goes to the physical unit at the head of the list, not to the other demo next
    // to the closed one.
    EXPECT_EQ(state.selected_device, DeviceIdentity::physical(serial_a, Model::Kestavo8));
    EXPECT_EQ(toast_texts(state).back(), "Demo Kestavo-4 closed");
}

TEST(DemoUnits, EveryWayTheSelectionMovesKeepsTheChannelOnTheUnit) {
    // Closing the shown Kestavo-8 at its last output hands the selection to
    // a Kestavo-4, which has four.
    AppState closing;
    run(closing, DeviceSelector{selector::NewDemo{Model::Kestavo4}});
    // Created last, the Kestavo-8 is the one shown, and 7 is its last output. Closing it below
    // therefore moves the selection.
    run(closing, DeviceSelector{selector::NewDemo{Model::Kestavo8}});
    closing.devices->editor_channel = 7;
    run(closing, DeviceSelector{selector::CloseDemo{Model::Kestavo8}});
    EXPECT_EQ(closing.selected_device, DeviceIdentity::demo(Model::Kestavo4));
    EXPECT_EQ(closing.devices->editor_channel, 3U);

    // A new demo Kestavo-4 is shown at once.
    AppState creating;
    run(creating, DeviceSelector{selector::NewDemo{Model::Kestavo8}});
    creating.devices->editor_channel = 7;
    run(creating, DeviceSelector{selector::NewDemo{Model::Kestavo4}});
    EXPECT_EQ(creating.selected_device, DeviceIdentity::demo(Model::Kestavo4));
    // The same limit applies when the selection moves through a creation and not through a close.
    EXPECT_EQ(creating.devices->editor_channel, 3U);
}

TEST(DemoUnits, ClosingTheLastUnitClosesTheFilterEditor) {
    AppState state;
    // The window id is set by hand, as if the editor had been opened, so the close effect can be
    // matched to it.
    state.filter_editor_window = ui::WindowId{5};
    create_demo_device(state, ctx, Model::Kestavo8);
    const auto effects = run(state, DeviceSelector{selector::CloseDemo{Model::Kestavo8}});
    EXPECT_FALSE(state.selected_device);
    ASSERT_EQ(effects.size(), 1U);
    EXPECT_EQ(*effects[0].as<ui::effect::CloseWindow>(), ui::effect::CloseWindow{ui::WindowId{5}});
}

// A profile the unit could not hold is not exported, and the user is told
// the export failed (not that a save to the unit did).
TEST(DemoUnits, AnInvalidProfileIsNotExported) {
    AppState state;
    create_demo_device(state, ctx, Model::Kestavo8);
    const auto id = DeviceIdentity::demo(Model::Kestavo8);
    run(state,
        for_unit(
            id,
            nm::message::Editor{nm::profile_view::Edit{
                slot1,
                screen::editor::profile_edit::Profile{screen::editor::settings_edit::DacFilterShape{
                    dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple}}}}));
    base::ScopedLogCapture logs;
    // The profile is checked before any dialog is requested: there is no effect, and the flag
    // stays clear, so a later export is not blocked.
    const auto effects = run(state, for_unit(id, save(slot1)));
    EXPECT_TRUE(effects.empty());
    EXPECT_FALSE(state.file_dialog_open);
    EXPECT_EQ(toast_texts(state).back(), "Failed to export profile as it was invalid");
    const auto lines = logs.with_message("Failed to export profile as it was invalid");
    ASSERT_EQ(lines.size(), 1U);
    ASSERT_TRUE(lines[0].find("error"));
    EXPECT_EQ(base::field_text(*lines[0].find("error")),
              "[InvalidDacFilterShape(LinearPhaseFastRollOffLowRipple)]");
}

TEST(DemoUnits, AnExportStoresOnlyTheExportedSnapshot) {
    AppState state;
    create_demo_device(state, ctx, Model::Kestavo8);
    const auto id = DeviceIdentity::demo(Model::Kestavo8);
    run(state, for_unit(id, rename(slot1, "Living room")));
    // The suggested file name comes from the edited name, although that name has not been stored
    // yet.
    const auto effects = run(state, for_unit(id, save(slot1)));
    ASSERT_EQ(effects.size(), 1U);
    const auto* export_effect = effects[0].as<devices::ExportProfileFile>();
    ASSERT_NE(export_effect, nullptr);
    EXPECT_EQ(export_effect->stem, "Living room");
    EXPECT_TRUE(state.file_dialog_open);
    // A second click while the dialog is open is ignored.
    EXPECT_TRUE(run(state, for_unit(id, save(slot1))).empty());
    // Edited while the (non-modal) save dialog is open.
    run(state, for_unit(id, rename(slot1, "Kitchen")));

    // The answer carries the profile as it was when the export began: the demo's default channels
    // with the name "Living room", without the later "Kitchen".
    auto snapshot = std::make_shared<const dsp_protocol::DeviceProfile>([] {
        auto p = dsp_protocol::default_channels(Model::Kestavo8);
        p.meta.name = *dsp_protocol::ProfileName::from_text("Living room");
        return p;
    }());
    run(state,
        devices::to_unit(id, devices::device_message::ProfileSavedToDisk{
                                 file_ops::ExportSaved{"/tmp/Living room.dat"}, slot1, snapshot}));
    EXPECT_FALSE(state.file_dialog_open);
    EXPECT_EQ(toast_texts(state).back(), "Profile 1 saved to \"/tmp/Living room.dat\"");
    const auto& loaded = std::get<nm::slot::Loaded>(state.devices->units.at(id).profiles.at(slot1));
    // The stored state is taken from the snapshot. Taking it from the editor would mark "Kitchen"
    // as saved although no file holds it.
    EXPECT_EQ(loaded.editor.stored_name.text(), "Living room");
    EXPECT_TRUE(nm::profile_has_unapplied_changes(loaded.editor))
        << "the later edit is still unsaved";
    // The unsaved edit makes the close ask first. Without a change the demo would go at once, as
    // in the earlier demo tests.
    run(state, DeviceSelector{selector::CloseDemo{Model::Kestavo8}});
    EXPECT_EQ(state.modal, AppModal(modal::DeviceModified{Model::Kestavo8}));
    // The answer false keeps the unit. Closing has to be requested again, and only the answer true
    // removes it despite the unsaved edit.
    run(state, ConfirmCloseDemo{Model::Kestavo8, false});
    EXPECT_TRUE(state.devices->units.contains(id));
    run(state, DeviceSelector{selector::CloseDemo{Model::Kestavo8}});
    run(state, ConfirmCloseDemo{Model::Kestavo8, true});
    EXPECT_FALSE(state.devices->units.contains(id));
}

TEST(ProfileFiles, EveryOutcomeClearsTheFileDialogFlagEvenForAUnitThatHasGone) {
    const auto gone = DeviceIdentity::physical(serial_b, Model::Kestavo8);
    // The three messages take different routes: an export from a normal unit, an export from
    // recovery mode and an import. Each has to clear the flag before or without finding its unit.
    const std::vector<Message> outcomes{
        devices::to_unit(gone,
                         devices::device_message::ProfileSavedToDisk{file_ops::ExportCancelled{},
                                                                     slot1, nullptr}),
        devices::to_unit(gone, screen::recovery_mode::RecoveryModeMessage(
                                   screen::recovery_mode::message::ProfileSavedToDisk{
                                       file_ops::ExportCancelled{}, slot1})),
        for_unit(gone, nm::message::ProfileImported{slot1, file_ops::ImportCancelled{}, {}}),
    };
    for (const auto& m : outcomes) {
        AppState state;
        state.file_dialog_open = true;
        run(state, m);
        EXPECT_FALSE(state.file_dialog_open);
        // Cancelling is the user's own choice, so it is not reported.
        EXPECT_TRUE(state.toasts.empty());
    }
}

TEST(ProfileFiles, AFilterFileChosenForAUnitThatHasGoneEndsTheFileDialog) {
    namespace fed = filter_editor;
    namespace pe = screen::editor::profile_edit;
    namespace fe = screen::editor::field_edit;
    const auto gone = DeviceIdentity::physical(serial_b, Model::Kestavo8);
    const std::filesystem::path chosen("/tmp/filters.txt");
    // A chosen filter file arrives as a profile edit, not as a message of its own. With no unit to
    // apply the edit to, the end of the dialog still has to be noticed, for output filters and
    // input filters alike.
    const std::vector<screen::editor::ProfileEdit> answers{
        pe::Output{4, fe::EqFilters{fed::EqFiltersMessage(
                          fed::eq_filters::NewFilter{fed::new_filter::FilePicked{chosen}})}},
        pe::Input{0, fe::Fir{fed::FirEditorMessage(fed::fir::FilePicked{chosen})}},
    };
    for (const auto& answer : answers) {
        AppState state;
        state.file_dialog_open = true;
        run(state, for_unit(gone, nm::message::Editor{nm::profile_view::Edit{slot1, answer}}));
        // Left set, every later import and export on any unit opens nothing.
        EXPECT_FALSE(state.file_dialog_open);
    }
}

TEST(ProfileFiles, StemsAndImportTexts) {
    EXPECT_EQ(devices::export_stem("", slot2), "Profile 2");
    EXPECT_EQ(devices::export_stem("Living room", slot2), "Living room");
    // Both kinds of path separator become underscores, so a profile name cannot lead out of the
    // chosen folder: "../a/b\c" turns into ".._a_b_c".
    EXPECT_EQ(devices::export_stem("../a/b\\c", slot2), ".._a_b_c");
    // Two dots alone contain no separator to replace but still name the parent folder, so the
    // slot's default name is used.
    EXPECT_EQ(devices::export_stem("..", slot2), "Profile 2");

    struct Case {
        file_ops::ImportOutcome outcome;
        std::optional<std::string> text;
    };
    const std::filesystem::path p = "/x/p.dat";
    // A cancelled import has no text at all, which differs from an empty one. Imported holds no
    // path here, so its text uses the path given as the last argument. A failed read is reported
    // without its cause.
    const Case cases[] = {
        {file_ops::ImportCancelled{}, std::nullopt},
        {file_ops::Imported{}, "Imported \"/x/p.dat\" to profile 2"},
        {file_ops::ImportRejected{p, file_ops::IncorrectModel{}},
         "Failed to import profile from \"/x/p.dat\" - incorrect DSP model"},
        {file_ops::ImportRejected{p, file_ops::UnsupportedSchemaVersion{7}},
         "Failed to import profile from \"/x/p.dat\" - unsupported schema version (7)"},
        {file_ops::ImportRejected{p, file_ops::InvalidChannelCount{5}},
         "Failed to import profile from \"/x/p.dat\" - incorrect channel count (found 5)"},
        {file_ops::ImportRejected{p, file_ops::Decode{}},
         "Failed to import profile from \"/x/p.dat\" - unable to decode data"},
        {file_ops::ImportReadFailed{p, nullptr},
         "Failed to import profile from \"/x/p.dat\" as the file couldn't be read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devices::import_outcome_text(Model::Kestavo8, slot2, c.outcome, p), c.text);
}

TEST(Routing, ChannelIndicesOutOfRangeAreIgnored) {
    AppState state;
    create_demo_device(state, ctx, Model::Kestavo4);
    const auto id = DeviceIdentity::demo(Model::Kestavo4);
    // A Kestavo-4 has outputs 0 to 3 and inputs 0 and 1.
    EXPECT_TRUE(
        run(state, for_unit(id, output_edit(4, open_editor(screen::editor::FilterEditorKind::Eq))))
            .empty());
    EXPECT_TRUE(
        run(state, for_unit(id, input_edit(2, open_editor(screen::editor::FilterEditorKind::Eq))))
            .empty());
    EXPECT_FALSE(state.filter_editor_window);
    const auto opened =
        run(state,
            for_unit(id, output_edit(3, open_editor(screen::editor::FilterEditorKind::Crossover))));
    // Output 3 is the last valid one. It opens the window, and the shared editor channel moves to
    // it.
    ASSERT_EQ(opened.size(), 1U);
    const auto* open = opened[0].as<ui::effect::OpenWindow>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->settings.min_size, (ui::ScreenSize{1024, 768}));
    EXPECT_EQ(state.devices->editor_channel, 3U);

    using Sel = devices::device_message::FilterEditorSelection;
    auto select = [&](Sel s) { run(state, devices::to_unit(id, s)); };
    select(Sel{Sel::Kind::SetChannel, 0, 99});
    EXPECT_EQ(state.devices->editor_channel, 3U);
    select(Sel{Sel::Kind::SetEditorType, 9, 0});
    EXPECT_EQ(state.devices->editor_type, devices::EditorType::Crossover);
    // The editor leaves the outputs while on channel 3, which no input has, and ends on channel 0.
    select(Sel{Sel::Kind::SetOutput, 0, 0});
    EXPECT_EQ(state.devices->editor_channel, 0U);
    EXPECT_FALSE(state.devices->editor_output);
    select(Sel{Sel::Kind::SetEditorType, 2, 0});
    EXPECT_TRUE(state.devices->editor_output) << "crossovers exist on outputs only";
}

TEST(Routing, LoadEstimatesFollowProfileChangesOnly) {
    AppState state;
    create_demo_device(state, ctx, Model::Kestavo8);
    const auto id = DeviceIdentity::demo(Model::Kestavo8);
    auto& unit = state.devices->units.at(id);
    // Moved behind the estimates' back: only a profile change recomputes them.
    unit.profiles.shown_slot = *dsp_protocol::ProfileId::from_byte(2);
    // The demo's answers (a CommandResult each, which does recompute) are
    // left out.
    (void)update(state, ctx, for_unit(id, nm::message::SetVolume{3}));
    (void)update(state, ctx, for_unit(id, nm::message::ToggleMute{}));
    // Slot 2 is shown by now, but volume and mute leave the profiles alone, so the estimates still
    // belong to slot 1.
    EXPECT_EQ(unit.load_estimates.slot.value(), 1U);
    // The edit is made in slot 1, yet the new estimates are for slot 2: a profile change
    // recomputes them for the slot that is shown.
    run(state, for_unit(id, rename(slot1, "x")));
    EXPECT_EQ(unit.load_estimates.slot.value(), 2U);
    EXPECT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(unit.load_estimates.edited));
    // Choosing another slot recomputes the estimates as well, although no profile content changes.
    run(state, for_unit(id, nm::message::Editor{nm::profile_view::SelectSlot{
                                *dsp_protocol::ProfileId::from_byte(3)}}));
    EXPECT_EQ(unit.load_estimates.slot.value(), 3U);
}

TEST(Replay, TheSameMessageOnEqualStatesGivesTheSameResult) {
    AppState state;
    connect(state, serial_a);
    // The copy must not share its units with the original. If the first run emptied both, the
    // second would find nothing to detach and give no matching toast.
    AppState copy = state;
    const Message m = event(serial_a, ev::Detached{});
    run(state, m);
    run(copy, m);
    EXPECT_EQ(state.devices->units.size(), copy.devices->units.size());
    EXPECT_TRUE(state.devices->units.empty());
    EXPECT_EQ(toast_texts(state), toast_texts(copy));
    EXPECT_EQ(state.toasts.size(), 1U);
}

TEST(AppActions, LoadFailuresAndNoticesRespectTheOpenDialog) {
    using dsp_device::device::DeviceError;
    // The error passed in does not show up in the expected text, which names only the model and
    // what the user can do.
    const auto failed = [](dsp_protocol::SerialNumber s) {
        return app_action::UnitLoadFailed{DeviceError{DeviceError::UpgradeTimedOut{}}, s,
                                          Model::Kestavo8};
    };
    const std::string text = "A Kestavo-8 has been detected, but its data could not be loaded. Try "
                             "reconnecting the device, or booting it in Recovery Mode.";
    AppState state;
    state.modal = modal::DeviceNotReconnected{ui::TimePoint{}, serial_a, false};
    (void)perform_app_action(state, ctx, failed(serial_a));
    // The open notice was waiting for this same unit, so the failure takes its place.
    EXPECT_EQ(state.modal, AppModal(modal::ConnectionProblem{text}));
    (void)perform_app_action(state, ctx, failed(serial_b));
    // The second failure concerns another unit. The open dialog stays and the same text goes to a
    // toast, so that neither message is lost.
    EXPECT_EQ(state.modal, AppModal(modal::ConnectionProblem{text}));
    EXPECT_EQ(toast_texts(state), std::vector<std::string>{text});

    state.modal = modal::UpdateInProgress{serial_a};
    (void)perform_app_action(state, ctx, app_action::UpgradeNoticeResolved{serial_b});
    EXPECT_TRUE(state.modal) << "another unit's notice stays";
    (void)perform_app_action(state, ctx, app_action::UpgradeNoticeResolved{serial_a});
    EXPECT_FALSE(state.modal);
}

TEST(AppActions, RestartsAndAbandonedTransfersAreLoggedEachOnItsOwn) {
    using dsp_device::capability::SelfResetKind;
    const std::string restarted = "The unit restarted itself since it was powered on: its "
                                  "liveness supervisor found a task that had stopped responding";
    const std::string abandoned =
        "The unit has abandoned control transfers a host left unfinished since it was powered on";
    // The summary lists abandoned transfers, uptime, restart count, restart kind and the kind's
    // raw number. The two counts after it say how many log lines of each sort are expected.
    struct Case {
        app_action::SelfResetSummary summary;
        std::size_t restarts;
        std::size_t abandons;
        std::string reason;
    };
    // The two reports do not depend on each other: {5, 0, 0, ...} logs only the transfers, {0,
    // 61000, 3, ...} only the restart, and the last case both. A kind without a name is logged
    // with its raw number, as "Unknown(9)".
    const Case cases[] = {
        {{}, 0, 0, ""},
        {{5, 0, 0, std::nullopt, 0}, 0, 1, ""},
        {{0, 61000, 3, SelfResetKind::Kind1, 2}, 1, 0, "Flash"},
        {{7, 61000, 3, SelfResetKind::Other, 9}, 1, 1, "Unknown(9)"},
    };
    for (const auto& c : cases) {
        base::ScopedLogCapture logs;
        AppState state;
        (void)perform_app_action(
            state, ctx,
            app_action::UnitConnected{
                c.summary, {1, 9}, DeviceIdentity::physical(serial_a, Model::Kestavo8)});
        const auto r = logs.with_message(restarted);
        EXPECT_EQ(r.size(), c.restarts);
        // The reason can only be looked up when a restart was logged; in the other cases the list
        // is empty.
        if (!r.empty()) {
            EXPECT_EQ(base::field_text(*r[0].find("reason")), c.reason);
        }
        const auto a = logs.with_message(abandoned);
        ASSERT_EQ(a.size(), c.abandons);
        if (!a.empty()) {
            EXPECT_EQ(base::field_text(*a[0].find("abandoned")),
                      std::to_string(c.summary.abandoned));
        }
    }
    // A unit without a record gives the empty summary, which logs nothing, as the first case above
    // shows.
    EXPECT_EQ(app_action::self_reset_summary(std::nullopt), app_action::SelfResetSummary{});
    // The two types order their fields differently. The record's 3, 4, 500, 6 are raw number,
    // restart count, uptime and abandoned transfers, and the summary puts the 6 first and the 3
    // last.
    EXPECT_EQ(app_action::self_reset_summary(
                  dsp_device::capability::SelfResetRecord{SelfResetKind::Kind2, 3, 4, 500, 6}),
              (app_action::SelfResetSummary{6, 500, 4, SelfResetKind::Kind2, 3}));
}

TEST(AppActions, AnOpenSecondaryWindowIsBroughtForwardNotOpenedAgain) {
    AppState state;
    const auto first = perform_app_action(state, ctx, app_action::ShowTelemetry{});
    ASSERT_TRUE(first);
    const auto open = first->find_effect<ui::effect::OpenWindow>();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->settings.min_size, (ui::ScreenSize{800, 500}));
    // The state learns of the window from this message, not from asking for it. The id 9 kept here
    // is what the second request brings to the front.
    run(state, SecondaryWindowOpened{SecondaryWindowOpened::Which::Telemetry, ui::WindowId{9}});
    const auto again = perform_app_action(state, ctx, app_action::ShowTelemetry{});
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->find_effect<ui::effect::OpenWindow>());
    EXPECT_EQ(again->find_effect<ui::effect::FocusWindow>(),
              ui::effect::FocusWindow{ui::WindowId{9}});
}

} // namespace
} // namespace merovane::app
