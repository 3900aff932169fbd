// The emulated unit's telemetry (vendor request 0x15): a frame built on
// every poll from the unit's current settings and the ADSP and S/PDIF state
// below, which tests change between polls.
#pragma once

#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/unit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dsp_device::emulator {

struct TelemetryState {
    // 93 (no UART counters), 103 (no lock-loss counter) or 104 bytes.
    std::size_t frame_length = 104;
    std::uint32_t usb_rate_hz = 48'000;
    std::uint32_t usb_resolution = 24;
    // Frame bytes 18 and 19; 0xC1, 0xAF is a valid ADSP part.
    std::array<std::uint8_t, 2> magic{0xC1, 0xAF};
    // Counts up by one on every poll.
    std::uint32_t block_number = 1;
    bool receiver_enabled = true;
    bool locked = true;
    // Channel status byte 0 bits 0 and 1: 0 linear PCM, 2 non-audio, 1 professional.
    std::uint8_t audio_type_bits = 0;
    // Channel status byte 3 bits 0-3: 2 is 48 kHz, 0 is 44.1 kHz.
    std::uint8_t frequency_bits = 2;
    std::uint8_t lockloss_count = 0;
    // The outputs' linear peaks (1.0 = full scale), as the ADSP reports
    // them in its payload's first float block.
    std::array<float, 8> output_peaks{};
    // The eight ADSP fault counters (frame bytes 85..93), free to wrap.
    std::array<std::uint8_t, 8> fault_counters{};
    std::uint32_t uart_accepted = 0;
    std::uint32_t uart_rejected = 0;
    std::size_t polls = 0; // frames answered
};

// Registers the 0x15 handler; its settings block is `firmware`'s settings.
std::shared_ptr<TelemetryState> install_telemetry(Unit& unit,
                                                  std::shared_ptr<FirmwareState> firmware);

} // namespace dsp_device::emulator
