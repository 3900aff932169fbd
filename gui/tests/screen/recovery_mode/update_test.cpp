// The recovery-mode update: dialogs, the commands it starts, their ends,
// the factory reset's five steps and the export from the dump.
#include "base/log_capture.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/file_ops/profile_file.h"
#include "gui/screen/recovery_mode/update.h"
#include "recovery_fixture.h"

#include <gtest/gtest.h>

namespace merovane::screen::recovery_mode {
namespace {

using namespace std::chrono_literals;
using modal::ResetRequired;
using testing::recovery_state;
using testing::t0;
namespace session = dsp_device::session;
namespace outcome = normal_mode::outcome;
using dsp_protocol::Model;

struct Unit {
    RecoveryModeState state = recovery_state();
    // Lives outside the state because the update takes it separately: starting an export raises
    // it, the saved message lowers it, and an export requested in between yields no job.
    bool file_dialog_open = false;
    RecoveryUpdateResult send(RecoveryModeMessage m, Instant now = t0) {
        return recovery_mode_update(state, std::move(m), now, file_dialog_open);
    }
    // The index names the dialog the payload byte is meant for, and the byte's meaning depends on
    // that dialog, so the same number can be a button in one and a slot in another.
    RecoveryUpdateResult modal(DialogIndex d, std::uint8_t payload, Instant now = t0) {
        return send(message::Modal{modal_message(d, payload)}, now);
    }
};

// Returns null in three cases: no action, an action that is not a unit command, or a unit command
// of another type. The pointer points into the result, so a caller that reads through it must keep
// the result alive; passing a temporary is fine for a null check alone.
template <class C>
const C* command_of(const RecoveryUpdateResult& r) {
    if (!r.action)
        return nullptr;
    const auto* send = std::get_if<app::UnitCommand>(&*r.action);
    return send ? std::get_if<C>(&send->command) : nullptr;
}

// An empty string stands both for no action and for an action that is not a notice, so comparing
// with "" does not prove that nothing was returned.
std::string notice_of(const RecoveryUpdateResult& r) {
    if (!r.action)
        return {};
    const auto* n = std::get_if<action::Notify>(&*r.action);
    return n ? n->text : std::string();
}

// Throws when no dialog is open or when the open one is of another type, which fails the calling
// test instead of giving it a made-up kind.
ResetRequired prompt_kind(const RecoveryModeState& s) {
    return std::get<dialog::ResetRequired>(s.modal.value()).prompt.kind;
}

TEST(Reflash, ADoubleClickSendsOneUpgrade) {
    Unit r;
    r.send(message::OpenReflash{});
    EXPECT_NE(command_of<session::command::Upgrade>(r.modal(DialogIndex::Reflash, reflash::start)),
              nullptr);
    // A copy taken before the second click, so the comparison below would show a change made to
    // the running operation in place.
    const auto first = r.state.operation;
    const auto again = r.modal(DialogIndex::Reflash, reflash::start, t0 + 50ms);
    EXPECT_FALSE(again.action);
    EXPECT_EQ(r.state.operation, first); // the progress did not restart
}

TEST(Reflash, RefusedWithALogLineWhileAnotherCommandRuns) {
    // Has to exist before the refused call, since it captures what is logged during its own
    // lifetime.
    base::ScopedLogCapture log;
    Unit r;
    r.send(message::OpenFactoryReset{});
    ASSERT_TRUE(r.modal(DialogIndex::FactoryReset, factory_reset::reset).action);
    // Called directly because the open dialog is the factory reset: a reflash payload sent through
    // the update would be dropped as meant for another dialog before it reached the check for a
    // running command.
    EXPECT_FALSE(begin_reflash(r.state, t0 + 10ms));
    EXPECT_TRUE(std::holds_alternative<operation::FactoryReset>(*r.state.operation));
    EXPECT_TRUE(!log.with_message("Not reflashing: another recovery command is in flight; ignoring")
                     .empty());
}

TEST(Reflash, APendingRebaseIsOfferedInsteadAndNothingIsSent) {
    Unit r;
    // The flag alone turns the start button into an offer to finish the rebase. The image is set
    // as well, and the expected prompt carries true in its second field.
    r.state.rebase_pending = true;
    r.state.rebase_image =
        dsp_device::capability::firmware::RebaseImage{testing::fake_image(), 0x33000, 0};
    r.send(message::OpenReflash{});
    EXPECT_FALSE(r.modal(DialogIndex::Reflash, reflash::start).action);
    EXPECT_FALSE(r.state.operation);
    EXPECT_EQ(std::get<dialog::ResetRequired>(*r.state.modal).prompt,
              (modal::ResetRequiredDialog{ResetRequired::UpdateNotFinished, true}));
}

TEST(Reflash, WithoutACarriedImageTheUserIsTold) {
    for (Model model : {Model::Kestavo4, Model::Kestavo8}) {
        Unit r;
        // The default state carries an image that can be flashed, so each round takes a fresh
        // state for its model and then removes the image.
        r.state = recovery_state(model);
        r.state.reflash_image.reset();
        // A default modal message with no dialog open gives no notice, so the error text below can
        // be put down to the start button.
        EXPECT_EQ(notice_of(r.send(message::Modal{})), "");
        r.send(message::OpenReflash{});
        EXPECT_EQ(notice_of(r.modal(DialogIndex::Reflash, reflash::start)),
                  "Error: no firmware image available for this model");
        EXPECT_FALSE(r.state.operation);
    }
}

// An upgrade's answer is held back until 180 ms after it arrives. Until then the operation and the
// progress dialog stay as they are, and the first tick at or past that point swaps in the prompt.
TEST(Reflash, TheOutcomeWaitsFor180MsOfTheFullBar) {
    struct Case {
        normal_mode::CommandOutcome answer;
        modal::ResetRequiredDialog prompt;
    };
    // The flag in UpgradeWritten is carried into the prompt's second field, while a failure gives
    // false there. Both written cases set upgrade_written whatever their flag says; the failure
    // leaves it false.
    for (const Case& c :
         {Case{outcome::UpgradeWritten{true}, {ResetRequired::RestartRequired, true}},
          Case{outcome::UpgradeWritten{false}, {ResetRequired::RestartRequired, false}},
          Case{outcome::Failed{"the unit went away"}, {ResetRequired::UpgradeFailed, false}}}) {
        Unit r;
        r.send(message::OpenReflash{});
        (void)r.modal(DialogIndex::Reflash, reflash::start);
        // The wait runs from the answer at t0 + 2 s and not from the start of the command, so the
        // two ticks fall at t0 + 2.179 s and t0 + 2.180 s.
        const Instant done = t0 + 2s;
        r.send(message::CommandResult{c.answer}, done);
        // The time that counts is the one inside the tick: the now argument is left at its default
        // t0 here, and the prompt still appears on the 180 ms tick.
        r.send(message::AnimationTick{done + 179ms});
        EXPECT_TRUE(r.state.operation);
        EXPECT_TRUE(std::holds_alternative<dialog::Reflash>(*r.state.modal));
        r.send(message::AnimationTick{done + 180ms});
        EXPECT_FALSE(r.state.operation);
        EXPECT_EQ(std::get<dialog::ResetRequired>(*r.state.modal).prompt, c.prompt);
        EXPECT_EQ(r.state.upgrade_written,
                  std::holds_alternative<outcome::UpgradeWritten>(c.answer));
    }
}

TEST(Reflash, ARefusalForAPendingRebaseDropsItAndOffersTheRebase) {
    Unit r;
    r.send(message::OpenReflash{});
    (void)r.modal(DialogIndex::Reflash, reflash::start);
    // This refusal takes effect at once, with no tick and no 180 ms wait. It also sets
    // rebase_pending, which was clear before, as the upgrade could not have started otherwise.
    r.send(message::CommandResult{outcome::RebasePendingRefusal{"pending"}});
    EXPECT_FALSE(r.state.operation);
    EXPECT_TRUE(r.state.rebase_pending);
    EXPECT_EQ(prompt_kind(r.state), ResetRequired::UpdateNotFinished);
}

// Answers each step of the reset as the unit would and lets the bar settle.
struct ResetDriver {
    Unit r;
    // Moves forward by 1.2 s for each answered step and is passed with each message, so the
    // answers and ticks of one run share a single timeline.
    Instant now = t0;
    // Holds the result of the starting click and then of each settling tick, so the last entry is
    // the next step's command or, after the final step, the closing notice.
    std::vector<RecoveryUpdateResult> commands;

    void start() {
        r.send(message::OpenFactoryReset{}, now);
        commands.push_back(r.modal(DialogIndex::FactoryReset, factory_reset::reset, now));
    }
    // The next command comes out of the tick and not out of the answer, whose own result is
    // dropped here. The order is therefore fixed: answer, wait, tick, then look at the last entry
    // of commands.
    void answer(normal_mode::CommandOutcome o) {
        now += 1s;
        r.send(message::CommandResult{std::move(o)}, now);
        // 200 ms is longer than the 180 ms an upgrade's answer is held back, so one tick is enough
        // to finish the step.
        now += 200ms;
        commands.push_back(r.send(message::AnimationTick{now}, now));
    }
};

// Step 0 restores the settings and steps 1 to 4 write the default profile to slots 1 to 4. Each
// command is issued once the one before it has been answered and has settled.
TEST(FactoryReset, FiveStepsRestoreTheSettingsAndEverySlot) {
    ResetDriver d;
    d.start();
    ASSERT_NE(command_of<session::command::RestoreSettings>(d.commands.back()), nullptr);
    dsp_protocol::GlobalSettings restored;
    restored.volume = 60;
    restored.display_brightness = 12;
    d.answer(outcome::SettingsApplied{restored});
    // The state keeps the settings as the unit's answer reported them, which is what a later
    // factory reset dialog shows.
    EXPECT_EQ(d.r.state.settings_read_back, restored);
    const auto defaults = dsp_protocol::default_channels(Model::Kestavo8);
    // On entry to each round the last result holds the write for this slot. Answering it brings
    // the write for the next one, and the answer for slot 4 brings the notice checked after the
    // loop.
    for (std::uint8_t slot = 1; slot <= 4; ++slot) {
        const auto* write = command_of<session::command::WriteProfile>(d.commands.back());
        ASSERT_NE(write, nullptr) << int(slot);
        EXPECT_EQ(write->slot.value(), slot);
        EXPECT_EQ(write->profile, defaults);
        // Other outcomes on the way change nothing.
        d.r.send(message::CommandResult{outcome::RebaseCommitted{}}, d.now);
        d.answer(outcome::Done{});
    }
    EXPECT_EQ(notice_of(d.commands.back()),
              "Factory reset complete - settings and all four profiles are back to their defaults");
    EXPECT_FALSE(d.r.state.operation);
    EXPECT_FALSE(d.r.state.modal);
    // The slot states and cached profiles are updated from the writes themselves; no new dump is
    // loaded during the reset.
    for (const auto& slot : d.r.state.slots)
        EXPECT_EQ(slot, (dsp_protocol::DumpSlotState{dsp_protocol::DumpSlotState::Valid{true}}));
    for (const auto& p : d.r.state.slot_profiles)
        EXPECT_EQ(p, defaults);
    // Each step took 1 s: the estimates learnt from it.
    EXPECT_GT(d.r.state.estimates[4], normal_mode::initial_duration_estimates[4]);
    // The same 1 s timing raises one estimate and lowers the other, so learning pulls a value
    // towards the measured time from either side.
    EXPECT_LT(d.r.state.estimates[0], normal_mode::initial_duration_estimates[0]);
}

TEST(FactoryReset, AFailedStepSaysWhatWasRestoredAndWhatWasLeft) {
    struct Case {
        // 0 is the settings restore and n from 1 to 4 is the write of slot n, whose profile sits
        // at index n - 1. That is why the loop over untouched slots starts at 1 even for a failing
        // step 0.
        std::size_t failing_step;
        std::string text;
    };
    // The slot that failed is listed with those left as they were, not with those restored. Step 3
    // therefore names Profile 1 and Profile 2 as restored, and Profile 3 and Profile 4 as left;
    // step 1 has no restored profile to name, and step 0 uses a text of its own.
    const std::vector<Case> cases{
        {0, "Your device's settings could not be restored.\n\nboom\n\nNothing has been changed. "
            "Turn the device off and on again, then try once more."},
        {1, "Profile 1 could not be written.\n\nboom\n\nThe factory reset stopped there: the "
            "device settings were restored, and Profile 1, Profile 2, Profile 3 and Profile 4 "
            "left as they were. Turn the device off and on again, then run the factory reset once "
            "more."},
        {3, "Profile 3 could not be written.\n\nboom\n\nThe factory reset stopped there: the "
            "device settings and Profile 1 and Profile 2 were restored, and Profile 3 and Profile "
            "4 left as they were. Turn the device off and on again, then run the factory reset "
            "once more."},
        {4, "Profile 4 could not be written.\n\nboom\n\nThe factory reset stopped there: the "
            "device settings and Profile 1, Profile 2 and Profile 3 were restored, and Profile 4 "
            "left as it were. Turn the device off and on again, then run the factory reset once "
            "more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing_step);
        base::ScopedLogCapture log;
        ResetDriver d;
        d.start();
        // Answers the steps before the failing one: none for 0, and for 3 the settings and then
        // slots 1 and 2, so that the failure lands on slot 3. Step 0 needs SettingsApplied as its
        // answer, where the writes take Done.
        for (std::size_t step = 0; step < c.failing_step; ++step)
            d.answer(step == 0 ? normal_mode::CommandOutcome(outcome::SettingsApplied{})
                               : outcome::Done{});
        d.answer(outcome::Failed{"boom"});
        EXPECT_FALSE(d.r.state.operation);
        // The failure text is placed in the dialog, which stays open, whereas success closes the
        // dialog and returns a notice.
        const auto& dlg = std::get<dialog::FactoryReset>(d.r.state.modal.value());
        EXPECT_EQ(dlg.result, c.text);
        EXPECT_TRUE(!log.with_message("Factory reset stopped part way through").empty());
        // The slots after the failing one are untouched.
        for (std::size_t i = std::max<std::size_t>(c.failing_step, 1); i <= 4; ++i)
            EXPECT_FALSE(d.r.state.slot_profiles[i - 1]);
    }
    // This particular reason selects a different headline. The 45 characters are the 43 of the
    // sentence and its two line breaks.
    EXPECT_EQ(factory_reset_failure_text(0, "the unit declined the settings restore").substr(0, 45),
              "Your device would not restore its settings.\n\n");
}

TEST(FactoryReset, ARejectionFailsTheStepWithTheReasonsText) {
    ResetDriver d;
    d.start();
    // Sent by hand because the driver's answer() wraps command results only. A rejection settles
    // in the same way, so the later tick is still needed before the dialog shows a result.
    d.r.send(message::CommandRejected{session::CommandRejection::DeviceGone}, d.now);
    d.now += 200ms;
    d.r.send(message::AnimationTick{d.now}, d.now);
    const auto& dlg = std::get<dialog::FactoryReset>(d.r.state.modal.value());
    ASSERT_TRUE(dlg.result);
    EXPECT_NE(dlg.result->find("the device was disconnected"), std::string::npos);
}

TEST(Dialogs, AMessageForAnotherDialogChangesNothing) {
    Unit r;
    r.send(message::OpenReflash{});
    // The payload's index is checked against the open dialog, so a late click meant for a closed
    // dialog can neither close the current one nor start a command.
    EXPECT_FALSE(r.modal(DialogIndex::ExportProfiles, export_profiles::close).action);
    EXPECT_FALSE(r.modal(DialogIndex::FactoryReset, factory_reset::reset).action);
    EXPECT_TRUE(std::holds_alternative<dialog::Reflash>(*r.state.modal));
    EXPECT_FALSE(r.state.operation);
    // With no dialog open at all, a start payload is dropped too.
    Unit none;
    EXPECT_FALSE(none.modal(DialogIndex::Reflash, reflash::start).action);
}

TEST(Dialogs, ResetRequiredAnswersByKind) {
    struct Case {
        modal::ResetRequiredDialog prompt;
        std::uint8_t payload;
        // Says whether some dialog is open afterwards, not whether it is the same one: in the two
        // cases that send a command the prompt is replaced by the reflash dialog.
        bool stays_open;
        bool sends;
    };
    // The same payload acts differently by kind: 3 closes the prompt while the device is running
    // but not for UpdateNotFinished, and 1 starts a reflash for UpgradeFailed and
    // FirmwareUpgradeNeeded but does nothing for UpdateNotFinished.
    const std::vector<Case> cases{
        {{ResetRequired::UpdateNotFinishedDeviceRunning, false}, 3, false, false}, // FinishLater
        {{ResetRequired::UpdateNotFinished, true}, 3, true, false},
        {{ResetRequired::UpdateNotFinished, false}, 2, true, false},
        {{ResetRequired::UpdateNotFinished, true}, 1, true, false},
        {{ResetRequired::RestartPending, false}, 0, false, false},
        {{ResetRequired::UpgradeFailed, false}, 1, true, true}, // reflashes
        {{ResetRequired::FirmwareUpgradeNeeded, false}, 1, true, true},
    };
    for (const Case& c : cases) {
        // The payloads are below 10, so the sum identifies the case: the last digit is the payload
        // and the digits before it are the kind.
        SCOPED_TRACE(static_cast<int>(c.prompt.kind) * 10 + c.payload);
        Unit r;
        r.state.modal = dialog::ResetRequired{c.prompt};
        const auto out = r.modal(DialogIndex::ResetRequired, c.payload);
        EXPECT_EQ(r.state.modal.has_value(), c.stays_open);
        EXPECT_EQ(command_of<session::command::Upgrade>(out) != nullptr, c.sends);
        if (c.sends) {
            EXPECT_TRUE(std::holds_alternative<dialog::Reflash>(*r.state.modal));
        }
    }
}

TEST(Dialogs, RetryFinishRunsTheRebaseAndItsEndings) {
    Unit r;
    r.state.rebase_pending = true;
    r.state.rebase_image =
        dsp_device::capability::firmware::RebaseImage{testing::fake_image(), 0x33000, 0};
    // Put in place directly, with its flag set to true. With false, the same payload 2 sends
    // nothing.
    r.state.modal = dialog::ResetRequired{{ResetRequired::UpdateNotFinished, true}};
    EXPECT_NE(command_of<session::command::Rebase>(r.modal(DialogIndex::ResetRequired, 2)),
              nullptr);
    EXPECT_EQ(prompt_kind(r.state), ResetRequired::UpdateInProgress);
    // Rebase answers are acted on as they arrive: none of the three in this test is followed by a
    // tick.
    EXPECT_EQ(notice_of(r.send(message::CommandResult{outcome::RebaseCommitted{}})),
              "The update finished");
    EXPECT_FALSE(r.state.rebase_pending);
    EXPECT_FALSE(r.state.modal);
    // A failed rebase is offered again; an invalid slot offers a reflash.
    (void)retry_rebase(r.state);
    r.send(message::CommandResult{outcome::Failed{"x"}});
    EXPECT_TRUE(r.state.rebase_pending);
    EXPECT_EQ(prompt_kind(r.state), ResetRequired::UpdateNotFinished);
    (void)retry_rebase(r.state);
    // Unlike the plain failure above, this answer clears the pending flag, because the way forward
    // is now a new upgrade and not another attempt at the rebase.
    r.send(message::CommandResult{outcome::RebaseSlotInvalid{"slot"}});
    EXPECT_FALSE(r.state.operation);
    EXPECT_FALSE(r.state.rebase_pending);
    EXPECT_EQ(prompt_kind(r.state), ResetRequired::FirmwareUpgradeNeeded);
}

TEST(Restart, ConfirmSendsResetAndItsFailuresAreReported) {
    Unit r;
    r.send(message::OpenRestartDevice{});
    EXPECT_FALSE(r.modal(DialogIndex::RestartDevice, restart_device::cancel).action);
    EXPECT_FALSE(r.state.modal);
    r.send(message::OpenRestartDevice{});
    EXPECT_NE(command_of<session::command::Reset>(
                  r.modal(DialogIndex::RestartDevice, restart_device::restart)),
              nullptr);
    // The dialog closes as soon as the command is sent, so a later rejection has no dialog to
    // appear in and comes back as a notice.
    EXPECT_FALSE(r.state.modal);
    EXPECT_EQ(notice_of(r.send(message::CommandRejected{session::CommandRejection::QueueFull})),
              "Your device could not be restarted. Please turn it off and on again");
    EXPECT_FALSE(r.state.operation);

    (void)begin_recovery_command(r.state);
    // An interrupted upgrade can be the answer to a command other than an upgrade: here it ends
    // the one begun just above and opens its own prompt.
    r.send(message::CommandResult{outcome::UpgradeInterrupted{"interrupted"}});
    EXPECT_FALSE(r.state.operation);
    EXPECT_EQ(prompt_kind(r.state), ResetRequired::UpgradeInterrupted);
    // With nothing in flight a failure only logs.
    base::ScopedLogCapture log;
    EXPECT_FALSE(r.send(message::CommandResult{outcome::Failed{"late"}}).action);
    EXPECT_TRUE(!log.with_message("A recovery-mode command failed with nothing in flight").empty());
}

TEST(ExportProfiles, SlotsOneToFourOnlyAndOneExportAtATime) {
    Unit r;
    r.send(message::OpenExportProfiles{});
    struct Case {
        std::uint8_t payload;
        std::uint8_t selected;
    };
    // The cases share one dialog, so their order matters: 0 comes after 3 and leaves 3 selected,
    // which shows it is ignored. The last case leaves slot 2 selected for the export below.
    for (const Case& c : {Case{3, 3}, Case{0, 3}, Case{4, 4}, Case{1, 1}, Case{2, 2}}) {
        (void)r.modal(DialogIndex::ExportProfiles, c.payload);
        EXPECT_EQ(std::get<dialog::ExportProfiles>(*r.state.modal).selected.value(), c.selected);
    }
    const auto first = r.modal(DialogIndex::ExportProfiles, export_profiles::export_selected);
    ASSERT_TRUE(first.export_job);
    EXPECT_EQ(first.export_job->stem, "profile_2");
    EXPECT_EQ(first.export_job->slot.value(), 2);
    EXPECT_TRUE(r.file_dialog_open);
    EXPECT_FALSE(r.modal(DialogIndex::ExportProfiles, export_profiles::export_selected).export_job);
    // The saved message carries the profile's id, and index 1 of the zero-based list is Profile 2.
    EXPECT_EQ(notice_of(r.send(message::ProfileSavedToDisk{file_ops::ExportSaved{"/tmp/p.dat"},
                                                           dsp_protocol::ProfileId::iter()[1]})),
              "Profile 2 saved to \"/tmp/p.dat\"");
    EXPECT_FALSE(r.file_dialog_open);
    (void)r.modal(DialogIndex::ExportProfiles, 9);
    EXPECT_FALSE(r.state.modal);
}

TEST(ExportProfiles, ADamagedSlotIsExportedAsItLiesAndTheImporterRefusesItCleanly) {
    Unit r;
    // Slot 3 holds a torn image: a header that claims far more bands than
    // the image can hold.
    r.state.load = testing::load_with([](base::Bytes& b) {
        // Slot 3 starts at 3 * 0x40000 = 0xC0000 in the dump, and its image is 0x37C00 = 228,352
        // bytes long. All of it is filled with 0x7F before the first byte is set, so the order of
        // these two statements matters.
        std::fill_n(b.begin() + 3 * 0x40000, 0x37C00, std::uint8_t{0x7F});
        b[3 * 0x40000] = 1;
    });
    // Swapping the dump does not by itself reclassify the slots, so slot 3 is judged again before
    // the export reads it.
    classify_slot(r.state, dsp_protocol::ProfileId::iter()[2]);
    auto bytes = export_profile_bytes(r.state, dsp_protocol::ProfileId::iter()[2]);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 0x37C00U);
    const auto dump = r.state.load->dump.bytes();
    // The export is the stored bytes unchanged, not a profile that was parsed and written again.
    EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), dump.begin() + 3 * 0x40000));
    const auto key = file_ops::IntegrityKey::built_in();
    const auto file = file_ops::build_profile_file(*bytes, Model::Kestavo8, key);
    auto read = file_ops::read_profile_file(file, Model::Kestavo8, key);
    // The file is built and read with the same key and model, as in the round trip further down
    // that succeeds, so the refusal comes from the profile bytes themselves.
    EXPECT_FALSE(read);
    // A slot the reset wrote exports its profile, serialised again.
    r.state.slot_profiles[0] = dsp_protocol::default_channels(Model::Kestavo8);
    // A profile held in slot_profiles is used in place of the dump's bytes for that slot, so an
    // export after a reset does not give back the old contents.
    auto written = export_profile_bytes(r.state, dsp_protocol::ProfileId::iter()[0]);
    ASSERT_TRUE(written);
    auto back = file_ops::read_profile_file(
        file_ops::build_profile_file(*written, Model::Kestavo8, key), Model::Kestavo8, key);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dsp_protocol::default_channels(Model::Kestavo8));
}

TEST(FactoryResetDialog, TheSnapshotComesFromTheReportOrTheDumpPage) {
    Unit r;
    // An erased meta page is unreadable: no snapshot.
    r.send(message::OpenFactoryReset{});
    EXPECT_FALSE(std::get<dialog::FactoryReset>(*r.state.modal).settings);
    // A finished legacy page: its bytes, brightness 4 marked invalid.
    r.state.load = testing::load_with([](base::Bytes& b) {
        // The seven bytes lie at 0x3FF02 to 0x3FF08. The checks below place volume first (40),
        // active profile second (2), display brightness fifth (4) and full-scale voltage last
        // (10).
        const std::array<std::uint8_t, 7> page{40, 2, 1, 0, 4, 3, 10};
        std::copy(page.begin(), page.end(), b.begin() + 0x3FF02);
        // The page's closing byte is cleared to mark it as finished; the snapshot below is read
        // from a page in that condition.
        b[0x3FFFF] = 0;
    });
    // Opening the dialog again builds a new snapshot, so it picks up the dump loaded since the
    // first time.
    r.send(message::OpenFactoryReset{});
    const auto s = std::get<dialog::FactoryReset>(*r.state.modal).settings.value();
    EXPECT_EQ(s.volume, (SettingReadBack{40, true}));
    EXPECT_EQ(s.active_profile, (SettingReadBack{2, true}));
    EXPECT_EQ(s.display_brightness, (SettingReadBack{4, false}));
    EXPECT_EQ(s.full_scale_voltage, (SettingReadBack{10, true}));
    // Reported settings win.
    dsp_protocol::GlobalSettings g;
    // The legacy page is still loaded with brightness 4, so reading 6 shows that the reported
    // settings are preferred to it.
    g.display_brightness = 6;
    r.state.settings_read_back = g;
    r.send(message::OpenFactoryReset{});
    EXPECT_EQ(std::get<dialog::FactoryReset>(*r.state.modal).settings->display_brightness,
              (SettingReadBack{6, true}));
}

TEST(Settings, TextsAndTheComparisonWithTheDefaults) {
    SettingsSnapshot defaults;
    // With volume at 60, each row of an otherwise fresh snapshot matches its factory default.
    defaults.volume = {60, true};
    for (const auto& row : compare_with_defaults(defaults))
        EXPECT_FALSE(row.differs) << row.label;
    SettingsSnapshot s = defaults;
    // A value read back as invalid is still shown, as "Invalid (7)", and counts as differing from
    // the default.
    s.display_brightness = {7, false};
    s.full_scale_voltage = {3, true};
    s.volume = {41, true};
    const auto rows = compare_with_defaults(s);
    EXPECT_EQ(rows[0].current, "Invalid (7)");
    EXPECT_TRUE(rows[0].differs);
    EXPECT_EQ(rows[0].factory_default, "Five");
    // The second figure is 4.0 V plus 0.1 V per step and the first is half of it: 3 gives 4.3 and
    // 2.15, 10 gives 5.0 and 2.50.
    EXPECT_EQ(rows[3].current, "2.15/4.3V");
    // Volume counts half decibels downwards in this row: 41 / 2 = 20.5, shown with a minus sign.
    EXPECT_EQ(rows[4].current, "-20.5dB");
    EXPECT_EQ(full_scale_text({0, true}), "2.00/4.0V");
    EXPECT_EQ(full_scale_text({10, true}), "2.50/5.0V");
    EXPECT_EQ(master_volume_text(true, {60, true}), "-0.0dB");
    // The valid flag is not enough here: 4 is flagged valid but has no timeout text, so it is
    // still shown as invalid.
    EXPECT_EQ(timeout_text({4, true}), "Invalid (4)");
    EXPECT_EQ(audio_source_text({2, true}), "S/PDIF Optical");
}

} // namespace
} // namespace merovane::screen::recovery_mode
