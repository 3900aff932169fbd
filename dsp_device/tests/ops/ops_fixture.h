// A Kestavo-8 on the emulated bus with its device functions installed, opened
// as a Device record, and a runtime on virtual time to run operations on.
#pragma once

#include "../run_to_end.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/device/device.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/transport/constants.h"

#include <gtest/gtest.h>

namespace dsp_device::ops_test {

class OpsFixture : public ::testing::Test {
protected:
    // Plugs a unit of that firmware (with that link speed) and opens it.
    void open(dsp_protocol::FwVersion firmware = {1, 9},
              std::optional<usb::UsbSpeed> speed = usb::UsbSpeed::High) {
        bus = std::make_shared<emulator::Bus>();
        unit = emulator::Unit::kestavo8(firmware);
        auto identity = unit->identity();
        identity.speed = speed;
        unit->set_identity(identity);
        fw = emulator::install_firmware(*unit);
        const auto record = bus->plug(unit);
        device = device::Device{};
        device.capabilities = capability::capabilities_for(dsp_protocol::Model::Kestavo8, firmware);
        device.serial_number = *dsp_protocol::parse_serial_number("0123456789ABCDEF");
        device.firmware = firmware;
        device.link_speed = speed;
        device.interface = *bus->open_interface(record, transport::configurator_interface);
        unit->traffic().clear();
    }

    void SetUp() override { open(); }

    template <class T>
    T run(asio::awaitable<T> body) {
        return test_support::run_to_end(rt, std::move(body));
    }

    template <class T>
    std::pair<T, base::Duration> timed(asio::awaitable<T> body) {
        return test_support::timed_run_to_end(rt, std::move(body));
    }

    [[nodiscard]] std::vector<std::uint8_t> requests() const { return unit->traffic().requests(); }

    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus;
    std::shared_ptr<emulator::Unit> unit;
    std::shared_ptr<emulator::FirmwareState> fw;
    device::Device device;
};

} // namespace dsp_device::ops_test
