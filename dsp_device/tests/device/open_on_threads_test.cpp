#include "base/async/runtime.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/emulator/bus.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

using namespace std::chrono_literals;

// The production shape: a steady clock and worker threads, with the open's
// claim on the blocking pool and a profile-sized read and write after it.
TEST(OpenOnThreads, OpensAndMovesBulkDataOnAStartedRuntime) {
    base::Runtime rt;
    rt.start(3);
    auto bus = std::make_shared<emulator::Bus>();
    auto unit = emulator::Unit::kestavo8({1, 9});
    const auto record = bus->plug(unit);
    base::Bytes image(0x37C00);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 13);

    auto r = rt.block_on([](std::shared_ptr<emulator::Bus> bus, usb::EnumerationRecord record,
                            std::shared_ptr<emulator::Unit> unit,
                            const base::Bytes& image) -> asio::awaitable<bool> {
        auto device = co_await open_device(bus, record);
        if (!device)
            co_return false;
        auto written = co_await transport::bulk_write(device->interface, image, 15s);
        unit->arm_bulk_in(unit->take_bulk_out());
        auto read = co_await transport::bulk_read(device->interface, image.size(), 15s);
        co_return written&& read&&* read == image;
    }(bus, record, unit, image));
    rt.stop();
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
}

} // namespace
} // namespace dsp_device::device
