// The normal mode screen's state at connect: the reset-required decision,
// the opening of a loaded unit, outcome conversion and the log notation.
#include "base/log_capture.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/device/factory_release.h"
#include "dsp_device/session/session_event.h"
#include "gui/dialogs/reset_required.h"
#include "gui/screen/normal_mode/open_normal_mode.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui/unit/command_outcome.h"
#include "gui/unit/log_notation.h"

#include <gtest/gtest.h>

namespace merovane::screen {
namespace {

namespace session = dsp_device::session;
using dsp_protocol::Model;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;
using modal::ResetRequired;

// Builds a Kestavo-8 on firmware 1.9. A nullopt status stands for a unit with no upgrade status at
// all, which is a different input from a status that reports no failure. The model field is not
// set here, so a test for another model must set it along with the capabilities.
session::AttachedUnit attached_unit(std::optional<dsp_protocol::UpgradeStatus> status,
                                    bool restart = false, bool restarts_itself = false) {
    session::AttachedUnit u;
    u.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 9});
    // Must follow the capabilities_for assignment, which replaces the whole capability set and
    // would discard this override.
    u.capabilities.upgrade_restart = restarts_itself;
    u.firmware = {1, 9};
    u.upgrade_status = status;
    u.requires_restart = restart;
    return u;
}

// The pending flag is independent of state and kind, so a test can combine a failed plain upgrade
// with a pending recovery image and check which of the two decides.
dsp_protocol::UpgradeStatus upgrade_status(UpgradeState state,
                                           UpgradeKind kind = UpgradeKind::Upgrade,
                                           std::uint8_t reason = 0, bool pending = false) {
    dsp_protocol::UpgradeStatus s;
    s.state = state;
    s.kind = kind;
    s.reason = reason;
    s.rebase_pending = pending;
    return s;
}

// Each case pins both the dialog and the log line behind it. The log text matters because several
// rules lead to the same dialog: UpgradeInterrupted comes from a restart flag in one case and from
// a failed upgrade in another.
TEST(ResetRequiredOnConnect, TheFirstMatchingRowDecides) {
    const dsp_device::capability::firmware::RebaseImage image{};
    struct Case {
        session::AttachedUnit unit;
        bool have_image;
        // The second value of the dialog is true in just those UpdateNotFinished cases that also
        // have an image, since a retry needs something to write.
        std::optional<modal::ResetRequiredDialog> want;
        // An empty text means that nothing at all may be logged, not that the log goes unchecked.
        std::string_view log;
    };
    // For a failed rebase the reason code picks the dialog: 9 asks for a firmware upgrade, while 5
    // gives UpdateNotFinished, with or without an image. A restart flag on firmware that does not
    // restart itself gives no dialog here; the OpenNormalMode test below shows it becoming
    // RestartPending.
    const Case cases[] = {
        {attached_unit(std::nullopt, true, true),
         false,
         {{ResetRequired::UpgradeInterrupted, false}},
         "restarts itself after an upgrade"},
        {attached_unit(std::nullopt, true, false), false, std::nullopt, ""},
        // In progress comes before the pending flag.
        {attached_unit(upgrade_status(UpgradeState::Receiving, UpgradeKind::Upgrade, 0, true)),
         false,
         {{ResetRequired::UpdateInProgress, false}},
         "still in progress"},
        // Row 4 wins over row 5.
        {attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Upgrade, 0, true)),
         true,
         {{ResetRequired::UpdateNotFinished, true}},
         "recovery-image update pending"},
        {attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Upgrade)),
         false,
         {{ResetRequired::UpgradeInterrupted, false}},
         "last firmware upgrade as interrupted"},
        {attached_unit(upgrade_status(UpgradeState::Committed)), false, std::nullopt, ""},
        {attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 9)),
         false,
         {{ResetRequired::FirmwareUpgradeNeeded, false}},
         "upgrade slot is not valid"},
        {attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 5)),
         true,
         {{ResetRequired::UpdateNotFinished, true}},
         "offering to retry it"},
        {attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 5)),
         false,
         {{ResetRequired::UpdateNotFinished, false}},
         "carries no recovery image"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count of one event below covers this case alone.
        base::ScopedLogCapture logs;
        const auto got = modal::reset_required_on_connect(
            c.unit, c.have_image ? std::optional(image) : std::nullopt);
        EXPECT_EQ(got, c.want) << c.log;
        const auto events = logs.events();
        if (c.log.empty()) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1U) << c.log;
            EXPECT_NE(events[0].message.find(c.log), std::string::npos) << events[0].message;
        }
    }
}

// The pending flag or the failure reason can each make a rebase pending. Reason 9 alone does not,
// but 9 with the flag does, and reason 5 does without it. A failed plain upgrade or a missing
// status leaves nothing pending.
TEST(ResetRequiredOnConnect, RebaseOfferedFollowsThePendingRecoveryImage) {
    EXPECT_FALSE(modal::rebase_pending_at_connect(
        attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 9))));
    EXPECT_TRUE(modal::rebase_pending_at_connect(
        attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 9, true))));
    EXPECT_TRUE(modal::rebase_pending_at_connect(
        attached_unit(upgrade_status(UpgradeState::Failed, UpgradeKind::Rebase, 5))));
    EXPECT_FALSE(
        modal::rebase_pending_at_connect(attached_unit(upgrade_status(UpgradeState::Failed))));
    EXPECT_FALSE(modal::rebase_pending_at_connect(attached_unit(std::nullopt)));
}

TEST(OpenNormalMode, SlotsDialogAndFlags) {
    session::LoadedUnit load;
    // One slot of each kind the screen must tell apart. Valid and not yet known (nullopt) both
    // open as Reading, Empty stays Empty, and Repairable is shown as Damaged.
    load.slots = {dsp_protocol::SlotState{dsp_protocol::SlotState::Valid{}}, std::nullopt,
                  dsp_protocol::SlotState{dsp_protocol::SlotState::Empty{}},
                  dsp_protocol::SlotState{dsp_protocol::SlotState::Repairable{}}};
    // The third profile rather than the first, so that shown_slot cannot match merely by starting
    // at the first one.
    load.global_settings.active_profile = dsp_protocol::ProfileId::iter()[2];
    const auto s = normal_mode::open_normal_mode(
        {42}, attached_unit(upgrade_status(UpgradeState::Receiving)), load, false, {}, {});
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Reading>(s.profiles.slots[0]));
    // std::get throws if the slot holds another kind, so this checks both that the slot is Reading
    // and that it has no name yet.
    EXPECT_EQ(std::get<normal_mode::slot::Reading>(s.profiles.slots[1]).name, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Empty>(s.profiles.slots[2]));
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Damaged>(s.profiles.slots[3]));
    EXPECT_EQ(s.profiles.shown_slot, dsp_protocol::ProfileId::iter()[2]);
    EXPECT_TRUE(s.announce_without_profiles);
    // Fresh is the reverse of the fourth argument, which is true when the unit comes back after an
    // upgrade; the second call below passes true and expects false.
    EXPECT_TRUE(s.fresh_connect);
    EXPECT_EQ(s.input_bit_depth, 2);
    EXPECT_EQ(s.input_sample_rate, 9);
    ASSERT_TRUE(s.modal);
    EXPECT_EQ(std::get<normal_mode::dialog::ResetRequired>(*s.modal).dialog.kind,
              ResetRequired::UpdateInProgress);

    // A pending restart on firmware that does not restart itself.
    const auto r =
        normal_mode::open_normal_mode({42}, attached_unit(std::nullopt, true), load, true, {}, {});
    // The same unit gets no dialog from reset_required_on_connect in the table above, so this
    // prompt is a separate decision, made when the screen opens.
    ASSERT_TRUE(r.modal);
    EXPECT_EQ(std::get<normal_mode::dialog::ResetRequired>(*r.modal).dialog.kind,
              ResetRequired::RestartPending);
    EXPECT_FALSE(r.fresh_connect);
    // Changed after s and r were built, so those two opened with an awake unit. The unit used next
    // has no upgrade status and no restart flag, which leaves standby as the reason for the
    // dialog.
    load.global_settings.in_standby = true;
    const auto standby =
        normal_mode::open_normal_mode({42}, attached_unit(std::nullopt), load, false, {}, {});
    ASSERT_TRUE(standby.modal);
    EXPECT_TRUE(std::holds_alternative<normal_mode::dialog::Standby>(*standby.modal));
}

// An upgraded unit whose factory image its firmware can no longer fall back
// to has that image rewritten at connect, unless a prompt or standby stands
// in the way; the plan is kept for later then.
TEST(OpenNormalMode, PlansTheFactoryRebaseForAFactoryImageThatIsNoLongerAFallback) {
    namespace firmware = dsp_device::capability::firmware;
    // The deferred command is checked by pointer below, so it must refer to these very bytes and
    // not to a copy. Static storage keeps them alive for every state built from them.
    static const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const firmware::RebaseImage recovery{bytes, 0x33000, 0x1234};
    // The cases depend on the table order: on firmware 1.9 the first release, v1.5, is no longer a
    // viable fallback, while the second one still is. An entry added in front would change what
    // these tests mean.
    const auto& old_release = dsp_device::device::known_factory_releases()[0];
    const auto& new_release = dsp_device::device::known_factory_releases()[1];
    // Makes a unit that meets the conditions on the unit's side for a rebase. It stores a pointer
    // to the release, so pass a table entry and not a temporary. The fingerprint is built from the
    // same release so that the two agree.
    auto upgraded = [&](const dsp_device::device::FactoryRelease& release) {
        auto u = attached_unit(std::nullopt);
        u.capabilities.rebase = true;
        u.factory_release = &release;
        u.factory_fingerprint =
            dsp_protocol::FactoryFingerprint{release.size, release.crc, release.first_user_sector};
        return u;
    };
    session::LoadedUnit load;

    {
        base::ScopedLogCapture log;
        // Nothing stands in the way here, so one call does it all: it shows the installed dialog,
        // marks the screen busy, queues the write as a deferred command and keeps the plan.
        const auto s =
            normal_mode::open_normal_mode({42}, upgraded(old_release), load, false, {}, recovery);
        ASSERT_TRUE(s.modal);
        EXPECT_TRUE(std::holds_alternative<normal_mode::dialog::UpgradeInstalled>(*s.modal));
        ASSERT_TRUE(s.busy);
        const auto* rebasing = std::get_if<normal_mode::busy::Rebasing>(&s.busy->kind);
        // get_if gives null for any other kind of busy state, so this must stop the test before
        // the bar is read.
        ASSERT_TRUE(rebasing);
        EXPECT_TRUE(rebasing->bar.single_image);
        // On a fresh connect the rebase is one half of a two-part bar. The next block passes true
        // for the reconnect and expects this flag to be off.
        EXPECT_TRUE(rebasing->bar.two_half);
        EXPECT_FALSE(rebasing->bar.last);
        ASSERT_TRUE(s.deferred_command);
        EXPECT_EQ(s.deferred_command->image.data(), bytes);
        EXPECT_EQ(s.deferred_command->first_user_sector, 0x33000U);
        ASSERT_TRUE(s.rebase_plan);
        EXPECT_TRUE(s.announce_without_profiles);
        const auto planned = log.with_message(
            "Factory image is not a viable fallback for current firmware; rewriting it to finish "
            "the update");
        // Both messages must appear exactly once: one for the decision, one for the start of the
        // write.
        ASSERT_EQ(planned.size(), 1U);
        EXPECT_EQ(base::field_text(*planned[0].find("factory_release")), "v1.5");
        const auto started =
            log.with_message("Finishing the firmware upgrade: rewriting the factory image");
        ASSERT_EQ(started.size(), 1U);
        // The sector is logged in hex and the length in decimal; 8 is the size of the bytes array.
        // The after_upgrade field repeats the fourth argument of the call.
        EXPECT_EQ(base::field_text(*started[0].find("first_user_sector")), "0x33000");
        EXPECT_EQ(base::field_text(*started[0].find("len")), "8");
        EXPECT_EQ(base::field_text(*started[0].find("after_upgrade")), "false");
    }
    {
        // After the upgrade's own reconnect the bar is the rebase's alone.
        const auto s =
            normal_mode::open_normal_mode({42}, upgraded(old_release), load, true, {}, recovery);
        ASSERT_TRUE(s.busy);
        EXPECT_FALSE(std::get<normal_mode::busy::Rebasing>(s.busy->kind).bar.two_half);
    }
    {
        base::ScopedLogCapture log;
        // A copy, so that load stays awake for the blocks and cases that follow.
        auto standby_load = load;
        standby_load.global_settings.in_standby = true;
        const auto s = normal_mode::open_normal_mode({42}, upgraded(old_release), standby_load,
                                                     false, {}, recovery);
        ASSERT_TRUE(s.modal);
        EXPECT_TRUE(std::holds_alternative<normal_mode::dialog::Standby>(*s.modal));
        // The plan survives but nothing starts: no busy state and no queued command. Compared with
        // the first block just the standby flag differs, and it also turns
        // announce_without_profiles off.
        EXPECT_FALSE(s.busy);
        EXPECT_FALSE(s.deferred_command);
        EXPECT_TRUE(s.rebase_plan);
        EXPECT_FALSE(s.announce_without_profiles);
        EXPECT_EQ(log.with_message("The unit's update needs finishing, but it is in standby; "
                                   "leaving the factory rebase for the next connect")
                      .size(),
                  1U);
    }
    {
        // A prompt at connect keeps the plan for its finish answer.
        auto unit = upgraded(old_release);
        // Receiving calls for the update-in-progress prompt, which takes the place of the
        // installed dialog and holds back the write.
        unit.upgrade_status = upgrade_status(UpgradeState::Receiving);
        const auto s = normal_mode::open_normal_mode({42}, unit, load, false, {}, recovery);
        ASSERT_TRUE(s.modal);
        EXPECT_TRUE(std::holds_alternative<normal_mode::dialog::ResetRequired>(*s.modal));
        EXPECT_FALSE(s.busy);
        EXPECT_FALSE(s.deferred_command);
        EXPECT_TRUE(s.rebase_plan);
    }

    // No plan: a viable factory image, firmware without the rebase request,
    // no fingerprint, no carried image.
    struct NoPlan {
        session::AttachedUnit unit;
        std::optional<firmware::RebaseImage> recovery;
        // Unlike the reset table above, an empty text here skips the log check altogether.
        std::string_view line;
    };
    // Starts from a unit that would get a plan and takes away one condition, so a missing plan can
    // be traced to that condition. The same holds for the fingerprint below.
    auto without_rebase = upgraded(old_release);
    without_rebase.capabilities.rebase = false;
    auto without_fingerprint = upgraded(old_release);
    without_fingerprint.factory_fingerprint.reset();
    const NoPlan cases[] = {
        {upgraded(new_release), recovery, ""},
        {without_rebase, recovery,
         "Factory image is not a viable fallback for current firmware, but this firmware has no "
         "rebase opcode; it is rewritten once the unit is upgraded"},
        {without_fingerprint, recovery,
         "Factory image recognised with no fingerprint to rebase against; leaving it as it is"},
        {upgraded(old_release), std::nullopt,
         "Factory image is not a viable fallback for current firmware, but this build carries no "
         "rebase image for it; leaving it as it is"},
    };
    for (const auto& c : cases) {
        base::ScopedLogCapture log;
        const auto s = normal_mode::open_normal_mode({42}, c.unit, load, false, {}, c.recovery);
        // The installed dialog belongs to the rebase, so without a plan no dialog may open either.
        EXPECT_FALSE(s.modal) << c.line;
        EXPECT_FALSE(s.busy) << c.line;
        EXPECT_FALSE(s.rebase_plan) << c.line;
        EXPECT_FALSE(s.deferred_command) << c.line;
        if (!c.line.empty()) {
            EXPECT_EQ(log.with_message(c.line).size(), 1U) << c.line;
        }
    }
}

// The upgrade sets handed over at connect are what the unit is offered: all
// Kestavo-8 firmware, so a Kestavo-4 keeps none.
TEST(OpenNormalMode, KeepsTheCarriedUpgradeSetsForAKestavo8Only) {
    // The bundles refer to this array through a span, so it has to outlive the states that keep
    // them.
    static const std::uint8_t image[4] = {1, 2, 3, 4};
    const std::vector<dsp_device::capability::firmware::FirmwareBundle> carried{
        {image, std::nullopt, {1, 1}}, {image, std::span<const std::uint8_t>(image), {1, 9}}};
    session::LoadedUnit load;
    auto k8 = attached_unit(std::nullopt);
    // Replaces the capabilities with those of 1.5; the firmware field stays at the 1.9 that
    // attached_unit set.
    k8.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 5});
    const auto s = normal_mode::open_normal_mode({42}, k8, load, false, carried, {});
    ASSERT_EQ(s.carried_firmware.size(), 2U);
    EXPECT_EQ(s.carried_firmware[1].version, (dsp_protocol::FwVersion{1, 9}));
    // Of the two carried sets, 1.1 and 1.9, the newer one is recommended.
    EXPECT_EQ(screen::modal::recommended_upgrade(s), (dsp_protocol::FwVersion{1, 9}));
    auto k4 = attached_unit(std::nullopt);
    k4.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo4, {1, 0});
    // attached_unit leaves the model alone, so it is set here to agree with the Kestavo-4
    // capabilities.
    k4.model = Model::Kestavo4;
    const auto four = normal_mode::open_normal_mode({43}, k4, load, false, carried, {});
    // The same carried list goes in, yet none of it is kept, and so there is nothing to recommend.
    EXPECT_TRUE(four.carried_firmware.empty());
    EXPECT_EQ(screen::modal::recommended_upgrade(four), std::nullopt);
}

TEST(CommandOutcome, FailuresAreSortedByTheirError) {
    using dsp_device::device::DeviceError;
    namespace r = session::result;
    namespace o = normal_mode::outcome;
    // Takes the wide result type by value, so each check can hand in a single alternative and let
    // it convert.
    auto convert = [](session::CommandResult c) {
        return normal_mode::to_command_outcome(std::move(c));
    };
    EXPECT_TRUE(std::holds_alternative<o::Done>(convert(r::Done{})));
    EXPECT_TRUE(std::holds_alternative<o::RebaseCommitted>(convert(r::Rebased{})));
    // The flag in the result must come through as needs_power_cycle; std::get throws if the
    // outcome is of another kind.
    EXPECT_EQ(std::get<o::UpgradeWritten>(convert(r::Upgraded{true})).needs_power_cycle, true);
    EXPECT_TRUE(std::holds_alternative<o::UpgradeInterrupted>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeUnfinished{}}})));
    // The code inside the error decides, not just its type: UpgradeFailed with 11 is a refusal
    // over a pending rebase, while 3 stays a plain failure. RecoveryImageFailed with 9 has its own
    // outcome too.
    EXPECT_TRUE(std::holds_alternative<o::RebasePendingRefusal>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeFailed{11}}})));
    EXPECT_TRUE(std::holds_alternative<o::Failed>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeFailed{3}}})));
    EXPECT_TRUE(std::holds_alternative<o::RebaseSlotInvalid>(
        convert(r::Failed{DeviceError{DeviceError::RecoveryImageFailed{9}}})));
}

TEST(LogNotation, ValuesAndLists) {
    using namespace normal_mode;
    // The serial part is built with format_serial_number, so this checks the notation around it
    // without fixing how the digits are laid out.
    EXPECT_EQ(devices::debug_text(
                  devices::DeviceIdentity::physical({0x5634127890563412}, Model::Kestavo8)),
              "Physical { serial_number: " +
                  dsp_protocol::format_serial_number({0x5634127890563412}) + ", model: Kestavo8 }");
    EXPECT_EQ(devices::debug_text(devices::DeviceIdentity::demo(Model::Kestavo4)),
              "Demo(Kestavo4)");
    EXPECT_EQ(debug_text(dsp_protocol::FwVersion{1, 9}), "FwVersion { major: 1, minor: 9 }");
    // Indexes start at zero while the names start at One, so index 3 reads Four.
    EXPECT_EQ(debug_text(dsp_protocol::ProfileId::iter()[3]), "Four");
    // An empty scope and channel 0 must stay distinct; testing the value instead of its presence
    // would turn PerChannel(0) into Total.
    EXPECT_EQ(debug_text(LimitScope{}), "Total");
    EXPECT_EQ(debug_text(LimitScope{0}), "PerChannel(0)");
    EXPECT_EQ(debug_text(std::vector<ProfileValidationError>{
                  {LimitViolation{LimitResource::InputBiquads, LimitScope{0}, 10, 12}}}),
              "[LimitExceeded(LimitViolation { resource: InputBiquads, scope: PerChannel(0), max: "
              "10, used: 12 })]");
    EXPECT_EQ(debug_text(std::vector<ProfileValidationError>{}), "[]");
    // The logged word differs from the enumerator, so it cannot be derived from the name in the
    // code.
    EXPECT_EQ(debug_text(dsp_device::session::CommandRejection::QueueFull), "Backlogged");
    // Step 0 is the settings and the profiles follow, so step 2 is the second profile, not the
    // third as an index into the profile list would give.
    EXPECT_EQ(factory_reset_step_text(0), "Settings");
    EXPECT_EQ(factory_reset_step_text(2), "Profile(Two)");
    EXPECT_EQ(debug_text(file_ops::ProfileLoadError{file_ops::UnsupportedSchemaVersion{7}}),
              "UnsupportedSchemaVersion(7)");
    // Covers each shape of the join: nothing, a lone item, a pair without a comma, and a longer
    // list with commas but none before the last "and".
    EXPECT_EQ(join_with_and({}), "");
    EXPECT_EQ(join_with_and({"a"}), "a");
    EXPECT_EQ(join_with_and({"a", "b"}), "a and b");
    EXPECT_EQ(join_with_and({"a", "b", "c"}), "a, b and c");
}

TEST(DeviceStateLookUp, IdentitiesCompareByKindModelAndSerial) {
    normal_mode::DeviceMap units;
    // Two entries of the same model, one physical and one demo, must live side by side under
    // separate keys.
    units.emplace(devices::DeviceIdentity::physical({7}, Model::Kestavo8),
                  normal_mode::DeviceState{});
    units.emplace(devices::DeviceIdentity::demo(Model::Kestavo8), normal_mode::DeviceState{});
    EXPECT_NE(normal_mode::device_map_get(units, devices::DeviceIdentity::demo(Model::Kestavo8)),
              nullptr);
    // Serial 7 is in the map, but under the other model, so the look-up must miss; a serial match
    // alone is not enough. The demo look-up after it misses on the model in the same way.
    EXPECT_EQ(
        normal_mode::device_map_get(units, devices::DeviceIdentity::physical({7}, Model::Kestavo4)),
        nullptr);
    EXPECT_EQ(normal_mode::device_map_get(units, devices::DeviceIdentity::demo(Model::Kestavo4)),
              nullptr);
}

} // namespace
} // namespace merovane::screen
