/*
 * Runs the Reload command on the emulated unit and checks what it sends and what becomes of the
 * context's read plan. A good reload sends the load, the telemetry presence and the completion, in
 * that order, and plans the reads anew. A failed one gives only its error and leaves the plan
 * alone.
 */
#include "command_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/device_load.h"

namespace dsp_device::session_test {
namespace {

using device::DeviceError;
using dsp_protocol::ProfileId;

using ReloadCommand = CommandFixture;

TEST_F(ReloadCommand, AReloadPublishesTheLoadAndReplansTheReadsBeforeDone) {
    // A stale plan from before: one slot in flight, one left to read.
    context->read_plan.queue.push_back(ProfileId::iter()[3]);
    context->read_plan.in_flight = ProfileId::iter()[3];
    context->read_plan.retried = true;

    const auto events = by_event(command::Reload{}, 12);
    ASSERT_EQ(events.size(), 3u);
    const auto* loaded = unit_event<event::Loaded>(events[0]);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->load, nullptr);
    ASSERT_TRUE(std::holds_alternative<LoadedUnit>(*loaded->load));
    const auto* presence = unit_event<event::TelemetryPresence>(events[1]);
    ASSERT_NE(presence, nullptr);
    // A load without a telemetry presence still sends the event, with 0.
    EXPECT_EQ(presence->value, std::get<LoadedUnit>(*loaded->load).telemetry_presence.value_or(0));
    const auto* completed = unit_event<event::CommandCompleted>(events[2]);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 12u);
    EXPECT_TRUE(std::holds_alternative<result::Done>(completed->result));

    // Planned again from the new load, exactly as at connect.
    ReadPlan expected;
    // Planning starts from an empty plan here, so the queues match only if the reload dropped the
    // stale slot instead of adding to it.
    plan_profile_reads(expected, std::get<LoadedUnit>(*loaded->load));
    EXPECT_EQ(context->read_plan.queue, expected.queue);
    EXPECT_FALSE(context->read_plan.in_flight);
    EXPECT_FALSE(context->read_plan.retried);
}

TEST_F(ReloadCommand, AFailedReloadAnswersFailedAndSendsNothingElse) {
    // Added after SetUp() has opened the unit, so the stall hits the reload alone.
    unit->add_fault(emulator::on_request(0x1C, emulator::fault::Stall{}));
    // One queued slot lets the last check tell a kept plan from a cleared one.
    context->read_plan.queue.push_back(ProfileId::iter()[1]);
    const auto answer = oneshot(command::Reload{});
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<result::Failed>(*answer));
    EXPECT_EQ(std::get<result::Failed>(*answer).error,
              DeviceError(transport::TransportError::stalled()));
    EXPECT_TRUE(drain().empty());
    // The plan of the last good load stays.
    EXPECT_EQ(context->read_plan.queue.size(), 1u);
}

} // namespace
} // namespace dsp_device::session_test
