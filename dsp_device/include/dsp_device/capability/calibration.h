// Calibration: the unit's calibration record, the calibration writes, and
// the calibration-mode requests. Values pass through unchanged; every
// failure is one DeviceError; nothing retries. The device must outlive the
// operation.
#pragma once

#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_protocol/calibration_data.h"

#include <array>
#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>

namespace dsp_device::capability {

// The word the firmware wants before it accepts calibration-mode requests.
inline constexpr std::uint32_t cal_mode_arming_word = 0x4D4C4143;

// The record read by request 0x13, decoded by the protocol library.
using dsp_protocol::CalibrationData;

// The 32-byte block of the table writes.
struct CalibrationRecord {
    std::uint16_t word = 0;
    float value = 0;
    std::array<std::uint8_t, 8> bytes_a{};
    std::uint16_t word2 = 0;
    std::array<std::uint8_t, 16> bytes_b{};
};
[[nodiscard]] base::Bytes encode_calibration_record(const CalibrationRecord& record);

struct CalModeRecord {
    bool a = false;
    std::uint8_t x = 0;
    bool b = false;
    std::uint8_t y = 0;
    bool c = false;
    std::uint8_t z = 0;
};
// Sent as a, x, b, y, c, z.
[[nodiscard]] base::Bytes encode_cal_mode_record(const CalModeRecord& record);

// Twelve one-byte fields in wire order; bytes 0, 1, 3 and 8 are booleans.
struct CalModeState {
    std::array<std::uint8_t, 12> raw{};
    [[nodiscard]] bool flag(std::size_t index) const { return raw[index] != 0; }
};

// 0x13. Stores the received length as the record's calibration length
// before checking it; Decode for a length other than 68 or 100.
[[nodiscard]] asio::awaitable<base::Result<CalibrationData, device::DeviceError>>
read_calibration_data(const device::Device& device);

// The calibration length that decides the write form: the last one read,
// else the capabilities'.
[[nodiscard]] std::uint16_t effective_calibration_length(const device::Device& device);

[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_word(const device::Device& device, float value);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_indexed(const device::Device& device, std::uint8_t index, float value);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_table(const device::Device& device, const CalibrationRecord& record);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_table_b(const device::Device& device, const CalibrationRecord& record);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_table_c(const device::Device& device, const CalibrationRecord& record);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_trigger(const device::Device& device);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_write_value(const device::Device& device, std::uint8_t value);

[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_mode_enter(const device::Device& device);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_mode_set(const device::Device& device, const CalModeRecord& record);
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
calibration_mode_exit(const device::Device& device);
// 0xC3; UnexpectedLength (expected 12) for a reply of another length.
[[nodiscard]] asio::awaitable<base::Result<CalModeState, device::DeviceError>>
read_cal_mode_state(const device::Device& device);

} // namespace dsp_device::capability
