// The normal-mode update from messages to state, actions and tasks: the unit
// controls, telemetry, operations in flight with their request numbers,
// saving, the dialogs' logic, the firmware-upgrade start and the load
// estimates.
#include "app/app_support.h"
#include "base/log_capture.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/default_profile.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/update.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"

#include <cstring>
#include <gtest/gtest.h>

namespace merovane::screen::normal_mode {
namespace {

namespace session = dsp_device::session;
namespace st = dsp_device::capability::setting;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using std::chrono::milliseconds;

// These stand for the first four entries of ProfileId::iter(). Messages and settings carry the
// same slots as numbers counted from one: a SaveProfile with argument 2 writes slot `two`, and
// making `three` active sends the value 3. The tests use both forms, so a change of numbering has
// to be made in both.
const ProfileId one = ProfileId::iter()[0];
const ProfileId two = ProfileId::iter()[1];
const ProfileId three = ProfileId::iter()[2];
const ProfileId four = ProfileId::iter()[3];
// Time in these tests starts here and moves only when a test adds to Screen::now, so limits such
// as the 180 ms hold can be checked to the millisecond without waiting.
const Instant t0 = Instant{} + std::chrono::hours(1);
const dsp_protocol::SerialNumber serial{0x1234567890ABCDEFULL};

// Builds a unit whose slots are all loaded with the model's default channels, so a test that needs
// an empty, damaged or unreadable slot has to put it there itself. A demo unit differs in two
// ways: its profile set is marked as demo and it has no serial number.
DeviceState unit(Model model = Model::Kestavo8, bool demo = false) {
    auto caps = dsp_device::capability::capabilities_for(model, {1, 9});
    ProfileSet profiles;
    for (const auto id : ProfileId::iter())
        profiles.at(id) = profile_editor_from(id, dsp_protocol::default_channels(model));
    profiles.model = model;
    profiles.firmware = {1, 9};
    profiles.demo = demo;
    dsp_protocol::GlobalSettings g;
    // Tests count on these two values. Slot `one` being active decides whether a finished save is
    // followed by a reload, and brightness 12 is what the dialog tests expect to find unchanged
    // after a message that was ignored.
    g.active_profile = one;
    g.display_brightness = 12;
    std::optional<dsp_protocol::SerialNumber> serial_number;
    if (!demo)
        serial_number = serial;
    return new_device_state(UnitInfo{serial_number, caps, {}, 0}, std::move(profiles), g, 0,
                            std::nullopt, {2, 9}, std::nullopt);
}

// Keeps together what the update reads and changes between messages. The state and the file-dialog
// flag are changed in place by normal_mode_update, so the messages of one test build on each
// other; a test that needs a clean start makes a new Screen.
struct Screen {
    DeviceState state = unit();
    bool file_dialog_open = false;
    Instant now = t0;
    UpdateResult send(NormalModeMessage m) {
        return normal_mode_update(state, std::move(m), file_dialog_open, now);
    }
    // Sends and stamps a pushed command with `request`, as the application
    // does.
    UpdateResult push(NormalModeMessage m, std::uint64_t request) {
        // The number is noted only when the update really returned a command for the unit. A
        // notice or an empty action leaves the state unstamped, so a later result sent with
        // `request` would have nothing to match.
        UpdateResult r = send(std::move(m));
        if (r.action && std::holds_alternative<app::UnitCommand>(*r.action))
            note_command_request(state, request);
        return r;
    }
};

// The pointer leads into `r` itself, so the result must be kept in a variable for as long as the
// command is looked at. Null means either no action at all or an action of another kind; tests
// that care about the difference check r.action as well.
const session::Command* sent(const UpdateResult& r) {
    if (!r.action)
        return nullptr;
    const auto* s = std::get_if<app::UnitCommand>(&*r.action);
    return s ? &s->command : nullptr;
}

// Returns a copy of the text, unlike sent(), so it can be called directly on the temporary that
// send() returns.
std::optional<std::string> notified(const UpdateResult& r) {
    if (!r.action)
        return std::nullopt;
    if (const auto* n = std::get_if<action::Notify>(&*r.action))
        return n->text;
    return std::nullopt;
}

NormalModeMessage controls(ControlsKind kind, std::uint8_t argument = 0) {
    return message::Controls{{kind, argument, {}}};
}

// The number reaches the editor unchanged: -35 given here is the gain of -35 that the save test
// finds in the written profile. It is a value change, which applies at once, and not typed text,
// which waits to be committed.
NormalModeMessage gain_edit(ProfileId slot, std::uint8_t output, std::int64_t tenths) {
    return message::Editor{profile_view::Edit{
        slot, editor::profile_edit::Output{
                  output, editor::field_edit::Gain{gui_widget::SpinBoxChange::value(tenths)}}}};
}

// The update tells answers apart by `request` alone, so it has to equal the number given to push()
// for the command being answered. Tests pass a different number on purpose to play the answer to
// some other command.
NormalModeMessage result(CommandOutcome outcome, std::uint64_t request) {
    return message::CommandResult{std::move(outcome), request};
}

// False as well when no dialog is open, so a true result allows the dialog to be read with
// std::get straight afterwards.
template <class D>
bool dialog_is(const DeviceState& s) {
    return s.modal && std::holds_alternative<D>(*s.modal);
}

TEST(UnitControls, VolumeMuteProfileAndSourceSendTheirSettings) {
    Screen sc;
    sc.state.muted = true;
    sc.state.volume = 40;
    struct Case {
        NormalModeMessage message;
        st::Volume want; // for the volume messages
        bool muted;
        std::uint8_t volume;
    };
    // The order of the rows matters, since all of them run on one Screen. From muted at 40,
    // SetVolume gives unmuted at 20, the toggle mutes at 20, the resend repeats that unchanged,
    // and the second toggle unmutes again. Moving a row changes what the later ones should expect.
    const Case cases[] = {
        // Moving the volume always unmutes.
        {message::SetVolume{20}, {false, 20}, false, 20},
        {message::ToggleMute{}, {true, 20}, true, 20},
        {message::ResendVolume{}, {true, 20}, true, 20},
        {message::ToggleMute{}, {false, 20}, false, 20},
    };
    for (const auto& c : cases) {
        const auto r = sc.send(c.message);
        // A missing command and a command other than Set both end up as null here, so one
        // assertion covers the two before the setting is read. Each row then compares the setting
        // sent with the mirror kept in the state, because the two have to agree.
        const auto* set = sent(r) ? std::get_if<session::command::Set>(sent(r)) : nullptr;
        ASSERT_NE(set, nullptr);
        const auto* v = std::get_if<st::Volume>(&set->setting);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->muted, c.want.muted);
        EXPECT_EQ(v->level, c.want.level);
        EXPECT_EQ(sc.state.muted, c.muted);
        EXPECT_EQ(sc.state.volume, c.volume);
    }
    auto r = sc.send(message::SetActiveProfile{three});
    EXPECT_EQ(std::get<st::ActiveProfile>(std::get<session::command::Set>(*sent(r)).setting).value,
              3);
    EXPECT_EQ(sc.state.active_profile, three);
    r = sc.send(message::SetAudioSource{2});
    EXPECT_EQ(std::get<st::AudioSource>(std::get<session::command::Set>(*sent(r)).setting).value,
              2);
    EXPECT_EQ(sc.state.audio_source, 2);
}

// A demo unit has no device to send to, so no command comes back as the action. The new value goes
// straight into the unit's own demo_settings and the confirmation travels in the task, which this
// test leaves unrun.
TEST(UnitControls, ADemoUnitAppliesItsSettingAndAnswersLater) {
    Screen sc;
    sc.state = unit(Model::Kestavo8, true);
    const auto r = sc.send(message::SetVolume{30});
    EXPECT_FALSE(r.action);
    EXPECT_EQ(sc.state.unit.demo_settings.volume, 30);
    EXPECT_FALSE(r.task.is_none()) << "the confirmation comes as a later message";
    // A refusal of the generator is reported as the unit's would be.
    const auto g = sc.send(controls(ControlsKind::OpenSignalGenerator));
    EXPECT_FALSE(g.action);
    EXPECT_TRUE(sc.state.signal_generator_pending);
    // The request went out through send(), which stamps nothing, so the update must have numbered
    // it itself. The rejection has to carry this same number to be taken as the answer to the
    // pending open.
    const auto request = sc.state.signal_generator_request;
    ASSERT_TRUE(request);
    const auto answer =
        sc.send(message::CommandRejected{session::CommandRejection::Unsupported, *request});
    EXPECT_EQ(notified(answer),
              "Error: could not update signal generator (audio stream may be in use?)");
}

// A demo unit's signal generator answers as a unit's does: opening reads its
// state, Enable plays the step, Disable stops it; no error is shown.
TEST(UnitControls, ADemoUnitsSignalGeneratorAnswersLikeAUnit) {
    Screen sc;
    sc.state = unit(Model::Kestavo8, true);
    // Plays one round trip: takes the messages that the task yields at once, expects exactly one,
    // feeds it back into the same Screen and collects any notices. An empty list therefore means
    // that the answer was accepted without an error being shown.
    auto answer = [&](const UpdateResult& r) {
        const auto messages = app::apptest::immediate_messages(r.task);
        EXPECT_EQ(messages.size(), 1U);
        std::vector<std::string> notices;
        for (const auto& m : messages)
            if (auto n = notified(sc.send(m)))
                notices.push_back(*n);
        return notices;
    };
    EXPECT_TRUE(answer(sc.send(controls(ControlsKind::OpenSignalGenerator))).empty());
    ASSERT_TRUE(dialog_is<dialog::SignalGenerator>(sc.state));
    // The dialog opens and the pending flag clears only once the answer has been fed back. The
    // state then holds a generator that is present but not enabled, which differs from the end of
    // this test, where Disable leaves no generator state at all.
    EXPECT_FALSE(sc.state.signal_generator_pending);
    ASSERT_TRUE(sc.state.signal_generator);
    EXPECT_FALSE(sc.state.signal_generator->enabled);
    // Its level is the one the dialog shows.
    EXPECT_EQ(modal::generator_status_line(sc.state.signal_generator),
              "armed: true   enabled: false   host streaming: false   amplitude: -60.0 dBFS");

    const auto enable = sc.send(message::Modal{
        modal_message::SignalGenerator{modal_message::SignalGeneratorKind::Enable, 0}});
    EXPECT_TRUE(answer(enable).empty());
    ASSERT_TRUE(sc.state.signal_generator);
    EXPECT_TRUE(sc.state.signal_generator->enabled);
    // The dialog's request code follows the answer too, going to 1 once the generator plays, so
    // the dialog and the reported state do not drift apart.
    EXPECT_EQ(std::get<dialog::SignalGenerator>(*sc.state.modal).params.request_code, 1);

    const auto disable = sc.send(message::Modal{
        modal_message::SignalGenerator{modal_message::SignalGeneratorKind::Disable, 0}});
    EXPECT_TRUE(answer(disable).empty());
    EXPECT_FALSE(sc.state.signal_generator);
}

TEST(Settings, StandbyOpensOnlyWithoutAnotherDialogAndClosesWhenItEnds) {
    Screen sc;
    dsp_protocol::GlobalSettings g;
    g.in_standby = true;
    // The same report with standby on is sent twice. The first leaves the open CopyProfile dialog
    // alone; the second, with nothing open, brings up the standby dialog. Opening therefore
    // depends on what each report says and not on standby having just changed from off to on.
    sc.state.modal = dialog::CopyProfile{};
    (void)sc.send(message::SettingsChanged{g});
    EXPECT_TRUE(dialog_is<dialog::CopyProfile>(sc.state));
    sc.state.modal.reset();
    (void)sc.send(message::SettingsChanged{g});
    EXPECT_TRUE(dialog_is<dialog::Standby>(sc.state));
    // One report both ends standby and changes the volume, which shows that closing the dialog
    // does not keep the other settings from being taken over.
    g.in_standby = false;
    g.volume = 9;
    (void)sc.send(message::SettingsChanged{g});
    EXPECT_FALSE(sc.state.modal);
    EXPECT_EQ(sc.state.volume, 9);
}

// Builds one poll record: USB at 48 kHz and 24 bits and, unless with_adsp is false, DSP data with
// the given cycle count and a single meter level. Without DSP data d.adsp stays empty, a case the
// update has to cope with.
std::shared_ptr<const dsp_protocol::DspPollData> frame(std::uint32_t cycles, bool rate_192k,
                                                       bool with_adsp = true) {
    dsp_protocol::DspPollData d;
    d.usb_sample_rate = dsp_protocol::UsbSampleRate::Hz48000;
    d.usb_sample_resolution = 24;
    if (with_adsp) {
        dsp_protocol::ADSPData a;
        a.total_cycles = cycles;
        a.rate_192k = rate_192k;
        const float peak = 0.5F;
        // The level is copied in as the raw bytes of a float, four elements past the start of
        // block_a. The meters test finds it as readings[1], so the offset and that index have to
        // change together.
        std::memcpy(a.block_a.data() + 4, &peak, sizeof(peak));
        d.adsp = a;
    }
    return std::make_shared<const dsp_protocol::DspPollData>(d);
}

TEST(Telemetry, CycleWarningAtTheBudgetBoundary) {
    struct Case {
        std::uint32_t cycles;
        bool rate_192k;
        bool warns;
    };
    // Each pair lies on either side of a limit, and a count equal to the limit does not warn. The
    // limit with rate_192k set is half the other one, rounded down: 5,333,333 / 2 gives 2,666,666,
    // so 2,666,667 is the first count to warn.
    const Case cases[] = {{5'333'333, false, false},
                          {5'333'334, false, true},
                          {2'666'666, true, false},
                          {2'666'667, true, true}};
    for (const auto& c : cases) {
        // The log capture and the Screen are made anew for each case, so a warning from an earlier
        // row cannot count for a later one.
        base::ScopedLogCapture log;
        Screen sc;
        (void)sc.send(message::Telemetry{frame(c.cycles, c.rate_192k)});
        EXPECT_EQ(!log.with_message("DSP cycle count exceeded the expected maximum").empty(),
                  c.warns)
            << c.cycles;
    }
}

TEST(Telemetry, MetersFormatCodesAndTheSharedRecord) {
    Screen sc;
    (void)sc.send(message::Telemetry{frame(1, false)});
    ASSERT_TRUE(sc.state.meters);
    EXPECT_FLOAT_EQ(sc.state.meters->readings[1].level, 0.5F);
    EXPECT_EQ(sc.state.input_sample_rate, 6) << "48 kHz is the USB rate index 3, plus 3";
    EXPECT_EQ(sc.state.input_bit_depth, 1);
    ASSERT_TRUE(sc.state.telemetry);

    // Without ADSP data the meters stay, the record and the codes follow.
    auto old_meters = *sc.state.meters;
    // A copy that can be changed, because frame() returns a pointer to a const record. Passing
    // false leaves out the DSP data, and the USB fields are then changed so that new codes can be
    // told from ones left over from the first frame.
    auto bare = std::make_shared<dsp_protocol::DspPollData>(*frame(0, false, false));
    bare->usb_sample_rate = dsp_protocol::UsbSampleRate::Other;
    bare->usb_sample_resolution = 32;
    (void)sc.send(message::Telemetry{bare});
    EXPECT_EQ(*sc.state.meters, old_meters);
    EXPECT_EQ(sc.state.input_sample_rate, 9) << "a code past the table reads as unknown";
    EXPECT_EQ(sc.state.input_bit_depth, 2);
    EXPECT_EQ(*sc.state.telemetry, *bare);

    // S/PDIF: a receiver code outside the table reads as unknown too.
    auto spdif = std::make_shared<dsp_protocol::DspPollData>(*frame(1, false));
    // With audio source 1 the codes come from the receiver fields. The USB fields of this frame
    // still say 48 kHz, which gave code 6 above, so the 9 expected below shows that they are no
    // longer used.
    spdif->global_settings.audio_source = 1;
    spdif->adsp->receiver_enabled = true;
    spdif->adsp->locked = true;
    spdif->adsp->sampling_frequency = dsp_protocol::spdif_rate_unknown;
    spdif->adsp->word_length = 24;
    (void)sc.send(message::Telemetry{spdif});
    EXPECT_EQ(sc.state.input_sample_rate, 9);
    EXPECT_EQ(sc.state.input_bit_depth, 1);
    // Only the lock is taken away and the word length stays at 24, yet the depth code goes from 1
    // to 2. The word length counts only while the receiver is locked; without a lock the code is
    // the one that 32 bits gave earlier.
    spdif->adsp->locked = false;
    (void)sc.send(message::Telemetry{spdif});
    EXPECT_EQ(sc.state.input_bit_depth, 2);
}

TEST(Telemetry, PresenceCodesDecideTheMeters) {
    struct Case {
        std::uint8_t code;
        bool meters;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true},
                          {4, false}, {5, false}, {6, true}};
    for (const auto& c : cases) {
        Screen sc;
        // The meters are removed first so that codes 2, 3 and 6 have to create them and not merely
        // leave them in place. For the other codes the test shows only that no meters appear, not
        // that existing ones would be removed.
        sc.state.meters.reset();
        (void)sc.send(message::TelemetryPresence{c.code});
        EXPECT_EQ(sc.state.meters.has_value(), c.meters) << int(c.code);
    }
}

// A save started and stamped with request 7.
Screen saving(ProfileId slot = two) {
    // The gain edit comes before the save so that the slot has an unsaved change. Tests can then
    // see whether the change is cleared by a good save or kept after a failed one. The default
    // slot is not the active one, so no reload follows.
    Screen sc;
    (void)sc.send(gain_edit(slot, 0, -35));
    const auto r = sc.push(controls(ControlsKind::SaveProfile, slot.value()), 7);
    EXPECT_NE(sent(r), nullptr);
    return sc;
}

TEST(Save, AnAcceptedProfileIsWrittenWithItsOverlay) {
    Screen sc;
    (void)sc.send(gain_edit(two, 0, -35));
    const auto r = sc.push(controls(ControlsKind::SaveProfile, 2), 7);
    const auto* write = sent(r) ? std::get_if<session::command::WriteProfile>(sent(r)) : nullptr;
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->slot, two);
    EXPECT_EQ(write->profile.outputs[0].gain, -35);
    EXPECT_TRUE(dialog_is<dialog::SavingProfile>(sc.state));
    ASSERT_TRUE(sc.state.busy);
    const auto& progress = std::get<busy::Saving>(sc.state.busy->kind).progress;
    // This is the estimate a new unit starts with. It sets how long the progress is expected to
    // take, and a successful save later mixes its measured time into it.
    EXPECT_EQ(progress.expected, milliseconds(1525));
    // The number noted by push() is what ties the coming answer to this save. While the save is
    // pending the filter editor takes no edits, since they would not be part of what was written.
    EXPECT_EQ(sc.state.pending->request, 7U);
    EXPECT_TRUE(filter_editor_inert(sc.state));
}

TEST(Save, AResultForAnotherCommandNeverEndsTheSave) {
    Screen sc = saving();
    base::ScopedLogCapture log;
    // A setting change's failure arrives while the save is pending.
    (void)sc.send(result(outcome::Failed{"stalled"}, 8));
    (void)sc.send(message::CommandRejected{session::CommandRejection::NotAccepted, 9});
    EXPECT_TRUE(!log.with_message("Device command failed").empty());
    EXPECT_TRUE(!log.with_message("Device command rejected").empty());
    ASSERT_TRUE(sc.state.pending);
    // Neither stray answer may count as a failed try. Had the one numbered 8 been taken for this
    // save's, the attempt would have gone to 1 and the write would have been sent again.
    EXPECT_EQ(std::get<pending::Save>(sc.state.pending->kind).attempt, 0);
    EXPECT_FALSE(std::get<busy::Saving>(sc.state.busy->kind).progress.completed);
    // A rejection with reason 0 changes nothing either.
    (void)sc.send(message::CommandRejected{session::CommandRejection::Superseded, 7});
    EXPECT_TRUE(sc.state.pending);
}

TEST(Save, OneFailureIsRetriedThenTheSlotIsRebuilt) {
    Screen sc = saving();
    base::ScopedLogCapture log;
    // The retry is the action returned for the failure itself, so push() stamps it with 10 and the
    // pending save now waits for that number in place of 7. That is why the late answer to 7
    // further down is ignored.
    auto r = sc.push(result(outcome::Failed{"timeout"}, 7), 10);
    ASSERT_NE(sent(r), nullptr);
    EXPECT_TRUE(std::holds_alternative<session::command::WriteProfile>(*sent(r)));
    EXPECT_EQ(std::get<pending::Save>(sc.state.pending->kind).attempt, 1);
    EXPECT_EQ(log.with_message("Failed to save profile; retrying").size(), 1U);
    // The answer to the first attempt's number no longer counts.
    (void)sc.send(result(outcome::Done{}, 7));
    EXPECT_TRUE(sc.state.pending);
    // The first attempt and the retry were both sent at t0, so the save measures 400 ms when it
    // ends here. The estimate checked at the end of this test uses that time.
    sc.now += milliseconds(400);
    r = sc.send(result(outcome::Done{}, 10));
    EXPECT_FALSE(r.action) << "slot 2 is not the active profile";
    EXPECT_FALSE(sc.state.pending);
    // After the write the slot is rebuilt from the profile that was sent. The stored gain becomes
    // -35, the same as the edited one, so the comparison finds nothing unapplied.
    const auto& loaded = std::get<slot::Loaded>(sc.state.profiles.at(two));
    EXPECT_FALSE(profile_has_unapplied_changes(loaded.editor)) << "the \"*\" clears";
    EXPECT_EQ(loaded.editor.outputs[0].stored_gain, -35);
    // The overlay holds 180 ms after the finish, then closes quietly.
    sc.now += milliseconds(179);
    EXPECT_FALSE(sc.send(message::AnimationTick{}).action);
    EXPECT_TRUE(sc.state.busy);
    // The overlay closes when the full 180 ms have passed and not one millisecond later. The check
    // is made on an AnimationTick, so the overlay stays until a tick arrives at or after that
    // moment.
    sc.now += milliseconds(1);
    EXPECT_FALSE(sc.send(message::AnimationTick{}).action);
    EXPECT_FALSE(sc.state.busy);
    EXPECT_FALSE(sc.state.modal);
    // The sum comes to 1067.5 + 120 = 1187.5 ms, and the half millisecond is dropped. The old
    // estimate weighs more than the new time, so a single unusual save shifts the expected
    // duration only in part.
    EXPECT_EQ(sc.state.estimates[0], milliseconds(1187)) << "0.7 x 1525 + 0.3 x 400";
}

TEST(Save, ASecondFailureOrARejectionEndsInTheErrorNotice) {
    // The two ways to fail differ in their number of steps. A rejection ends the save at once,
    // while a failed command is tried again first, so two failures are needed, the second under
    // the retry's number 10.
    for (const bool reject : {false, true}) {
        Screen sc = saving();
        if (reject) {
            (void)sc.send(message::CommandRejected{session::CommandRejection::DeviceGone, 7});
        } else {
            (void)sc.push(result(outcome::Failed{"timeout"}, 7), 10);
            (void)sc.send(result(outcome::Failed{"timeout"}, 10));
        }
        EXPECT_FALSE(sc.state.pending);
        // The notice is read from the tick that ends the 180 ms hold of the overlay, so the time
        // has to be moved on before a tick can deliver it.
        sc.now += milliseconds(180);
        const auto r = sc.send(message::AnimationTick{});
        EXPECT_EQ(notified(r), "Error: failed to save profile to device");
        EXPECT_TRUE(
            profile_has_unapplied_changes(std::get<slot::Loaded>(sc.state.profiles.at(two)).editor))
            << "a failed save keeps the edits";
        EXPECT_EQ(sc.state.estimates[0], milliseconds(1525)) << "learnt on success only";
    }
}

TEST(Save, TheActiveProfileIsReloadedAfterItsWrite) {
    Screen sc = saving(one);
    // Since slot `one` is active, the finished write is followed by a second command that makes
    // the device load the new data. It goes through push() because it has its own number, 11, and
    // can fail apart from the write.
    const auto r = sc.push(result(outcome::Done{}, 7), 11);
    ASSERT_NE(sent(r), nullptr);
    EXPECT_EQ(std::get<session::command::ReloadProfile>(*sent(r)).slot, one);
    // The write has already succeeded by now, so this failure has its own text and comes straight
    // back as the action, with no tick needed.
    const auto failed = sc.send(result(outcome::Failed{"stall"}, 11));
    EXPECT_EQ(notified(failed), "Error: failed to reload profile on device");
}

TEST(Save, SettingChangesWaitUntilTheSaveHasEnded) {
    // Changes made during a save are kept back, one for each kind of setting. The volumes 10 and
    // 12 collapse into the 12 alone, and the audio source is held beside them, so two settings are
    // left to send when the save ends.
    Screen sc = saving();
    EXPECT_FALSE(sc.send(message::SetVolume{10}).action);
    EXPECT_FALSE(sc.send(message::SetVolume{12}).action) << "the newer change replaces it";
    EXPECT_FALSE(sc.send(message::SetAudioSource{1}).action);
    EXPECT_EQ(sc.state.volume, 12) << "the mirror follows at once";
    const auto done = sc.send(result(outcome::Done{}, 7));
    EXPECT_FALSE(done.task.is_none()) << "the held changes follow";
    // The test sends this message by hand and does not run the task. Each one releases a single
    // held setting, the volume first, and comes with a further task only while something is still
    // held. The third therefore has neither a command nor a reason to continue.
    auto r = sc.send(message::FlushHeldSettings{});
    ASSERT_NE(sent(r), nullptr);
    EXPECT_EQ(std::get<st::Volume>(std::get<session::command::Set>(*sent(r)).setting).level, 12);
    EXPECT_FALSE(r.task.is_none());
    r = sc.send(message::FlushHeldSettings{});
    ASSERT_NE(sent(r), nullptr);
    EXPECT_TRUE(
        std::holds_alternative<st::AudioSource>(std::get<session::command::Set>(*sent(r)).setting));
    EXPECT_TRUE(r.task.is_none());
    EXPECT_FALSE(sc.send(message::FlushHeldSettings{}).action);
}

TEST(Save, ChecksRefuseBeforeAnythingIsSent) {
    {
        // Over the processing budget: too large, nothing sent.
        Screen sc;
        auto& loaded = std::get<slot::Loaded>(sc.state.profiles.at(two));
        // Within every firmware limit, yet more work than a 192 kHz block allows.
        auto big = dsp_protocol::default_channels(Model::Kestavo8);
        big.meta.sampling_rate = dsp::SampleRate::Sr192;
        // The load is spread so that no single limit is hit: 36 filters on an output stay under
        // the 64 that the firmware allows for one channel. Only the total work, with the long FIR
        // filters on all inputs and the first four outputs, is too much.
        for (std::size_t c = 0; c < big.outputs.size(); ++c) {
            if (c < 4)
                big.outputs[c].fir.taps.assign(4'608, 0.0F);
            big.outputs[c].eq_filters.assign(36, dsp::eq::Peak{});
        }
        for (auto& in : big.inputs) {
            in.fir.taps.assign(4'608, 0.0F);
            in.eq_filters.assign(30, dsp::eq::Peak{});
        }
        // Confirms the premise before the save is tried: the load check itself must object to this
        // profile. If the defaults or the budget change, the test stops here and not at a puzzling
        // dialog check below.
        ASSERT_TRUE(sharc_cycles::check_dsp_load(big, Model::Kestavo8, 1, 9, 0));
        load_profile_as_edits(loaded.editor, big);
        const auto r = sc.send(controls(ControlsKind::SaveProfile, 2));
        EXPECT_FALSE(r.action);
        EXPECT_TRUE(dialog_is<dialog::ProfileTooLarge>(sc.state));
        EXPECT_FALSE(sc.state.pending);
        EXPECT_FALSE(sc.state.busy);
    }
    // An unstable enabled filter asks first; disabled, it is written.
    for (const bool enabled : {true, false}) {
        Screen sc;
        auto& loaded = std::get<slot::Loaded>(sc.state.profiles.at(two));
        dsp::eq::Custom custom;
        custom.enabled = enabled;
        // The last argument is the second feedback coefficient. At 1.5, with the first at 0, the
        // poles have a magnitude of the square root of 1.5, about 1.22. That is more than 1, so
        // the section's output grows without bound.
        custom.sections.push_back(*dsp::SecondOrderSection::make(1, 0, 0, 0, 1.5F));
        auto profile = dsp_protocol::default_channels(Model::Kestavo8);
        profile.inputs[1].eq_filters.push_back(custom);
        load_profile_as_edits(loaded.editor, profile);
        const auto r = sc.send(controls(ControlsKind::SaveProfile, 2));
        EXPECT_EQ(dialog_is<dialog::UnstableFilters>(sc.state), enabled);
        // Question and command exclude each other: with the filter enabled the dialog opens and
        // nothing is sent, and with it disabled the write goes out directly.
        EXPECT_EQ(sent(r) != nullptr, !enabled);
        if (!enabled)
            continue;
        const auto& d = std::get<dialog::UnstableFilters>(*sc.state.modal);
        ASSERT_EQ(d.sections.size(), 1U);
        EXPECT_EQ(d.sections[0].side, dsp::ChannelSide::Input);
        // The dialog names the section by side and by a channel index counted from zero, which
        // matches inputs[1] above.
        EXPECT_EQ(d.sections[0].channel, 1U);
        // "Save anyway" writes it, the stability check skipped.
        const auto anyway = sc.send(message::Modal{modal_message::UnstableFilters{true}});
        EXPECT_NE(sent(anyway), nullptr);
        EXPECT_TRUE(dialog_is<dialog::SavingProfile>(sc.state));
    }
}

TEST(Save, ADemoUnitExportsAndAnUnloadedSlotDoesNothing) {
    Screen demo;
    demo.state = unit(Model::Kestavo4, true);
    // This message names no slot, yet the export is for slot `one`, the active profile of a new
    // unit. A demo unit has no device to write to, so saving there becomes an export request.
    const auto r = demo.send(message::SaveChanges{});
    ASSERT_TRUE(r.action);
    EXPECT_EQ(std::get<action::ExportProfile>(*r.action).slot, one);
    Screen sc;
    // A slot with no profile has nothing to save, and the request is dropped without a dialog or a
    // notice.
    sc.state.profiles.at(three) = slot::Empty{};
    EXPECT_FALSE(sc.send(controls(ControlsKind::SaveProfile, 3)).action);
    EXPECT_FALSE(sc.state.modal);
}

TEST(Save, AProfileOverTheFirmwareLimitsIsRefusedWithEveryReason) {
    Screen sc;
    auto& loaded = std::get<slot::Loaded>(sc.state.profiles.at(two));
    auto profile = dsp_protocol::default_channels(Model::Kestavo8);
    // Each Peak counts as one biquad, so 70 filters use 70 of the 64 allowed. The notice counts
    // channels from one and speaks of Channel 3, while the log keeps the index, PerChannel(2).
    // Both mean outputs[2].
    profile.outputs[2].eq_filters.assign(70, dsp::eq::Peak{});
    load_profile_as_edits(loaded.editor, profile);
    base::ScopedLogCapture log;
    const auto r = sc.send(controls(ControlsKind::SaveProfile, 2));
    ASSERT_TRUE(notified(r));
    EXPECT_EQ(*notified(r), "Failed to persist profile: \u2022 Output Channel 3 biquads limit "
                            "exceeded (used: 70; max: 64)");
    EXPECT_EQ(sent(r), nullptr);
    EXPECT_FALSE(sc.state.pending);
    const auto refused = log.with_message("Failed to persist profile due to a validation error");
    ASSERT_EQ(refused.size(), 1U);
    ASSERT_TRUE(refused[0].find("error"));
    EXPECT_EQ(base::field_text(*refused[0].find("error")),
              "[LimitExceeded(LimitViolation { resource: OutputBiquads, scope: PerChannel(2), "
              "max: 64, used: 70 })]");
}

TEST(Repair, ADamagedSlotIsRepairedWithItsOverlay) {
    Screen sc;
    sc.state.profiles.at(three) = slot::Damaged{};
    EXPECT_FALSE(sc.send(message::Editor{profile_view::RepairProfile{two}}).action)
        << "not damaged";
    // A repair follows the same path as a save: a stamped command, an overlay, and an error that
    // is shown only once the 180 ms hold has run out. Here a full queue refuses the command
    // outright, and this ends it too.
    const auto r = sc.push(message::Editor{profile_view::RepairProfile{three}}, 3);
    ASSERT_NE(sent(r), nullptr);
    EXPECT_TRUE(dialog_is<dialog::RepairingProfile>(sc.state));
    (void)sc.send(message::CommandRejected{session::CommandRejection::QueueFull, 3});
    sc.now += milliseconds(180);
    EXPECT_EQ(notified(sc.send(message::AnimationTick{})),
              "Error: failed to repair profile on device");
    EXPECT_FALSE(sc.state.modal);
}

TEST(PhaseBar, FractionsOfEachPhase) {
    namespace ph = dsp_device::capability::firmware::phase;
    using dsp_protocol::ImageHalf;
    struct Case {
        dsp_device::capability::firmware::UpgradePhase phase;
        bool split;
        std::optional<float> want;
    };
    // With split images the first half fills the bar from 0 to 0.4 and the second from 0.4 to 0.9;
    // without a split the one image covers 0 to 0.9. Half of the second therefore gives 0.4 + 0.5
    // x 0.5 = 0.65, and half of a single one 0.45. A total of zero bytes counts as finished, which
    // avoids dividing by zero. Failed has no fraction at all.
    const Case cases[] = {
        {ph::Announced{}, true, 0.0F},
        {ph::Preparing{ImageHalf::Xu316}, true, 0.4F},
        {ph::Preparing{ImageHalf::Xu316}, false, 0.0F},
        {ph::Streaming{ImageHalf::Adsp, 50, 100}, true, 0.2F},
        {ph::Streaming{ImageHalf::Xu316, 50, 100}, true, 0.65F},
        {ph::Streaming{ImageHalf::Xu316, 50, 100}, false, 0.45F},
        {ph::Streaming{ImageHalf::Xu316, 0, 0}, false, 0.9F},
        {ph::Committing{ImageHalf::Adsp}, true, 0.4F},
        {ph::Committing{ImageHalf::Xu316}, true, 0.9F},
        {ph::Committed{}, false, 1.0F},
        {ph::Failed{3}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = phase_fraction(c.phase, c.split);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-6);
        }
    }
    // Committing the Xu316 half puts the bar at 0.9. The streaming step after it, at 1 of 100,
    // stands for a far smaller fraction, so apply() must keep the larger value.
    PhaseBar bar;
    bar.apply(ph::Committing{ImageHalf::Xu316});
    bar.apply(ph::Streaming{ImageHalf::Xu316, 1, 100});
    EXPECT_FLOAT_EQ(bar.fraction, 0.9F) << "the bar never moves back";
}

TEST(FirmwareUpgrade, WithoutCarriedImagesNothingIsOffered) {
    Screen sc;
    base::ScopedLogCapture log;
    // Starts from a confirmation already on screen. When the image is not found, the answer is a
    // notice and a return to the upgrade dialog, before any busy state or in-flight mark is set;
    // otherwise the user would face an overlay that no result could end.
    sc.state.modal = dialog::ConfirmUpgrade{{1, 9}, false};
    const auto r = sc.send(message::Modal{modal_message::ConfirmUpgrade{true}});
    EXPECT_EQ(notified(r), "Error: no firmware image available for that upgrade");
    EXPECT_TRUE(dialog_is<dialog::FirmwareUpgrade>(sc.state));
    EXPECT_FALSE(sc.state.busy);
    EXPECT_FALSE(sc.state.upgrade_in_flight);
    EXPECT_TRUE(
        !log.with_message("No bundled firmware image for the requested upgrade target").empty());
}

TEST(FirmwareUpgrade, APendingRebaseHoldsTheUpgradeBack) {
    Screen sc;
    // With a rebase still open, the upgrade is not dropped but set aside: its target is kept in
    // held_upgrade_target and the reset prompt is shown first. The function is called directly
    // here, so no confirmation dialog is involved.
    sc.state.rebase_offered = true;
    const auto r = start_firmware_upgrade(sc.state, {1, 9}, t0);
    EXPECT_FALSE(r.action);
    EXPECT_TRUE(sc.state.held_upgrade);
    EXPECT_EQ(sc.state.held_upgrade_target, (dsp_protocol::FwVersion{1, 9}));
    ASSERT_TRUE(dialog_is<dialog::ResetRequired>(sc.state));
    EXPECT_EQ(std::get<dialog::ResetRequired>(*sc.state.modal).dialog.kind,
              modal::ResetRequired::UpdateNotFinished);
}

TEST(FirmwareUpgrade, APhaseDrivenErrorTellsTheUserToRetry) {
    struct Case {
        std::string error;
        bool phase_driven;
        std::string want;
    };
    const std::string sentence =
        ". The DSP is still running its previous firmware: keep it powered and retry the upgrade.";
    // The advice is added only if the progress was driven by phases and the error does not already
    // speak of a retry. The second row writes the word in capitals and still counts, so the search
    // ignores letter case.
    const Case cases[] = {
        {"device stalled the request", true,
         "Error: firmware upgrade failed: device stalled the request" + sentence},
        {"Please RETRY later", true, "Error: firmware upgrade failed: Please RETRY later"},
        {"device stalled the request", false,
         "Error: firmware upgrade failed: device stalled the request"},
    };
    for (const auto& c : cases) {
        Screen sc;
        UpgradeProgress progress = TimedProgress::started(t0, milliseconds(250));
        if (c.phase_driven)
            progress = PhaseDriven{};
        // An upgrade keeps its request number in the busy state itself, so 21 is set here directly
        // and no push() is needed for the result below to match.
        sc.state.busy = BusyState{busy::Upgrading{progress}, 21};
        sc.state.upgrade_in_flight = true;
        // Opened on purpose to show that a failure takes this dialog down as well, so that it does
        // not remain beside the error notice.
        sc.state.modal = dialog::UpgradeInstalled{};
        (void)sc.send(result(outcome::Failed{c.error}, 21));
        sc.now += milliseconds(180);
        EXPECT_EQ(notified(sc.send(message::AnimationTick{})), c.want);
        EXPECT_FALSE(sc.state.modal);
        EXPECT_FALSE(sc.state.upgrade_in_flight);
    }
}

TEST(Dialogs, CopyProfileTargetsAndCopiesOnlyBetweenLoadedSlots) {
    Screen sc;
    // With `one` and `three` emptied and `four` as the source, slot `two` is the only loaded one
    // left. That makes it the one possible target when the dialog opens.
    sc.state.profiles.at(one) = slot::Empty{};
    sc.state.profiles.at(three) = slot::Empty{};
    (void)sc.send(controls(ControlsKind::OpenCopyProfile, 4));
    EXPECT_EQ(std::get<dialog::CopyProfile>(*sc.state.modal).target, two);
    // Source equal to the target copies nothing and says nothing.
    (void)sc.send(
        message::Modal{modal_message::CopyProfile{modal_message::CopyProfileKind::To, 4}});
    auto r =
        sc.send(message::Modal{modal_message::CopyProfile{modal_message::CopyProfileKind::Apply}});
    EXPECT_FALSE(r.action);
    // Apply closes the dialog even when nothing is copied, so each attempt below has to open it
    // again.
    EXPECT_FALSE(sc.state.modal);
    // From an unloaded slot: nothing either.
    (void)sc.send(controls(ControlsKind::OpenCopyProfile, 1));
    (void)sc.send(
        message::Modal{modal_message::CopyProfile{modal_message::CopyProfileKind::To, 2}});
    r = sc.send(message::Modal{modal_message::CopyProfile{modal_message::CopyProfileKind::Apply}});
    EXPECT_FALSE(r.action);
    // A real copy is an unsaved edit of the target.
    (void)sc.send(gain_edit(four, 1, -10));
    (void)sc.send(controls(ControlsKind::OpenCopyProfile, 4));
    r = sc.send(message::Modal{modal_message::CopyProfile{modal_message::CopyProfileKind::Apply}});
    ASSERT_TRUE(r.action);
    EXPECT_EQ(std::get<action::ProfileCopied>(*r.action).to, two);
    // The gain of -10 was never saved in slot `four`, so the copy takes the source as it stands in
    // its editor and not as it was last stored. The target shows it as an unapplied change of its
    // own.
    const auto& target = std::get<slot::Loaded>(sc.state.profiles.at(two)).editor;
    EXPECT_EQ(target.outputs[1].gain.value(), -10);
    EXPECT_TRUE(profile_has_unapplied_changes(target));
}

TEST(Dialogs, MessagesForAnotherDialogChangeNothing) {
    Screen sc;
    // The wrong dialog is open, so the brightness message has to be ignored. The same message is
    // sent again once the device settings are open, which proves that the dialog alone made the
    // difference.
    sc.state.modal = dialog::CopyProfile{};
    const auto r = sc.send(message::Modal{
        modal_message::DeviceSettings{modal_message::DeviceSettingsKind::SetBrightness, 3}});
    EXPECT_FALSE(r.action);
    EXPECT_EQ(sc.state.settings.display_brightness, 12);
    (void)sc.send(controls(ControlsKind::OpenDeviceSettings));
    const auto set = sc.send(message::Modal{
        modal_message::DeviceSettings{modal_message::DeviceSettingsKind::SetBrightness, 3}});
    EXPECT_NE(sent(set), nullptr);
    EXPECT_EQ(sc.state.settings.display_brightness, 3);
    EXPECT_TRUE(dialog_is<dialog::DeviceSettings>(sc.state));
}

TEST(Dialogs, EveryDialogMessageWaitsForItsOwnDialog) {
    namespace mm = modal_message;
    // This array and `own` below are matched by position, so a new message needs its dialog at the
    // same index. An entry out of place would make the loop test a message against its own dialog
    // and fail.
    const NormalModeModalMessage messages[] = {
        mm::DeviceSettings{mm::DeviceSettingsKind::ApplyVolumeMode, 0},
        mm::FirmwareUpgrade{false, {1, 9}},
        mm::CopyProfile{mm::CopyProfileKind::Apply, 0},
        mm::SignalGenerator{mm::SignalGeneratorKind::Enable, 0},
        mm::UnstableFilters{true},
        mm::UnappliedChanges{true},
        mm::ConfirmUpgrade{true},
        mm::ProfileTooLarge{},
        mm::ResetRequired{mm::ResetRequiredKind::Retry},
    };
    // Each message's own dialog, in the same order; every other one is open
    // in turn (and none at all) when the message arrives.
    const std::vector<NormalModeModal> own = {
        dialog::DeviceSettings{1},
        dialog::FirmwareUpgrade{},
        dialog::CopyProfile{},
        dialog::SignalGenerator{},
        dialog::UnstableFilters{one, {}},
        dialog::UnappliedChanges{one},
        dialog::ConfirmUpgrade{{1, 9}, false},
        dialog::ProfileTooLarge{},
        dialog::ResetRequired{{screen::modal::ResetRequired::UpgradeFailed, false}},
    };
    for (std::size_t m = 0; m < std::size(messages); ++m) {
        // The upper bound is included on purpose: index own.size() stands for no dialog at all.
        // With nine messages and the matching pair skipped, each message meets eight other dialogs
        // and the empty state, which makes 81 combinations.
        for (std::size_t d = 0; d <= own.size(); ++d) {
            if (d == m)
                continue;
            Screen sc;
            if (d < own.size())
                sc.state.modal = own[d];
            // Copies have to be taken before sending, because the update changes the state in
            // place and there would be nothing left to compare with.
            const auto before = sc.state.modal;
            const auto settings = sc.state.settings;
            const auto r = sc.send(message::Modal{messages[m]});
            EXPECT_FALSE(r.action) << "message " << m << " with dialog " << d;
            EXPECT_EQ(sc.state.modal, before) << "message " << m << " with dialog " << d;
            EXPECT_EQ(sc.state.settings, settings);
            EXPECT_FALSE(sc.state.busy);
        }
    }
}

TEST(Dialogs, ResetRequiredActsOnlyForTheKindsThatOfferIt) {
    namespace mm = modal_message;
    using R = screen::modal::ResetRequired;
    using K = mm::ResetRequiredKind;
    struct Case {
        R kind;
        bool flag;
        K message;
        bool acts;
    };
    // In this table `acts` means that the prompt closes. Only the last row has a kind and a button
    // that belong together; in the others the message must leave the prompt standing. No row leads
    // to an action, not even the one that closes.
    const Case cases[] = {
        {R::RestartPending, false, K::Shown, false},
        {R::UpdateNotFinished, true, K::Retry, false},
        {R::UpdateNotFinished, false, K::Finish, false},
        {R::UpgradeInterrupted, false, K::Finish, false},
        {R::UpgradeFailed, false, K::LeaveForNow, false},
        {R::UpdateInProgress, false, K::Retry, false},
        {R::UpdateNotFinishedDeviceRunning, false, K::LeaveForNow, true},
    };
    for (const auto& c : cases) {
        Screen sc;
        sc.state.modal = dialog::ResetRequired{{c.kind, c.flag}};
        const auto r = sc.send(message::Modal{mm::ResetRequired{c.message}});
        EXPECT_FALSE(r.action);
        EXPECT_EQ(!sc.state.modal.has_value(), c.acts) << static_cast<int>(c.kind);
    }
}

// Finishing an update with no recovery image for the unit cannot start;
// the prompt closes instead of offering the same answer again.
TEST(Dialogs, FinishingWithoutARebaseImageClosesThePrompt) {
    namespace mm = modal_message;
    base::ScopedLogCapture log;
    Screen sc;
    // This kind of prompt does accept Finish, while UpdateNotFinished in the table above ignores
    // it. The closed prompt and the single log entry are what show that the request was taken but
    // could not go on.
    sc.state.modal = dialog::ResetRequired{
        {screen::modal::ResetRequired::UpdateNotFinishedDeviceRunning, false}};
    const auto r = sc.send(message::Modal{mm::ResetRequired{mm::ResetRequiredKind::Finish}});
    EXPECT_FALSE(sent(r));
    EXPECT_FALSE(sc.state.modal);
    EXPECT_FALSE(sc.state.busy);
    EXPECT_EQ(log.with_message("Rebase requested with no rebase image resolved").size(), 1U);
}

TEST(Dialogs, AKestavo4OfferedARetryKeepsThePromptAndIsTold) {
    namespace mm = modal_message;
    Screen sc;
    sc.state = unit(Model::Kestavo4);
    // Kept as a whole so that the final comparison covers the kind and the flag together. The
    // prompt has to survive unchanged here, since the retry has not replaced it with anything.
    const dialog::ResetRequired prompt{{screen::modal::ResetRequired::UpgradeInterrupted, false}};
    sc.state.modal = prompt;
    const auto r = sc.send(message::Modal{mm::ResetRequired{mm::ResetRequiredKind::Retry}});
    EXPECT_EQ(notified(r), "Error: this version of Merovane carries no firmware for this device. "
                           "Keep it powered and update Merovane.");
    ASSERT_TRUE(sc.state.modal);
    EXPECT_EQ(std::get<dialog::ResetRequired>(*sc.state.modal), prompt);
    EXPECT_FALSE(sc.state.busy);
}

TEST(Dialogs, SignalGeneratorSendsOnlyItsOwnRequestCodes) {
    Screen sc;
    (void)sc.push(controls(ControlsKind::OpenSignalGenerator), 5);
    dsp_device::capability::SiggenState reported;
    reported.enabled = true;
    reported.armed = true;
    reported.waveform = 7; // no such choice: kept
    reported.rate = 2;
    reported.level = 0x6666666;
    (void)sc.send(result(outcome::SignalGeneratorState{reported}, 5));
    auto& d = std::get<dialog::SignalGenerator>(*sc.state.modal);
    // The reported rate 2 fits and lands in choices[1], while waveform 7 does not and leaves
    // choices[0] at 0. The reported level is shown only if the dialog has the wider generator;
    // otherwise the amplitude stays at -60 dBFS.
    EXPECT_EQ(d.params.request_code, 1) << "the enabled byte is 0 or 1";
    EXPECT_EQ(d.params.choices[0], 0);
    EXPECT_EQ(d.params.choices[1], 2);
    EXPECT_EQ(d.params.amplitude,
              d.wider_generator ? 0x6666666U : dsp_device::capability::siggen_minus_60_dbfs);
    // While it plays, a setter goes out at once; a nonzero first choice
    // sets full scale.
    const auto r = sc.send(message::Modal{
        modal_message::SignalGenerator{modal_message::SignalGeneratorKind::Setter0, 1}});
    ASSERT_NE(sent(r), nullptr);
    const auto& play = std::get<session::siggen_command::Play>(
        std::get<session::command::SignalGenerator>(*sent(r)).command);
    EXPECT_EQ(play.step.level, dsp_device::capability::siggen_full_scale);
    EXPECT_EQ(play.step.waveform, 1);
}

TEST(Import, AnUnloadedSlotOfAPhysicalUnitReportsAFailure) {
    Screen sc;
    sc.state.profiles.at(two) = slot::Reading{};
    // The flag is set as if a file dialog were still open. The import's outcome has to clear it
    // even when the profile is refused, or no later import could start.
    sc.file_dialog_open = true;
    const auto r = sc.send(message::ProfileImported{
        two, file_ops::Imported{dsp_protocol::default_channels(Model::Kestavo8), {}}, {}});
    EXPECT_FALSE(sc.file_dialog_open);
    ASSERT_TRUE(notified(r));
    EXPECT_EQ(notified(r)->find("Imported"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<slot::Reading>(sc.state.profiles.at(two)));
    // A loaded slot takes it as unsaved edits.
    auto other = dsp_protocol::default_channels(Model::Kestavo8);
    other.outputs[0].gain = -60;
    const auto ok = sc.send(message::ProfileImported{one, file_ops::Imported{other, {}}, {}});
    // Success is its own kind of action and not a notice, so the two outcomes cannot be mistaken
    // for each other by their text.
    EXPECT_TRUE(ok.action && std::holds_alternative<action::ProfileImported>(*ok.action));
    EXPECT_TRUE(
        profile_has_unapplied_changes(std::get<slot::Loaded>(sc.state.profiles.at(one)).editor));
}

TEST(Import, OneFileDialogAtATime) {
    Screen sc;
    // The first request sets the flag and returns the task that opens the dialog. The second finds
    // the flag set and returns no task. The flag is cleared only by a message that carries the
    // outcome, and none is sent here.
    EXPECT_FALSE(sc.send(controls(ControlsKind::ImportProfile, 1)).task.is_none());
    EXPECT_TRUE(sc.file_dialog_open);
    EXPECT_TRUE(sc.send(controls(ControlsKind::ImportProfile, 1)).task.is_none());
}

TEST(LoadEstimates, FollowTheShownSlot) {
    DeviceState s = unit();
    s.profiles.at(three) = slot::Unreadable{};
    // The estimate goes by the shown slot, not by the active one, which remains `one` throughout.
    // An unreadable slot has neither an edited nor a stored profile to measure, so both sides
    // report NotLoaded.
    s.profiles.shown_slot = three;
    auto e = estimate_dsp_load(s.profiles, Model::Kestavo8);
    EXPECT_EQ(e.slot, three);
    EXPECT_EQ(std::get<NoEstimate>(e.edited), NoEstimate::NotLoaded);
    EXPECT_EQ(std::get<NoEstimate>(e.on_device), NoEstimate::NotLoaded);
    s.profiles.shown_slot = two;
    e = estimate_dsp_load(s.profiles, Model::Kestavo8);
    EXPECT_EQ(e.slot, two);
    ASSERT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(e.edited));
    EXPECT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(e.on_device));
}

TEST(Edits, NamesAndLinkedOutputs) {
    namespace fe = editor::field_edit;
    Screen sc;
    // Sends the text as an edit and returns the name the editor holds afterwards, so a refused
    // edit shows up as the earlier name. A text of 15 characters is refused as a whole and not cut
    // to 14, and one with a tab is refused as well.
    auto name = [&](std::string text) {
        (void)sc.send(message::Editor{profile_view::Edit{
            one, editor::profile_edit::Profile{editor::settings_edit::Name{std::move(text)}}}});
        return std::get<slot::Loaded>(sc.state.profiles.at(one)).editor.name_text;
    };
    EXPECT_EQ(name("Fourteen chars"), "Fourteen chars");
    EXPECT_EQ(name("Fifteen chars!!"), "Fourteen chars");
    EXPECT_EQ(name("tab\there"), "Fourteen chars");
    auto output = [&](std::size_t channel, editor::OutputFieldEdit edit) {
        return sc.send(
            message::Editor{profile_view::Edit{one, editor::profile_edit::Output{channel, edit}}});
    };
    (void)output(5, fe::LinkTo{6});
    (void)output(3, fe::LinkTo{5});
    // A reference into the slot's editor, so the expectations below see the later edits without a
    // new lookup. It is valid only while the slot keeps this editor; anything that rebuilds the
    // slot would leave it dangling.
    const auto& outs = std::get<slot::Loaded>(sc.state.profiles.at(one)).editor.outputs;
    EXPECT_EQ(outs[3].link, 5U);
    // Linking 3 to 5 sets both ends and ends the earlier pair of 5 and 6, so no output is left
    // pointing at a partner that has moved on.
    EXPECT_EQ(outs[5].link, 3U);
    EXPECT_FALSE(outs[6].link) << "linking is exclusive";
    (void)output(3, fe::Gain{gui_widget::SpinBoxChange::value(-20)});
    // The edit was sent to output 3 alone; the link carries it over to 5.
    EXPECT_EQ(outs[5].gain.value(), -20);
    (void)output(3, fe::Gain{gui_widget::SpinBoxChange::text("-3")});
    EXPECT_EQ(outs[5].gain.value(), -20) << "typed text waits for its commit";
    const auto opened = output(3, fe::OpenEditor{editor::FilterEditorKind::Crossover});
    ASSERT_TRUE(opened.action);
    const auto& open = std::get<action::OpenFilterEditor>(*opened.action);
    EXPECT_EQ(open.editor_type, 2);
    EXPECT_TRUE(open.output);
    EXPECT_EQ(open.channel, 3U);
    EXPECT_FALSE(output(9, fe::OpenEditor{}).action) << "no such output";
    // "Save" from the settings column goes through the save's checks.
    const auto save = sc.send(message::Editor{
        profile_view::Edit{one, editor::profile_edit::Profile{editor::settings_edit::Save{}}}});
    EXPECT_NE(sent(save), nullptr);
    EXPECT_TRUE(dialog_is<dialog::SavingProfile>(sc.state));
}

namespace filter_window {

namespace fe = editor::field_edit;
namespace fed = filter_editor;

NormalModeMessage eq_edit(ProfileId slot, std::size_t output, fed::EqFiltersMessage m) {
    return message::Editor{profile_view::Edit{
        slot, editor::profile_edit::Output{output, fe::EqFilters{std::move(m)}}}};
}

// Choosing the type and adding the filter are two separate messages. A test sends this first with
// `select` true and then with false, and the two together produce one row.
NormalModeMessage add_notch(ProfileId slot, std::size_t output, bool select) {
    if (select)
        return eq_edit(
            slot, output,
            fed::eq_filters::NewFilter{fed::new_filter::SelectType{fed::EqFilterType::Notch}});
    return eq_edit(slot, output, fed::eq_filters::NewFilter{fed::new_filter::Add{}});
}

// The slot has to be loaded, since std::get throws for any other state. The result refers to the
// live editor, so a test that wants to compare before and after must copy what it needs first.
const editor::ProfileEditor& shown(const Screen& sc, ProfileId slot) {
    return std::get<slot::Loaded>(sc.state.profiles.at(slot)).editor;
}

TEST(FilterEditorEdits, ReachTheSlotsEditorAndHandChartOptionsOn) {
    Screen sc;
    (void)sc.send(add_notch(two, 4, true));
    (void)sc.send(add_notch(two, 4, false));
    EXPECT_EQ(shown(sc, two).outputs[4].eq_filters.rows.size(), 1U);
    EXPECT_TRUE(shown(sc, one).outputs[4].eq_filters.rows.empty());

    chart::ChartOptions options;
    options.show_chain = true;
    options.range = chart::FrequencyRange::Low;
    options.magnitude = chart::MagnitudeRange::Fine;
    // Chart options come back as an action and are turned into plain numbers on the way: the chain
    // switch becomes 1, and both Low and Fine become 0.
    const auto r = sc.send(eq_edit(two, 4, fed::eq_filters::ChartOptions{options}));
    ASSERT_TRUE(r.action);
    const auto* set = std::get_if<action::SetChartOptions>(&*r.action);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->show_chain, 1);
    EXPECT_EQ(set->frequency_range, 0);
    EXPECT_EQ(set->magnitude_range, 0);
}

// A save's end rebuilds the slot from what was written: edits taken
// meanwhile would be lost, so none is taken; an import's outcome still ends
// its dialog.
TEST(FilterEditorEdits, AreRefusedWhileTheUnitSaves) {
    Screen sc = saving();
    // This is a copy and not a reference, so it still holds the rows from before the two refused
    // edits.
    const auto rows = shown(sc, two).outputs[0].eq_filters.rows;
    (void)sc.send(add_notch(two, 0, true));
    (void)sc.send(add_notch(two, 0, false));
    EXPECT_EQ(shown(sc, two).outputs[0].eq_filters.rows, rows);

    sc.file_dialog_open = true;
    (void)sc.send(eq_edit(two, 0,
                          fed::eq_filters::NewFilter{fed::new_filter::Imported{
                              filter_import::ImportOutcome(filter_import::ImportedFilters{})}}));
    EXPECT_FALSE(sc.file_dialog_open);
    sc.file_dialog_open = true;
    (void)sc.send(message::Editor{profile_view::Edit{
        two, editor::profile_edit::Input{
                 0, fe::Fir{fed::fir::FilePicked{std::filesystem::path("/tmp/a.txt")}}}}});
    EXPECT_FALSE(sc.file_dialog_open) << "a read that is never started ends its dialog";
}

TEST(FilterEditorEdits, AnImportIntoASlotNoLongerLoadedEndsItsDialog) {
    Screen sc;
    sc.state.profiles.at(three) = slot::Empty{};
    // There is no editor left to receive this edit, and no path was picked either, yet the flag
    // must still be cleared. If it stayed set, later import requests would get no task.
    sc.file_dialog_open = true;
    (void)sc.send(message::Editor{profile_view::Edit{
        three, editor::profile_edit::Output{0, fe::Fir{fed::fir::FilePicked{std::nullopt}}}}});
    EXPECT_FALSE(sc.file_dialog_open);
}

} // namespace filter_window

} // namespace
} // namespace merovane::screen::normal_mode
