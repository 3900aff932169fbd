// The number style of the telemetry pages: grouped integers, rounded cycle
// figures and linear peaks with their dBFS reading. Pure; cannot fail.
#pragma once

#include <cstdint>
#include <string>

namespace merovane::screen::telemetry {

// The bottom of the main window's peak meters, in dBFS.
inline constexpr int meter_floor_dbfs = -60;

// Decimal digits with "," between groups of three from the right: 1,234,567.
[[nodiscard]] std::string format_thousands(std::uint64_t value);

// Rounded half away from zero and grouped; negative values carry "-" (never
// -0); magnitudes beyond 64 bits saturate; NaN is "(not a number)".
[[nodiscard]] std::string format_cycles(double cycles);

// "0.500000   (-6.0 dBFS)", with the silent and below-the-floor readings.
[[nodiscard]] std::string peak_dbfs_text(float peak);

} // namespace merovane::screen::telemetry
