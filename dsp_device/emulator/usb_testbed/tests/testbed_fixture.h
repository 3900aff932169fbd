// A test bed with the program's own libusb host over it, for the tests that
// run the device layer on the real USB path.
#pragma once

#include "base/async/runtime.h"
#include "dsp_device/usb/libusb_host.h"
#include "dsp_device/usb_testbed/testbed.h"

#include <gtest/gtest.h>

namespace dsp_device::usb_testbed::testing {

class OnTheTestbed : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = Testbed::create();
        if (!created)
            GTEST_SKIP() << "no USB test bed here: " << created.error();
        testbed = std::move(*created);
        auto made = usb::make_libusb_host();
        ASSERT_TRUE(made) << made.error().text;
        host = *made;
    }
    void TearDown() override {
        // The host goes first: it waits for the completion still returning
        // on the USB event thread from the wake of a task of the runtime.
        // The tasks left waiting on a transfer cancel it as they go, which
        // needs the test bed; then the host closes its files of the test
        // bed's nodes, before the test bed goes.
        host.reset();
        runtime.reset();
        testbed.reset();
    }

    // The record the host lists for the unit at `address`.
    std::optional<usb::EnumerationRecord> listed(std::uint8_t address) {
        auto devices = host->list_devices();
        if (!devices) {
            ADD_FAILURE() << devices.error().text;
            return std::nullopt;
        }
        for (auto& d : *devices)
            if (d.bus_number == bus_number && d.address == address)
                return d;
        return std::nullopt;
    }

    std::unique_ptr<Testbed> testbed;
    std::shared_ptr<usb::UsbHost> host;
    // Real time: completions come from the host's own threads.
    std::unique_ptr<base::Runtime> runtime =
        std::make_unique<base::Runtime>(base::RuntimeOptions{.clock = base::ClockKind::Steady});
    base::Runtime& rt = *runtime;
};

} // namespace dsp_device::usb_testbed::testing
