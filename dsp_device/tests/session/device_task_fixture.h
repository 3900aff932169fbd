// A Kestavo-8 on the emulated bus with its firmware and telemetry installed
// and a decodable profile in every slot, its Device record, a task context
// with a session event channel, and a runtime on virtual time.
#pragma once

#include "../run_to_end.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/log_capture.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/device/device.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/session/session_event.h"
#include "dsp_device/session/task_context.h"
#include "dsp_device/transport/constants.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dsp_device::session_test {

using session::PendingSettings;
using session::ReadPlan;
using session::SessionEvent;
using session::TaskContext;

// Tests usually collect events only after a call or a stretch of run time, so the channel must
// hold everything sent in between.
inline constexpr std::size_t event_capacity = 32;

// The four profile slots by their number.
inline const dsp_protocol::ProfileId one = dsp_protocol::ProfileId::iter()[0];
inline const dsp_protocol::ProfileId two = dsp_protocol::ProfileId::iter()[1];
inline const dsp_protocol::ProfileId three = dsp_protocol::ProfileId::iter()[2];
inline const dsp_protocol::ProfileId four = dsp_protocol::ProfileId::iter()[3];

// Gives each test an opened unit through SetUp. Tests adjust device, unit or fw first, then call
// make_context() if they need a context, and run session coroutines with run().
class DeviceTaskFixture : public ::testing::Test {
protected:
    // May be called again within a test to start over with a new bus, unit, firmware state and
    // Device. The runtime, context and events are not touched, so virtual time runs on and a new
    // make_context() is needed to get a context over the new Device.
    void open(dsp_protocol::FwVersion firmware = {1, 9}) {
        bus = std::make_shared<emulator::Bus>();
        unit = emulator::Unit::kestavo8(firmware);
        fw = emulator::install_firmware(*unit);
        telemetry = emulator::install_telemetry(*unit, fw);
        const auto image = dsp_protocol::serialise_profile(
            profile(), dsp_protocol::FormatVersion::V2, dsp_protocol::Model::Kestavo8);
        // All slots hold the same image, so tests tell reads apart by slot number and not by
        // content.
        for (auto& slot : fw->slots)
            slot = *image;
        const auto record = bus->plug(unit);
        device = device::Device{};
        device.capabilities = capability::capabilities_for(dsp_protocol::Model::Kestavo8, firmware);
        device.serial_number = *dsp_protocol::parse_serial_number("0123456789ABCDEF");
        device.firmware = firmware;
        device.link_speed = usb::UsbSpeed::High;
        device.interface = *bus->open_interface(record, transport::configurator_interface);
        // Leaves the record empty, so the request lists that tests compare hold only what the test
        // itself caused.
        unit->traffic().clear();
    }

    void SetUp() override { open(); }

    static dsp_protocol::DeviceProfile profile() {
        return dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    }

    // A context over the device as it stands now, with a fresh event channel
    // whose receiver the fixture keeps.
    TaskContext& make_context(std::size_t capacity = event_capacity) {
        auto channel = base::mpsc::channel<SessionEvent>(capacity);
        // Replacing the receiver discards the previous channel's unread events.
        events = std::move(channel.receiver);
        context.emplace(TaskContext{device, device.serial_number, std::move(channel.sender),
                                    PendingSettings{}, true, ReadPlan{}});
        return *context;
    }

    template <class T>
    T run(asio::awaitable<T> body) {
        // Runs on the fixture's own runtime, so deadlines taken from rt.now() share one clock with
        // the code under test.
        return test_support::run_to_end(rt, std::move(body));
    }

    // Every event queued so far, taken out of the channel.
    std::vector<SessionEvent> take_events() {
        std::vector<SessionEvent> out;
        // Stops at the first failed receive and does not wait, so events sent later need another
        // call.
        while (auto e = events.try_recv())
            out.push_back(std::move(e).value());
        return out;
    }
    static std::vector<std::string> names(const std::vector<SessionEvent>& list) {
        std::vector<std::string> out;
        for (const auto& e : list)
            out.emplace_back(event_name(e));
        return out;
    }
    template <class E>
    static const E& as(const SessionEvent& e) {
        // std::get throws if the event is of another type, so tests usually check names() first.
        // The returned reference points into e, so the list holding it must stay alive.
        return std::get<E>(e.unit()->event);
    }

    [[nodiscard]] std::vector<std::uint8_t> requests() const { return unit->traffic().requests(); }
    [[nodiscard]] std::size_t count_requests(std::uint8_t request) const {
        std::size_t n = 0;
        for (auto r : requests())
            n += r == request ? 1 : 0;
        return n;
    }

    // Declared first and therefore destroyed last, after the channel, the context and the device.
    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus;
    std::shared_ptr<emulator::Unit> unit;
    std::shared_ptr<emulator::FirmwareState> fw;
    std::shared_ptr<emulator::TelemetryState> telemetry;
    device::Device device;
    // Empty until make_context() is called; tests that only load a device do without it.
    std::optional<TaskContext> context;
    base::mpsc::Receiver<SessionEvent> events;
};

} // namespace dsp_device::session_test
