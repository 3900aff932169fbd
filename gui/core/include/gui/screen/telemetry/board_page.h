// The "Board" page: what the unit reported at connect about its hardware
// and firmware store (encoder version, bootstreams, boot metadata) and the
// factory calibration figures of each output channel.
#pragma once

#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/types/model.h"
#include "gui/screen/telemetry/telemetry_rows.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

inline constexpr std::string_view no_connect_summary_text =
    "This device's firmware does not report a connect summary, which is the only source for the "
    "encoder version - a factory byte - and the ADSP boot metadata - a flash page nothing else "
    "summarises. The calibration data is read at connect alongside them, so it is gated on the "
    "same summary.";

// The calibration slot of each output channel on the eight-output board.
inline constexpr std::array<std::size_t, 8> pcb_stagger = {0, 2, 4, 6, 7, 5, 3, 1};

// Factory calibration figures, in calibration slot order.
struct BoardCalibration {
    // The short (68-byte) record carries no per-channel voltages.
    bool per_channel_full_scale = false;
    // Volts; 0 = never measured.
    std::array<float, 8> full_scale{};
    float domain_0_full_scale = 0.0F;
    std::array<std::int16_t, 8> h2{};
    std::array<std::int16_t, 8> h3{};
    // 0.1 dB.
    std::array<std::int16_t, 8> thd_n{};
    std::array<std::uint16_t, 8> dnr{};
    friend bool operator==(const BoardCalibration&, const BoardCalibration&) = default;
};

struct BootstreamInfo {
    bool crc_valid = false;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(const BootstreamInfo&, const BootstreamInfo&) = default;
};

// The connect-time diagnostics of a unit whose firmware reports a connect summary.
struct ConnectDiagnostics {
    BoardCalibration calibration;
    BootstreamInfo bootstream_1;
    BootstreamInfo bootstream_2;
    // 0, 1, or 2 = unreadable.
    std::uint8_t active_bootstream = 0;
    // 0 committed, 1 legacy, 2 unreadable.
    std::uint8_t boot_meta = 0;
    // None: never programmed.
    std::optional<std::uint8_t> encoder_version;
    friend bool operator==(const ConnectDiagnostics&, const ConnectDiagnostics&) = default;
};

// The diagnostics of a connect summary, with `calibration` as read beside it.
[[nodiscard]] ConnectDiagnostics
connect_diagnostics_from(const dsp_protocol::ConnectSummary& summary,
                         const BoardCalibration& calibration);

// The calibration slot of output channel `channel` (1-based) on `model`.
[[nodiscard]] std::size_t calibration_slot(dsp_protocol::Model model, std::size_t channel);

struct BoardPage {
    // Section "Board".
    std::vector<TelemetryRow> board_rows;
    // Section "Calibration": the domain-0 voltage, then one row per output.
    std::vector<TelemetryRow> calibration_rows;
    friend bool operator==(const BoardPage&, const BoardPage&) = default;
};

// Without diagnostics the page is `no_connect_summary_text`.
[[nodiscard]] BoardPage board_page(const ConnectDiagnostics& diagnostics,
                                   dsp_protocol::Model model);

} // namespace merovane::screen::telemetry
