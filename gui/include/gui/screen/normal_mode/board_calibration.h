// The factory calibration record as the telemetry window's board page
// shows it.
#pragma once

#include "dsp_device/capability/calibration.h"
#include "gui/screen/telemetry/board_page.h"

namespace merovane::screen::normal_mode {

// The record's figures in calibration slot order. The four-byte header is
// the domain-0 full-scale voltage, an f32 (both record forms carry it; only
// the long form has per-channel voltages). H2 and H3 are shown signed.
[[nodiscard]] telemetry::BoardCalibration
board_calibration_from(const dsp_device::capability::CalibrationData& data);

} // namespace merovane::screen::normal_mode
