// The device layer's event path: telemetry frames from emulated units
// through the device tasks, the event channel and the session stream to its
// consumer. Virtual time runs the 100 ms ticks back to back, so the figure
// is what the path itself can carry per second of host time.
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/session/device_task.h"
#include "dsp_device/session/session_stream.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
namespace session = dsp_device::session;
namespace emulator = dsp_device::emulator;

asio::awaitable<void> count_telemetry(std::shared_ptr<session::SessionStream> stream,
                                      std::shared_ptr<std::uint64_t> frames) {
    for (;;) {
        auto item = co_await stream->next();
        if (!item)
            co_return;
        if (const auto* unit = item->unit())
            if (std::holds_alternative<session::event::Telemetry>(unit->event))
                ++*frames;
    }
}

void BM_TelemetryEventPath(benchmark::State& state) {
    base::Runtime rt{base::RuntimeOptions{.clock = base::ClockKind::Virtual}};
    auto bus = std::make_shared<emulator::Bus>();
    session::DeviceTaskStarter task = [](dsp_device::device::Device unit,
                                         base::mpsc::Sender<session::SessionEvent> events,
                                         base::mpsc::Receiver<session::CommandEnvelope> commands) {
        return session::run_device_task(std::move(unit), std::move(events), std::move(commands));
    };
    auto stream = std::make_shared<session::SessionStream>(session::SessionConfig{},
                                                           session::SessionDeps{bus, task});
    auto frames = std::make_shared<std::uint64_t>(0);
    auto consumer = base::spawn(rt.executor(), count_telemetry(stream, frames));

    std::vector<std::shared_ptr<emulator::Unit>> units;
    for (int i = 0; i < state.range(0); ++i) {
        auto unit = emulator::Unit::kestavo8({1, 9});
        auto identity = unit->identity();
        identity.serial_number = "00000000000000" + std::to_string(10 + i);
        unit->set_identity(identity);
        auto fw = emulator::install_firmware(*unit);
        (void)emulator::install_telemetry(*unit, fw);
        bus->plug(unit);
        units.push_back(unit);
    }
    rt.run_for(2s); // open and load
    const std::uint64_t start = *frames;
    for (auto _ : state)
        rt.run_for(1s); // ten ticks per unit
    state.counters["frames"] = benchmark::Counter(static_cast<double>(*frames - start));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(*frames - start), benchmark::Counter::kIsRate);
    consumer.abort();
    stream.reset();
    rt.run_for(1s);
}
BENCHMARK(BM_TelemetryEventPath)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
