// The unit's test-signal generator: arm, play one step, stop, read the state,
// in the wide (siggen_v2) or the older narrow wire form. Parameters the
// firmware cannot play are refused before anything is sent. The device must
// outlive the operation.
#pragma once

#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"

#include <asio/awaitable.hpp>
#include <cstdint>

namespace dsp_device::capability {

inline constexpr std::uint32_t siggen_arming_word = 0x4E474953;
inline constexpr std::uint32_t siggen_full_scale = 0x40000000; // 0 dBFS
inline constexpr std::uint32_t siggen_minus_60_dbfs = 1073742; // 2^30 / 1000, rounded

struct SiggenStep {
    std::uint32_t frequency = 0; // mHz
    std::uint32_t level = siggen_full_scale;
    std::uint8_t fft_length = 0;
    std::uint8_t rate = 0;
    std::uint8_t frequency_mode = 0;
    std::uint8_t channels = 0;
    std::uint8_t waveform = 0; // 0 sine, 1 J-Test, 2 J-Test carrier only
    std::uint8_t lead = 1;
};

struct SiggenState {
    bool armed = false;
    bool enabled = false;
    bool host_streaming = false;
    std::uint8_t rate = 0;
    std::uint8_t frequency_mode = 0;
    std::uint8_t fft_length = 0;
    std::uint8_t channels = 0;
    std::uint8_t waveform = 0;
    std::uint32_t actual_rate = 0; // Hz
    std::uint32_t frequency = 0;   // mHz
    std::uint32_t level = 0;
    friend bool operator==(const SiggenState&, const SiggenState&) = default;
};

[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
siggen_arm(const device::Device& device);
// RefusedParameters for a J-Test below full scale, and on the narrow form for
// a level other than full scale or -60 dBFS or an arbitrary frequency.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
siggen_play(const device::Device& device, SiggenStep step);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
siggen_stop(const device::Device& device);
// UnexpectedLength for a reply of the other length; Decode for an unknown
// narrow level code.
[[nodiscard]] asio::awaitable<base::Result<SiggenState, device::DeviceError>>
siggen_read_state(const device::Device& device);

} // namespace dsp_device::capability
