/*
 * Formats counts, cycle figures and audio peaks as text for the telemetry pages. format_cycles
 * rounds and then relies on format_thousands for the grouping. Values that cannot be converted
 * normally, such as NaN, oversized numbers and silence, each have a defined text.
 */
#include "gui/screen/telemetry/text_formats.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace merovane::screen::telemetry {

std::string format_thousands(std::uint64_t value) {
    const std::string digits = fmt::format("{}", value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const std::size_t length = digits.size();
    for (std::size_t k = 0; k < length; ++k) {
        // A comma goes in where the digits left are a multiple of three. 1234567 has seven digits,
        // so commas precede k = 1 and k = 4, giving 1,234,567.
        if (k > 0 && (length - k) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[k]);
    }
    return out;
}

std::string format_cycles(double cycles) {
    if (std::isnan(cycles))
        return "(not a number)";
    // std::round goes half away from zero, unlike printf's ties-to-even.
    const double rounded = std::round(cycles);
    const double magnitude = std::fabs(rounded);
    constexpr double two_to_64 = 18446744073709551616.0;
    // Converting a double of 2^64 or more to a 64-bit integer is undefined, so such values,
    // infinity included, are held at the maximum.
    const std::uint64_t m = magnitude >= two_to_64 ? std::numeric_limits<std::uint64_t>::max()
                                                   : static_cast<std::uint64_t>(magnitude);
    // -0.0 compares equal to 0, so it gets no sign.
    return rounded < 0 ? "-" + format_thousands(m) : format_thousands(m);
}

std::string peak_dbfs_text(float peak) {
    std::string reading;
    // NaN goes first because it fails every comparison and would otherwise reach the logarithm.
    if (std::isnan(peak)) {
        reading = "(not a number)";
    } else if (peak <= 0.0F) {
        reading = fmt::format("(silent, drawn at the {} dBFS meter floor)", meter_floor_dbfs);
    } else {
        // The peak is relative to full scale 1.0: 1.0 gives 0.0 dBFS and 0.5 gives 20 *
        // log10(0.5), about -6.0.
        const float dbfs = 20.0F * std::log10(peak);
        reading = dbfs < static_cast<float>(meter_floor_dbfs)
                      ? fmt::format("({:.1f} dBFS, below the {} dBFS meter floor)", dbfs,
                                    meter_floor_dbfs)
                      : fmt::format("({:.1f} dBFS)", dbfs);
    }
    const std::string value = std::isnan(peak) ? std::string("NaN") : fmt::format("{:.6f}", peak);
    return value + "   " + reading;
}

} // namespace merovane::screen::telemetry
