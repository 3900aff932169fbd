/*
 * Answers request 0x15 with a telemetry frame built afresh from the telemetry state and the
 * firmware's current settings. Both states are shared with the handler, so changes to them appear
 * in the next poll.
 */
#include "dsp_device/emulator/telemetry.h"

#include "settings_block.h"

#include <algorithm>
#include <bit>

namespace dsp_device::emulator {
namespace {

void put_u32(base::Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

base::Bytes build_frame(TelemetryState& t, const FirmwareState& firmware) {
    constexpr std::size_t adsp_at = 20;
    // Built at 104 bytes so that the fixed offsets fit, and cut or zero-padded to frame_length at
    // the end.
    base::Bytes frame(104, 0);
    const auto block = settings_block(firmware.settings);
    std::copy(block.begin(), block.end(), frame.begin());
    put_u32(frame, 10, t.usb_rate_hz);
    put_u32(frame, 14, t.usb_resolution);
    frame[18] = t.magic[0];
    frame[19] = t.magic[1];
    // The number is sent before it is raised, so consecutive polls carry consecutive block
    // numbers.
    put_u32(frame, adsp_at, t.block_number++);
    for (std::size_t i = 0; i < t.output_peaks.size(); ++i)
        put_u32(frame, adsp_at + 17 + 4 * i, std::bit_cast<std::uint32_t>(t.output_peaks[i]));
    frame[adsp_at + 57] =
        static_cast<std::uint8_t>((t.receiver_enabled ? 0x04 : 0) | (t.locked ? 0x08 : 0));
    frame[adsp_at + 58] = static_cast<std::uint8_t>((t.audio_type_bits & 0x03) | 0x04);
    frame[adsp_at + 61] = static_cast<std::uint8_t>(t.frequency_bits & 0x0F);
    std::copy(t.fault_counters.begin(), t.fault_counters.end(), frame.begin() + adsp_at + 65);
    const bool with_counter = t.frame_length >= 104;
    if (with_counter)
        frame[adsp_at + 73] = t.lockloss_count;
    // The lock-loss byte sits at offset 93 and moves both UART counters up by one. A 103-byte
    // frame lacks it, so its first counter starts at 93 instead of 94.
    const std::size_t uart_at = with_counter ? 94 : 93;
    if (t.frame_length >= 103) {
        put_u32(frame, uart_at, t.uart_accepted);
        put_u32(frame, uart_at + 4, t.uart_rejected);
    }
    frame.resize(t.frame_length);
    ++t.polls;
    return frame;
}

} // namespace

std::shared_ptr<TelemetryState> install_telemetry(Unit& unit,
                                                  std::shared_ptr<FirmwareState> firmware) {
    auto state = std::make_shared<TelemetryState>();
    unit.on_request(0x15, [state, firmware](Unit&, const ControlRequest&) {
        return ControlReply::bytes(build_frame(*state, *firmware));
    });
    return state;
}

} // namespace dsp_device::emulator
