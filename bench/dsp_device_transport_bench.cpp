// The host-side cost of moving one profile image (0x37C00 bytes, 446
// transfers) through the transport, over the emulated unit.
#include "base/async/runtime.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/transport/transport.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;
// 0x37C00 is 228,352 bytes, which over 446 transfers makes 512 bytes each.
constexpr std::size_t image_size = 0x37C00;

struct Rig {
    base::Runtime rt{base::RuntimeOptions{.clock = base::ClockKind::Virtual}};
    std::shared_ptr<dsp_device::emulator::Bus> bus = std::make_shared<dsp_device::emulator::Bus>();
    std::shared_ptr<dsp_device::emulator::Unit> unit = dsp_device::emulator::Unit::kestavo8({1, 9});
    dsp_device::transport::InterfaceHandle interface;
    // Runs after the member initialisers, so the bus and unit exist by now; the unit is plugged in
    // first because opening takes what plug returns.
    Rig() { interface = *bus->open_interface(bus->plug(unit), 2); }
};

void BM_BulkWriteProfileImage(benchmark::State& state) {
    Rig rig;
    const base::Bytes image(image_size, 0x5A);
    for (auto _ : state) {
        // The 15 s limit is passed to a transport driven by the rig's virtual-clock runtime, while
        // the benchmark itself measures host time.
        auto r = rig.rt.block_on(dsp_device::transport::bulk_write(rig.interface, image, 15s));
        benchmark::DoNotOptimize(r);
        (void)rig.unit->take_bulk_out();
        // Still inside the timed loop, so this clean-up counts towards the figure.
        rig.unit->traffic().clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image_size));
}
BENCHMARK(BM_BulkWriteProfileImage);

void BM_BulkReadProfileImage(benchmark::State& state) {
    Rig rig;
    const base::Bytes image(image_size, 0xA5);
    for (auto _ : state) {
        // Armed anew on each pass, before the read that asks for the same number of bytes.
        rig.unit->arm_bulk_in(image);
        auto r = rig.rt.block_on(dsp_device::transport::bulk_read(rig.interface, image_size, 15s));
        benchmark::DoNotOptimize(r);
        rig.unit->traffic().clear();
    }
    // Total over the whole run: 1,000 iterations give 228,352,000 bytes, from which the library
    // derives a rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image_size));
}
BENCHMARK(BM_BulkReadProfileImage);

} // namespace
