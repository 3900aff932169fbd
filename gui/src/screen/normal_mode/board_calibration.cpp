/*
 * Converts the calibration data read from a unit into the form telemetry works with.
 */
#include "gui/screen/normal_mode/board_calibration.h"

#include <bit>

namespace merovane::screen::normal_mode {

telemetry::BoardCalibration
board_calibration_from(const dsp_device::capability::CalibrationData& data) {
    telemetry::BoardCalibration c;
    // The header's 32 bits already are a float, so they are reinterpreted, not converted:
    // 0x3F800000 gives 1.0.
    c.domain_0_full_scale = std::bit_cast<float>(data.header);
    c.per_channel_full_scale = data.full_scale.has_value();
    if (data.full_scale)
        c.full_scale = *data.full_scale;
    for (std::size_t i = 0; i < 8; ++i) {
        // Reads the 16 bits as signed: 0xFFFF becomes -1.
        c.h2[i] = static_cast<std::int16_t>(data.h2[i]);
        c.h3[i] = static_cast<std::int16_t>(data.h3[i]);
    }
    c.thd_n = data.thd_n;
    c.dnr = data.dnr;
    return c;
}

} // namespace merovane::screen::normal_mode
