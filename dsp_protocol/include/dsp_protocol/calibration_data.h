// The unit's calibration record (vendor request 0x13) in its two lengths,
// and its decoder. Pure decoding; no I/O.
#pragma once

#include "base/bytes.h"
#include "base/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dsp_protocol {

// Older firmware sends the measured tables only; newer adds eight
// full-scale voltages.
inline constexpr std::size_t calibration_data_short_length = 68;
inline constexpr std::size_t calibration_data_long_length = 100;

struct CalibrationData {
    std::uint32_t header = 0;
    std::array<std::uint16_t, 8> h2{};              // "H2"
    std::array<std::uint16_t, 8> h3{};              // "H3"
    std::array<std::int16_t, 8> thd_n{};            // "THD+N", 0.1 dB
    std::array<std::uint16_t, 8> dnr{};             // "DNR", 0.1 dB
    std::optional<std::array<float, 8>> full_scale; // "FS"; only in the 100-byte form
    friend bool operator==(const CalibrationData&, const CalibrationData&) = default;
};

// A reply of neither length; the only way the record can be refused.
struct CalibrationDataLength {
    std::size_t received = 0;
    // "CalibrationData expects 68 or 100 bytes of data to parse, got 99";
    // the device layer reports it as its Decode text.
    [[nodiscard]] std::string to_string() const;
    friend bool operator==(CalibrationDataLength, CalibrationDataLength) = default;
};

// Little-endian throughout; every read is bounds-checked.
[[nodiscard]] base::Result<CalibrationData, CalibrationDataLength>
parse_calibration_data(base::ByteSpan reply);

} // namespace dsp_protocol
