// The unit's replies as the host meets them in sequence: the open's questions,
// then telemetry polls, then upgrade-status polls, on an emulated unit whose
// answers the input changes transfer by transfer. Each transfer takes one
// step of the input: leave it, stall it, cut it, flip bits of it, answer with
// no data, never answer, or first change what the unit will say (its mode,
// its upgrade status, its telemetry frame). Nothing may crash, hang or read
// out of bounds, and the poll health must count exactly the polls answered.
//
// Input: byte 0 picks the firmware row; then steps of one opcode byte and
// its operands.
#include "base/async/runtime.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/session/poll_telemetry.h"
#include "dsp_device/session/task_context.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace dsp_device;
using namespace std::chrono_literals;

constexpr dsp_protocol::FwVersion firmwares[] = {{1, 1}, {1, 5}, {1, 7}, {1, 9}};
constexpr int telemetry_polls = 6;

class Steps {
public:
    Steps(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}
    std::uint8_t next() { return at_ < end_ ? *at_++ : 0; }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Runs as each transfer arrives, under the unit's lock, before the unit
// answers it: transfer `number` gets the step's change.
void apply_step(Steps& steps, emulator::Unit& unit, emulator::TelemetryState& telemetry,
                std::size_t number) {
    const std::uint8_t op = steps.next();
    const auto fault = [&](emulator::Fault f) { unit.add_fault(emulator::at_transfer(number, f)); };
    switch (op % 10) {
    case 0:
        break;
    case 1:
        fault(emulator::fault::Stall{});
        break;
    case 2:
        fault(emulator::fault::ShortReply{steps.next()});
        break;
    case 3: {
        const std::size_t offset = steps.next();
        fault(emulator::fault::CorruptReply{offset, steps.next()});
        break;
    }
    case 4:
        fault(emulator::fault::ZeroLengthPacket{});
        break;
    case 5:
        fault(emulator::fault::Timeout{});
        break;
    case 6:
        unit.state().mode_byte = steps.next();
        unit.state().requires_restart = (steps.next() & 1) != 0;
        break;
    case 7:
        for (auto& b : unit.state().upgrade_status)
            b = steps.next();
        break;
    case 8: {
        constexpr std::size_t lengths[] = {93, 103, 104, 20, 0};
        telemetry.frame_length = lengths[steps.next() % std::size(lengths)];
        telemetry.magic = {steps.next(), steps.next()};
        const std::uint8_t flags = steps.next();
        telemetry.receiver_enabled = (flags & 1) != 0;
        telemetry.locked = (flags & 2) != 0;
        telemetry.audio_type_bits = (flags >> 2) & 3;
        telemetry.frequency_bits = (flags >> 4) & 15;
        telemetry.lockloss_count = steps.next();
        for (auto& c : telemetry.fault_counters)
            c = steps.next();
        break;
    }
    case 9: {
        auto& record = unit.state().self_reset_record;
        record.resize(steps.next() % 24);
        for (auto& b : record)
            b = steps.next();
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Steps steps(data + 1, data + size);
    auto bus = std::make_shared<emulator::Bus>();
    auto unit = emulator::Unit::kestavo8(firmwares[data[0] % std::size(firmwares)]);
    // The open's answers are the unit's own; only the telemetry frame needs
    // the settings block, so the profile slots (a megabyte) are never built.
    auto telemetry =
        emulator::install_telemetry(*unit, std::make_shared<emulator::FirmwareState>());
    std::size_t transfers = 0;
    // Raw pointers: the listener lives in the unit, which these outlive.
    emulator::Unit* const raw_unit = unit.get();
    emulator::TelemetryState* const raw_telemetry = telemetry.get();
    unit->set_submit_listener([&steps, &transfers, raw_unit, raw_telemetry] {
        apply_step(steps, *raw_unit, *raw_telemetry, ++transfers);
    });
    const auto record = bus->plug(unit);

    // One runtime for every run: building one starts the pool for blocking
    // calls, which cost more than the run itself.
    static base::Runtime rt{base::virtual_clock()};
    auto opened = rt.block_on(device::open_device(bus, record));
    if (!opened)
        std::abort(); // the run itself must end
    if (*opened) {
        auto device = std::move(*opened).value();
        if (device.capabilities.telemetry_poll) {
            auto channel = base::mpsc::channel<session::SessionEvent>(64);
            session::TaskContext context{
                device, device.serial_number, std::move(channel.sender), session::PendingSettings{},
                true,   session::ReadPlan{}};
            session::PollState poll;
            std::uint64_t answered = 0;
            for (int i = 0; i < telemetry_polls; ++i) {
                auto frame = rt.block_on(session::poll_telemetry(context, poll));
                if (!frame)
                    std::abort();
                if (*frame) {
                    ++answered;
                    if (!(*frame)->record || !(*frame)->response ||
                        (*frame)->response->size() > session::poll_data_request_length)
                        std::abort();
                    session::publish_telemetry(context, poll, std::move(**frame));
                }
                while (channel.receiver.try_recv()) {
                }
            }
            if (poll.health.successful_polls != answered)
                std::abort();
        }
        std::optional<std::uint8_t> first_attempt;
        std::optional<dsp_protocol::UpgradeState> logged_state;
        const auto start = rt.now();
        const auto waited = rt.block_on(capability::firmware::wait_upgrade_status(
            device, 2s, dsp_protocol::UpgradeState::ReadyForData, first_attempt, logged_state));
        if (!waited)
            std::abort();
        // The limit counts only the pauses; each poll adds at most its own
        // deadline of 5 s, and there are at most 21 of them.
        if (rt.now() - start > 2s + 21 * 5s + 1s)
            std::abort();
    }
    unit->set_submit_listener({});
    return 0;
}
