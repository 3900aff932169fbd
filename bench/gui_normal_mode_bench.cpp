// One telemetry frame of a Kestavo-8 through the application's update: the
// session event routed to the unit, the screen's update (cycle check, input
// codes, meters, the shared record) and the message that follows. At 10 Hz
// per unit this must stay far below a millisecond.
#include "app_support.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/session/session_event.h"
#include "gui/app/context.h"
#include "gui/app/state.h"
#include "gui/app/update.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

namespace app = merovane::app;
namespace session = dsp_device::session;
namespace ev = session::event;

const dsp_protocol::SerialNumber serial{0x00000000000000A1ULL};

app::Message event(session::DeviceEvent e) {
    return app::Session{std::make_shared<const session::SessionEvent>(serial, std::move(e))};
}

// Handles the message and the messages its task yields at once, as the
// runtime does.
void run(app::AppState& state, const app::AppContext& context, app::Message m) {
    std::vector<app::Message> queue{std::move(m)};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const auto task = app::update(state, context, queue[i]);
        for (auto& next : app::apptest::immediate_messages(task))
            queue.push_back(std::move(next));
    }
}

std::shared_ptr<const dsp_protocol::DspPollData> frame() {
    dsp_protocol::DspPollData d;
    d.usb_sample_rate = dsp_protocol::UsbSampleRate::Hz48000;
    d.usb_sample_resolution = 24;
    dsp_protocol::ADSPData a;
    a.total_cycles = 1'200'000;
    for (std::size_t i = 0; i < 8; ++i) {
        const float peak = 0.1F * static_cast<float>(i + 1);
        std::memcpy(a.block_a.data() + 4 * i, &peak, sizeof(peak));
    }
    d.adsp = a;
    return std::make_shared<const dsp_protocol::DspPollData>(d);
}

void telemetry_frame(benchmark::State& bench) {
    const app::AppContext context = app::apptest::test_context();
    app::AppState state;
    session::AttachedUnit unit;
    unit.capabilities =
        dsp_device::capability::capabilities_for(dsp_protocol::Model::Kestavo8, {1, 9});
    unit.firmware = {1, 9};
    run(state, context, event(ev::Attached{unit}));
    session::LoadedUnit load;
    for (auto& s : load.slots)
        s = dsp_protocol::SlotState{dsp_protocol::SlotState::Empty{}};
    run(state, context, event(ev::Loaded{std::make_shared<const session::LoadResult>(load)}));
    const auto message = event(ev::Telemetry{frame()});
    for (auto _ : bench)
        run(state, context, message);
}
BENCHMARK(telemetry_frame);

} // namespace

BENCHMARK_MAIN();
