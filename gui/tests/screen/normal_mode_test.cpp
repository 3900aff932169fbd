// The normal mode screen's state at connect: the reset-required decision,
// the opening of a loaded unit, outcome conversion and the log notation.
#include "base/log_capture.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/session/session_event.h"
#include "gui/screen/modal/normal_mode_dialogs.h"
#include "gui/screen/modal/reset_required.h"
#include "gui/screen/normal_mode/command_outcome.h"
#include "gui/screen/normal_mode/log_notation.h"
#include "gui/screen/normal_mode/open_normal_mode.h"

#include <gtest/gtest.h>

namespace merovane::screen {
namespace {

namespace session = dsp_device::session;
using dsp_protocol::Model;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;
using modal::ResetRequired;

session::AttachedUnit attached_unit(std::optional<dsp_protocol::UpgradeStatus> status,
                                    bool restart = false, bool restarts_itself = false) {
    session::AttachedUnit u;
    u.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 9});
    u.capabilities.upgrade_restart = restarts_itself;
    u.firmware = {1, 9};
    u.upgrade_status = status;
    u.requires_restart = restart;
    return u;
}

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

TEST(ResetRequiredOnConnect, TheFirstMatchingRowDecides) {
    const dsp_device::capability::firmware::RebaseImage image{};
    struct Case {
        session::AttachedUnit unit;
        bool have_image;
        std::optional<modal::ResetRequiredDialog> want;
        std::string_view log;
    };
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
    load.slots = {dsp_protocol::SlotState{dsp_protocol::SlotState::Valid{}}, std::nullopt,
                  dsp_protocol::SlotState{dsp_protocol::SlotState::Empty{}},
                  dsp_protocol::SlotState{dsp_protocol::SlotState::Repairable{}}};
    load.global_settings.active_profile = dsp_protocol::ProfileId::iter()[2];
    const auto s = normal_mode::open_normal_mode(
        {42}, attached_unit(upgrade_status(UpgradeState::Receiving)), load, false, {});
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Reading>(s.profiles.slots[0]));
    EXPECT_EQ(std::get<normal_mode::slot::Reading>(s.profiles.slots[1]).name, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Empty>(s.profiles.slots[2]));
    EXPECT_TRUE(std::holds_alternative<normal_mode::slot::Damaged>(s.profiles.slots[3]));
    EXPECT_EQ(s.profiles.shown_slot, dsp_protocol::ProfileId::iter()[2]);
    EXPECT_TRUE(s.announce_without_profiles);
    EXPECT_TRUE(s.fresh_connect);
    EXPECT_EQ(s.input_bit_depth, 2);
    EXPECT_EQ(s.input_sample_rate, 9);
    ASSERT_TRUE(s.modal);
    EXPECT_EQ(std::get<normal_mode::dialog::ResetRequired>(*s.modal).dialog.kind,
              ResetRequired::UpdateInProgress);

    // A pending restart on firmware that does not restart itself.
    const auto r =
        normal_mode::open_normal_mode({42}, attached_unit(std::nullopt, true), load, true, {});
    ASSERT_TRUE(r.modal);
    EXPECT_EQ(std::get<normal_mode::dialog::ResetRequired>(*r.modal).dialog.kind,
              ResetRequired::RestartPending);
    EXPECT_FALSE(r.fresh_connect);
    load.global_settings.in_standby = true;
    const auto standby =
        normal_mode::open_normal_mode({42}, attached_unit(std::nullopt), load, false, {});
    ASSERT_TRUE(standby.modal);
    EXPECT_TRUE(std::holds_alternative<normal_mode::dialog::Standby>(*standby.modal));
}

// The upgrade sets handed over at connect are what the unit is offered: all
// Kestavo-8 firmware, so a Kestavo-4 keeps none.
TEST(OpenNormalMode, KeepsTheCarriedUpgradeSetsForAKestavo8Only) {
    static const std::uint8_t image[4] = {1, 2, 3, 4};
    const std::vector<dsp_device::capability::firmware::FirmwareBundle> carried{
        {image, std::nullopt, {1, 1}}, {image, std::span<const std::uint8_t>(image), {1, 9}}};
    session::LoadedUnit load;
    auto k8 = attached_unit(std::nullopt);
    k8.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo8, {1, 5});
    const auto s = normal_mode::open_normal_mode({42}, k8, load, false, carried);
    ASSERT_EQ(s.carried_firmware.size(), 2U);
    EXPECT_EQ(s.carried_firmware[1].version, (dsp_protocol::FwVersion{1, 9}));
    EXPECT_EQ(screen::modal::recommended_upgrade(s), (dsp_protocol::FwVersion{1, 9}));
    auto k4 = attached_unit(std::nullopt);
    k4.capabilities = dsp_device::capability::capabilities_for(Model::Kestavo4, {1, 0});
    k4.model = Model::Kestavo4;
    const auto four = normal_mode::open_normal_mode({43}, k4, load, false, carried);
    EXPECT_TRUE(four.carried_firmware.empty());
    EXPECT_EQ(screen::modal::recommended_upgrade(four), std::nullopt);
}

TEST(CommandOutcome, FailuresAreSortedByTheirError) {
    using dsp_device::device::DeviceError;
    namespace r = session::result;
    namespace o = normal_mode::outcome;
    auto convert = [](session::CommandResult c) {
        return normal_mode::to_command_outcome(std::move(c));
    };
    EXPECT_TRUE(std::holds_alternative<o::Done>(convert(r::Done{})));
    EXPECT_TRUE(std::holds_alternative<o::RebaseCommitted>(convert(r::Rebased{})));
    EXPECT_EQ(std::get<o::UpgradeWritten>(convert(r::Upgraded{true})).needs_power_cycle, true);
    EXPECT_TRUE(std::holds_alternative<o::UpgradeInterrupted>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeUnfinished{}}})));
    EXPECT_TRUE(std::holds_alternative<o::RebasePendingRefusal>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeFailed{11}}})));
    EXPECT_TRUE(std::holds_alternative<o::Failed>(
        convert(r::Failed{DeviceError{DeviceError::UpgradeFailed{3}}})));
    EXPECT_TRUE(std::holds_alternative<o::RebaseSlotInvalid>(
        convert(r::Failed{DeviceError{DeviceError::RecoveryImageFailed{9}}})));
}

TEST(LogNotation, ValuesAndLists) {
    using namespace normal_mode;
    EXPECT_EQ(devices::debug_text(
                  devices::DeviceIdentity::physical({0x5634127890563412}, Model::Kestavo8)),
              "Physical { serial_number: " +
                  dsp_protocol::format_serial_number({0x5634127890563412}) + ", model: Kestavo8 }");
    EXPECT_EQ(devices::debug_text(devices::DeviceIdentity::demo(Model::Kestavo4)),
              "Demo(Kestavo4)");
    EXPECT_EQ(debug_text(dsp_protocol::FwVersion{1, 9}), "FwVersion { major: 1, minor: 9 }");
    EXPECT_EQ(debug_text(dsp_protocol::ProfileId::iter()[3]), "Four");
    EXPECT_EQ(debug_text(LimitScope{}), "Total");
    EXPECT_EQ(debug_text(LimitScope{0}), "PerChannel(0)");
    EXPECT_EQ(debug_text(std::vector<ProfileValidationError>{
                  {LimitViolation{LimitResource::InputBiquads, LimitScope{0}, 10, 12}}}),
              "[LimitExceeded(LimitViolation { resource: InputBiquads, scope: PerChannel(0), max: "
              "10, used: 12 })]");
    EXPECT_EQ(debug_text(std::vector<ProfileValidationError>{}), "[]");
    EXPECT_EQ(debug_text(dsp_device::session::CommandRejection::QueueFull), "Backlogged");
    EXPECT_EQ(factory_reset_step_text(0), "Settings");
    EXPECT_EQ(factory_reset_step_text(2), "Profile(Two)");
    EXPECT_EQ(debug_text(file_ops::ProfileLoadError{file_ops::UnsupportedSchemaVersion{7}}),
              "UnsupportedSchemaVersion(7)");
    EXPECT_EQ(join_with_and({}), "");
    EXPECT_EQ(join_with_and({"a"}), "a");
    EXPECT_EQ(join_with_and({"a", "b"}), "a and b");
    EXPECT_EQ(join_with_and({"a", "b", "c"}), "a, b and c");
}

TEST(DeviceStateLookUp, IdentitiesCompareByKindModelAndSerial) {
    normal_mode::DeviceMap units;
    units.emplace(devices::DeviceIdentity::physical({7}, Model::Kestavo8),
                  normal_mode::DeviceState{});
    units.emplace(devices::DeviceIdentity::demo(Model::Kestavo8), normal_mode::DeviceState{});
    EXPECT_NE(normal_mode::device_map_get(units, devices::DeviceIdentity::demo(Model::Kestavo8)),
              nullptr);
    EXPECT_EQ(
        normal_mode::device_map_get(units, devices::DeviceIdentity::physical({7}, Model::Kestavo4)),
        nullptr);
    EXPECT_EQ(normal_mode::device_map_get(units, devices::DeviceIdentity::demo(Model::Kestavo4)),
              nullptr);
}

} // namespace
} // namespace merovane::screen
