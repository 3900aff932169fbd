/*
 * Pins the numbers and names of seven sample session events, and checks which of them belong to a
 * unit. One table-driven loop compares event_number, event_name and unit(); a second test opens a
 * unit event to find its serial number and payload.
 */
#include "dsp_device/session/session_event.h"

#include <gtest/gtest.h>

namespace dsp_device::session {
namespace {

const dsp_protocol::SerialNumber serial{0x0102030405060708};

TEST(SessionEvent, NumbersFollowTheFixedOrder) {
    const auto slot = *dsp_protocol::ProfileId::from_byte(2);
    // No serial number is given here or to the SessionEvent that wraps it, so unit() must be null
    // even though a model is named.
    const event::OpenFailed refused{device::OpenError(device::OpenError::NotRecognised{}),
                                    std::nullopt, std::nullopt, dsp_protocol::Model::Kestavo4};
    struct Case {
        SessionEvent event;
        std::size_t number;
        std::string_view name;
    };
    const Case cases[] = {
        {SessionEvent(serial, event::Detached{}), 2, "Detached"},
        {SessionEvent(serial, event::ProfileRead{slot, nullptr}), 4, "ProfileRead"},
        {SessionEvent(serial, event::TelemetryPresence{4}), 10, "TelemetryPresence"},
        {SessionEvent(serial, event::CommandRejected{CommandRejection::QueueFull, 7}), 14,
         "CommandRejected"},
        {SessionEvent(event::SessionReady{}), 15, "SessionReady"},
        {SessionEvent(event::HotplugUnavailable{}), 16, "HotplugUnavailable"},
        {SessionEvent(refused), 17, "OpenFailed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(event_number(c.event), c.number) << c.name;
        EXPECT_EQ(event_name(c.event), c.name);
        // In this table the events numbered below 15 are built with a serial number; from 15 up
        // they concern the whole session.
        EXPECT_EQ(c.event.unit() != nullptr, c.number < 15) << c.name;
    }
}

TEST(SessionEvent, UnitEventsCarryTheSerialNumber) {
    const SessionEvent e(serial, event::CommandCompleted{3, result::Done{}});
    ASSERT_NE(e.unit(), nullptr);
    EXPECT_EQ(e.unit()->serial_number, serial);
    const auto* completed = std::get_if<event::CommandCompleted>(&e.unit()->event);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 3u);
}

} // namespace
} // namespace dsp_device::session
