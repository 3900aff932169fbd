/*
 * Runs commands through the executor against an emulated unit and checks the answer, the requests
 * sent and the events left behind. The fixture offers two ways in: oneshot returns the result
 * directly, while by_event returns the events of the run, among them the CommandCompleted or
 * CommandRejected that carries the request number. A command the unit does not support is answered
 * Rejected, and an operation that went wrong is answered Failed with its error. Traffic, faults
 * and firmware state outlast a single command, so tests with several steps clear the log before
 * they compare requests again.
 */
#include "base/log_capture.h"
#include "command_fixture.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"

namespace dsp_device::session_test {
namespace {

using device::DeviceError;
using dsp_protocol::ProfileId;

// iter() is indexed from 0 but slots are numbered from 1: index 1 is profile 2, which the emulated
// firmware keeps in slots[1] and logs as 2 when it is reloaded.
const ProfileId slot2 = ProfileId::iter()[1];
const ProfileId slot3 = ProfileId::iter()[2];

using Commands = CommandFixture;

// Gives null both when no answer came and when the answer is of another kind. The pointer leads
// into the argument, so a result that is read later has to be held in a named variable; passing a
// temporary is good only for use within the same statement.
template <class R>
const R* result_as(const std::optional<CommandResult>& result) {
    return result ? std::get_if<R>(&*result) : nullptr;
}

// Also false for a missing answer, another kind of result or another reason, so a true means an
// explicit Unsupported.
bool rejected_unsupported(const std::optional<CommandResult>& result) {
    const auto* r = result_as<result::Rejected>(result);
    return r && r->reason == CommandRejection::Unsupported;
}

TEST_F(Commands, RetryingWithNothingParkedAnswersDoneWithoutTraffic) {
    auto answer = oneshot(command::RetryParkedSettings{});
    EXPECT_NE(result_as<result::Done>(answer), nullptr);
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_TRUE(drain().empty());
}

// Every gated command, on a unit whose firmware has none of the gates.
std::vector<Command> gated_commands() {
    std::vector<Command> commands;
    commands.emplace_back(command::FullDump{});
    commands.emplace_back(command::Reset{});
    commands.emplace_back(command::Rebase{});
    commands.emplace_back(command::SignalGenerator{siggen_command::Play{}});
    commands.emplace_back(command::CalibrationMode{calibration_mode_command::ReadState{}});
    commands.emplace_back(command::RestoreSettings{});
    return commands;
}

TEST_F(Commands, GatedCommandsOnOldFirmwareAreRefusedUnsentThroughTheirOwnRoute) {
    // Has to come first, as it replaces the unit and the capabilities that the gates are judged
    // by.
    open_unit({1, 4});
    std::uint64_t request = 100;
    for (auto& command : gated_commands()) {
        const auto index = command.index();
        // Every run gets its own number, here 101 and then 102 for the first command, so an answer
        // cannot be mistaken for that of the run before.
        auto answer = oneshot(command, ++request);
        EXPECT_TRUE(rejected_unsupported(answer)) << "command " << index;
        // Nothing on the event channel for a one-shot reply.
        EXPECT_TRUE(drain().empty()) << "command " << index;

        auto events = by_event(command, ++request);
        ASSERT_EQ(events.size(), 1u) << "command " << index;
        const auto* rejected = unit_event<event::CommandRejected>(events[0]);
        ASSERT_NE(rejected, nullptr) << "command " << index;
        EXPECT_EQ(rejected->reason, CommandRejection::Unsupported);
        EXPECT_EQ(rejected->request, request);
        EXPECT_EQ(events[0].unit()->serial_number, device.serial_number);
    }
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Commands, ACompletedCommandByEventCarriesItsRequestAndResult) {
    auto events = by_event(command::ReloadProfile{slot2}, 41);
    ASSERT_EQ(events.size(), 1u);
    const auto* completed = unit_event<event::CommandCompleted>(events[0]);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 41u);
    EXPECT_TRUE(std::holds_alternative<result::Done>(completed->result));
    EXPECT_EQ(fw->reloads, (std::vector<std::uint8_t>{2}));
}

TEST_F(Commands, AProfileWrittenReadsBackIdenticalThroughCommands) {
    const auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    EXPECT_NE(result_as<result::Done>(oneshot(command::WriteProfile{profile, slot3})), nullptr);
    // Written in the V2 format this firmware reads.
    const auto v2 = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2,
                                                    dsp_protocol::Model::Kestavo8);
    ASSERT_TRUE(v2);
    // Comparing with a separately serialised image shows that nothing was altered or cut on the
    // way to the slot.
    EXPECT_EQ(fw->slots[2], *v2);

    const auto image = oneshot(command::ReadProfile{slot3});
    const auto* raw = result_as<result::ProfileImage>(image);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(raw->image, nullptr);
    EXPECT_EQ(*raw->image, fw->slots[2]);
    // Equal bytes show only a faithful transfer; parsing them shows that the image still means the
    // same profile.
    auto parsed = dsp_protocol::parse_profile(*raw->image, dsp_protocol::Model::Kestavo8);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, profile);
}

TEST_F(Commands, OlderFirmwareIsWrittenInTheV1Format) {
    open_unit({1, 1});
    const auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    EXPECT_NE(result_as<result::Done>(oneshot(command::WriteProfile{profile, slot2})), nullptr);
    const auto v1 = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V1,
                                                    dsp_protocol::Model::Kestavo8);
    ASSERT_TRUE(v1);
    // Same profile as above, but firmware 1.1 gets the V1 image; the format follows the unit and
    // is not part of the command.
    EXPECT_EQ(fw->slots[1], *v1);
}

TEST_F(Commands, AnUnbuildableProfileFailsAndSendsNothing) {
    auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    profile.outputs.resize(4); // a Kestavo-4 profile on a Kestavo-8
    // Serialised here as well to obtain the reason, since the command is expected to wrap that
    // same text in RefusedParameters. The check that it failed has to precede the use of
    // built.error().
    const auto built = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2,
                                                       dsp_protocol::Model::Kestavo8);
    ASSERT_FALSE(built);
    const auto answer = oneshot(command::WriteProfile{profile, slot2});
    const auto* failed = result_as<result::Failed>(answer);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error,
              DeviceError(DeviceError::RefusedParameters{dsp_protocol::to_string(built.error())}));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Commands, ARepairedProfileIsPublishedBeforeTheReply) {
    const auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    // Gives the repair a readable profile with known contents. The one-shot reply leaves no event
    // behind, so exactly two are expected below.
    ASSERT_NE(result_as<result::Done>(oneshot(command::WriteProfile{profile, slot2})), nullptr);

    auto events = by_event(command::RepairProfile{slot2}, 9);
    ASSERT_EQ(events.size(), 2u);
    // The profile comes before the completion, so a listener that acts on the completion already
    // has it.
    const auto* read = unit_event<event::ProfileRead>(events[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->slot, slot2);
    ASSERT_NE(read->profile, nullptr);
    EXPECT_EQ(*read->profile, profile);
    const auto* completed = unit_event<event::CommandCompleted>(events[1]);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 9u);
    EXPECT_TRUE(std::holds_alternative<result::Done>(completed->result));

    // With a one-shot reply the profile still goes out by event.
    EXPECT_NE(result_as<result::Done>(oneshot(command::RepairProfile{slot2})), nullptr);
    // The one-shot takes over just the answer, which leaves a single event.
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(unit_event<event::ProfileRead>(events[0]), nullptr);
}

TEST_F(Commands, AFailedRepairIsLoggedAndAnsweredFailed) {
    base::ScopedLogCapture log;
    // The slot has the full image size, so the read itself goes through and the failure arises in
    // decoding.
    fw->slots[2].assign(dsp_protocol::image::size, 0xFF);
    const auto answer = oneshot(command::RepairProfile{slot3});
    const auto* failed = result_as<result::Failed>(answer);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->error.get_if<DeviceError::Decode>(), nullptr);
    EXPECT_TRUE(drain().empty());

    const auto lines = log.with_message("Could not repair and read a torn profile");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_EQ(lines[0].target, "dsp_device::session::device_task");
    ASSERT_NE(lines[0].find("serial"), nullptr);
    EXPECT_EQ(base::field_text(*lines[0].find("serial")),
              dsp_protocol::format_serial_number(device.serial_number));
    ASSERT_NE(lines[0].find("profile"), nullptr);
    EXPECT_EQ(base::field_text(*lines[0].find("profile")), "3");
    ASSERT_NE(lines[0].find("error"), nullptr);
    EXPECT_EQ(base::field_text(*lines[0].find("error")), failed->error.to_string());
}

TEST_F(Commands, AFailedReadIsAnsweredWithTheOperationsError) {
    unit->add_fault(emulator::on_request(0x02, emulator::fault::Stall{}));
    const auto answer = oneshot(command::ReadProfile{slot2});
    const auto* failed = result_as<result::Failed>(answer);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error, DeviceError(transport::TransportError::stalled()));
    // A single 0x02 shows that the stalled read is not tried again.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x02}));
}

TEST_F(Commands, TheDumpAndTheRestart) {
    const auto dump = oneshot(command::FullDump{});
    const auto* image = result_as<result::DumpImage>(dump);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->dump, nullptr);
    EXPECT_EQ(image->dump->size(), capability::full_dump_size);

    EXPECT_NE(result_as<result::Done>(oneshot(command::Reset{})), nullptr);
    EXPECT_EQ(fw->restarts, 1u);
}

TEST_F(Commands, TheTelemetrySwitchIsStoredInTheContext) {
    EXPECT_NE(result_as<result::Done>(oneshot(command::SetTelemetryPolling{false})), nullptr);
    EXPECT_FALSE(context->polling_enabled);
    EXPECT_NE(result_as<result::Done>(oneshot(command::SetTelemetryPolling{true})), nullptr);
    EXPECT_TRUE(context->polling_enabled);
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Commands, PlayArmsSetsTheLeadByteAndReadsTheState) {
    capability::SiggenStep step;
    step.frequency = 1000000;
    // The step asks for 0, yet the first byte sent is 1: the command sets the lead itself.
    step.lead = 0;
    const auto answer = oneshot(command::SignalGenerator{siggen_command::Play{step}});
    const auto* state = result_as<result::SignalGeneratorState>(answer);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->state.has_value());
    EXPECT_TRUE(state->state->enabled);
    EXPECT_EQ(state->state->frequency, 1000000u);
    // 0xB0 arms, 0xB2 plays and 0xB3 reads the state, which is where the answer comes from.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xB0, 0xB2, 0xB3}));
    EXPECT_EQ(unit->traffic().controls()[1].data.at(0), 1);
}

TEST_F(Commands, StopAnswersNoStateAndDoesNotReadIt) {
    const auto answer = oneshot(command::SignalGenerator{siggen_command::Stop{}});
    const auto* state = result_as<result::SignalGeneratorState>(answer);
    ASSERT_NE(state, nullptr);
    // Stop sends just 0xB0 and 0xB1, so there is no state to report and the optional stays empty.
    EXPECT_FALSE(state->state.has_value());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xB0, 0xB1}));

    unit->traffic().clear();
    const auto read = oneshot(command::SignalGenerator{siggen_command::ReadState{}});
    ASSERT_NE(result_as<result::SignalGeneratorState>(read), nullptr);
    EXPECT_TRUE(result_as<result::SignalGeneratorState>(read)->state.has_value());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xB0, 0xB3}));
}

TEST_F(Commands, AFailedArmEndsTheCommand) {
    unit->add_fault(emulator::on_request(0xB0, emulator::fault::Stall{}));
    capability::SiggenStep step;
    const auto answer = oneshot(command::SignalGenerator{siggen_command::Play{step}});
    ASSERT_NE(result_as<result::Failed>(answer), nullptr);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xB0}));
}

TEST_F(Commands, CalibrationModeNeedsTheProbeToHaveFoundIt) {
    // The capability flag is already set, so the refusals below come from the probe result alone.
    ASSERT_TRUE(device.capabilities.calibration_mode);
    const Command read_state = command::CalibrationMode{calibration_mode_command::ReadState{}};
    // Not yet probed, and probed absent: both refuse unsent.
    EXPECT_TRUE(rejected_unsupported(oneshot(read_state)));
    device.late->set_calibration_mode(device::CalibrationModeState::Absent);
    EXPECT_TRUE(rejected_unsupported(oneshot(read_state)));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);

    // The probe result is looked up per command, so the change takes effect without reopening the
    // unit.
    device.late->set_calibration_mode(device::CalibrationModeState::Present);
    struct Case {
        Command command;
        std::vector<std::uint8_t> requests;
    };
    // The pattern is 0xC0 first, then 0xC2 to configure or 0xC1 to leave, then 0xC3 to read the
    // state; a pure read has no middle step.
    const Case cases[] = {
        {command::CalibrationMode{
             calibration_mode_command::Configure{{true, 1, false, 2, true, 3}}},
         {0xC0, 0xC2, 0xC3}},
        {command::CalibrationMode{calibration_mode_command::Leave{}}, {0xC0, 0xC1, 0xC3}},
        {read_state, {0xC0, 0xC3}},
    };
    for (const auto& c : cases) {
        unit->traffic().clear();
        // Set again in each round, as the command before may have changed the state; finding flag
        // 8 in the answer shows that it was read from the unit.
        fw->cal_mode_state[8] = 1;
        const auto answer = oneshot(c.command);
        const auto* state = result_as<result::CalibrationModeState>(answer);
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->state.flag(8));
        EXPECT_EQ(requests(), c.requests);
    }

    unit->traffic().clear();
    unit->add_fault(emulator::on_request(0xC0, emulator::fault::Stall{}));
    ASSERT_NE(result_as<result::Failed>(oneshot(read_state)), nullptr);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xC0}));
}

Command calibrate(CalibrationCommand c) {
    return command::Calibrate{c};
}

TEST_F(Commands, TheCalibrationLengthChoosesTheWriteForm) {
    // Current firmware: the 100-byte record, so only the indexed form.
    EXPECT_TRUE(rejected_unsupported(oneshot(calibrate(calibration_command::WriteWord{1.5f}))));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    const auto indexed = oneshot(calibrate(calibration_command::WriteIndexed{3, 1.5f}));
    const auto* read = result_as<result::CalibrationRead>(indexed);
    ASSERT_NE(read, nullptr);
    // Full scale is present in the 100-byte record and absent from the 68-byte one.
    EXPECT_TRUE(read->data.full_scale.has_value());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x1E, 0x13}));
    // Index 3 travels as 4, one higher than given.
    EXPECT_EQ(unit->traffic().controls()[0].setup.value, 4);

    // Old firmware: the 68-byte record, so only the one-word form.
    open_unit({1, 4});
    // The emulated record has to shrink along with the older version, so that capability and unit
    // agree on 68 bytes.
    fw->calibration.resize(68);
    EXPECT_TRUE(rejected_unsupported(oneshot(calibrate(calibration_command::WriteIndexed{0, 1}))));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    const auto word = oneshot(calibrate(calibration_command::WriteWord{2.0f}));
    ASSERT_NE(result_as<result::CalibrationRead>(word), nullptr);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x07, 0x13}));
}

TEST_F(Commands, ARecordedCalibrationLengthWinsOverTheCapabilities) {
    ASSERT_EQ(device.capabilities.calibration_len, 100);
    // Puts the unit at odds with its capability row, which says 100.
    fw->calibration.resize(68);
    // The read records the actual length of 68, and later commands go by it: the indexed write is
    // now refused and the one-word write allowed, the reverse of what 100 would give.
    const auto read = oneshot(calibrate(calibration_command::Read{}));
    ASSERT_NE(result_as<result::CalibrationRead>(read), nullptr);
    EXPECT_FALSE(result_as<result::CalibrationRead>(read)->data.full_scale.has_value());

    unit->traffic().clear();
    EXPECT_TRUE(rejected_unsupported(oneshot(calibrate(calibration_command::WriteIndexed{0, 1}))));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    ASSERT_NE(
        result_as<result::CalibrationRead>(oneshot(calibrate(calibration_command::WriteWord{1}))),
        nullptr);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x07, 0x13}));
}

TEST_F(Commands, EachWriteIsReadBackAndAFailedWriteIsNot) {
    capability::CalibrationRecord record;
    record.word = 0x1234;
    struct Case {
        CalibrationCommand command;
        std::uint8_t request;
    };
    // One record serves the three table writes, which differ just by request; Trigger takes no
    // record.
    const Case cases[] = {
        {calibration_command::WriteTable{record}, 0x08},
        {calibration_command::Trigger{}, 0x09},
        {calibration_command::WriteTableB{record}, 0x10},
        {calibration_command::WriteTableC{record}, 0x1F},
    };
    for (const auto& c : cases) {
        unit->traffic().clear();
        ASSERT_NE(result_as<result::CalibrationRead>(oneshot(calibrate(c.command))), nullptr)
            << int(c.request);
        EXPECT_EQ(requests(), (std::vector<std::uint8_t>{c.request, 0x13}));
    }

    unit->traffic().clear();
    unit->add_fault(emulator::on_request(0x08, emulator::fault::Stall{}));
    const auto failed = oneshot(calibrate(calibration_command::WriteTable{record}));
    ASSERT_NE(result_as<result::Failed>(failed), nullptr);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x08}));

    // A failed read-back after a good write is the command's failure.
    unit->clear_faults();
    unit->traffic().clear();
    unit->add_fault(emulator::on_request(0x13, emulator::fault::Stall{}));
    ASSERT_NE(result_as<result::Failed>(oneshot(calibrate(calibration_command::Trigger{}))),
              nullptr);
    // The write did go out, so a Failed answer does not mean that the unit is unchanged.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x09, 0x13}));
}

TEST_F(Commands, TableCWithoutTheCapabilityNeedsAnEligibleFlash) {
    // 1.6 has no table C flag; its blank flash has no finished boot meta.
    open_unit({1, 6});
    ASSERT_FALSE(device.capabilities.calibration_table_c);
    const auto answer = oneshot(calibrate(calibration_command::WriteTableC{}));
    EXPECT_TRUE(rejected_unsupported(answer));
    // Unlike the refusals above, this one costs a transfer: the capability cannot settle it, so
    // the unit is asked with 0xFF and the write 0x1F is held back.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xFF}));
}

TEST_F(Commands, TheCalibrationValueTravelsInWValue) {
    // Answered Done and not CalibrationRead: this command has no read-back, so one control is the
    // entire exchange.
    EXPECT_NE(result_as<result::Done>(oneshot(command::CalibrationValue{200})), nullptr);
    const auto controls = unit->traffic().controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].setup.request, 0x0A);
    EXPECT_EQ(controls[0].setup.value, 200);
    EXPECT_TRUE(controls[0].data.empty());
}

TEST_F(Commands, EveryCommandIsAnsweredExactlyOnceAndLast) {
    // Set has no place here, as the executor dies on it.
    std::vector<Command> commands;
    commands.emplace_back(command::WriteProfile{
        dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8), slot2});
    commands.emplace_back(command::ReadProfile{slot2});
    commands.emplace_back(command::RepairProfile{slot2});
    commands.emplace_back(command::ReloadProfile{slot2});
    commands.emplace_back(command::FullDump{});
    commands.emplace_back(command::RestoreSettings{});
    commands.emplace_back(command::Reset{});
    commands.emplace_back(command::SetTelemetryPolling{false});
    commands.emplace_back(command::SignalGenerator{siggen_command::ReadState{}});
    commands.emplace_back(command::CalibrationMode{calibration_mode_command::ReadState{}});
    commands.emplace_back(command::Calibrate{calibration_command::Read{}});
    commands.emplace_back(command::CalibrationValue{1});
    commands.emplace_back(command::Reload{});
    commands.emplace_back(command::RetryParkedSettings{});
    std::uint64_t request = 1000;
    for (auto& command : commands) {
        // Read before the command is moved from, as the failure messages still need it.
        const auto index = command.index();
        const auto events = by_event(std::move(command), ++request);
        std::size_t answers = 0;
        for (const auto& e : events) {
            const auto* completed = unit_event<event::CommandCompleted>(e);
            const auto* rejected = unit_event<event::CommandRejected>(e);
            // Both kinds count, since a command may be refused here: reading the calibration mode
            // before a probe, for one, is Unsupported. One of the pointers is set inside the
            // branch, so the choice below does not follow a null pointer.
            if (completed || rejected) {
                ++answers;
                EXPECT_EQ(completed ? completed->request : rejected->request, request);
            }
        }
        EXPECT_EQ(answers, 1u) << "command " << index;
        ASSERT_FALSE(events.empty());
        const bool last_is_answer = unit_event<event::CommandCompleted>(events.back()) ||
                                    unit_event<event::CommandRejected>(events.back());
        EXPECT_TRUE(last_is_answer) << "command " << index;
    }
}

TEST_F(Commands, ADroppedOneshotReceiverDisturbsNothing) {
    {
        auto reply = base::oneshot::channel<CommandResult>();
        // Drops the receiving end before the command runs, so the answer has nowhere to go.
        // handle_command is called directly because the oneshot helper returns the answer and so
        // needs the receiver.
        reply.receiver = {};
        run_void(handle_command(CommandEnvelope{command::ReloadProfile{slot2},
                                                reply::Oneshot{std::move(reply.sender)}, 1},
                                *context));
    }
    EXPECT_EQ(fw->reloads, (std::vector<std::uint8_t>{2}));
    EXPECT_TRUE(drain().empty());
    // The task goes on.
    EXPECT_NE(result_as<result::Done>(oneshot(command::ReloadProfile{slot3})), nullptr);
}

TEST_F(Commands, AGoneEventReceiverLosesTheOutcomeButTheCommandRuns) {
    // With the receiver gone, neither a ProfileRead nor an answer can be delivered, and the
    // executor has to carry on regardless.
    event_rx = {};
    run_void(handle_command(CommandEnvelope{command::RepairProfile{slot2}, reply::ByEvent{}, 1},
                            *context));
    run_void(handle_command(CommandEnvelope{command::ReloadProfile{slot3}, reply::ByEvent{}, 2},
                            *context));
    // The reload ran after the command whose outcome was lost; only reloads are logged here, hence
    // the single 3.
    EXPECT_EQ(fw->reloads, (std::vector<std::uint8_t>{3}));
}

TEST_F(Commands, ASetNeverReachesTheExecutor) {
    // The threadsafe style runs the child by starting the test program afresh, so it does not
    // depend on threads that a plain fork would leave behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death happens in that child, so the fixture of this process stays intact; the text is
    // matched as a pattern against what the child writes to stderr.
    EXPECT_DEATH(oneshot(command::Set{capability::setting::Volume{false, 10}}),
                 "a Set command reached the command executor");
}

} // namespace
} // namespace dsp_device::session_test
