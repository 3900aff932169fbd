// The telemetry window's own state: which page it shows and the
// fault-counter baseline, with the pure updates for opening, closing,
// choosing a page and following the selected unit. The window sends
// nothing to a unit; every figure comes from what the unit already reported.
#pragma once

#include "dsp_protocol/telemetry.h"
#include "gui/screen/telemetry/fault_counter_baseline.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::screen::telemetry {

inline constexpr std::string_view telemetry_window_title = "Device Telemetry";
inline constexpr std::string_view no_telemetry_unit_text =
    "No device with telemetry support is selected";

enum class TelemetryPage : std::uint8_t {
    Wire = 0,
    DspHealth = 1,
    AudioIo = 2,
    ProfileCost = 3,
    SignalGenerator = 4,
    Board = 5,
};

struct TelemetryPageEntry {
    TelemetryPage page;
    std::string_view label;
};

// The pages in sidebar order with their labels.
inline constexpr std::array<TelemetryPageEntry, 6> telemetry_pages = {{
    {TelemetryPage::Wire, "Wire"},
    {TelemetryPage::DspHealth, "DSP health"},
    {TelemetryPage::AudioIo, "Audio I/O"},
    {TelemetryPage::ProfileCost, "Profile cost"},
    {TelemetryPage::SignalGenerator, "Signal generator"},
    {TelemetryPage::Board, "Board"},
}};

[[nodiscard]] std::string_view to_string(TelemetryPage page);

// The page of a page byte; none for a byte no page has.
[[nodiscard]] std::optional<TelemetryPage> telemetry_page_from_byte(std::uint8_t byte);

// What the main window has selected, as the telemetry window sees it.
struct TelemetrySelection {
    enum class Kind : std::uint8_t {
        None,
        Demo,
        // A physical unit in recovery mode.
        RecoveryMode,
        // A physical unit in normal mode: the only kind with telemetry.
        NormalMode,
    };
    Kind kind = Kind::None;
    // Meaningful for the physical kinds.
    TelemetryUnit unit;
    // The unit's latest decoded ADSP telemetry, when it has any (normal mode only).
    const dsp_protocol::ADSPData* latest_adsp = nullptr;
};

// Whether the window shows the selection's data; otherwise it shows only
// `no_telemetry_unit_text`.
[[nodiscard]] bool shows_telemetry(const TelemetrySelection& selection);

// The header naming the unit: "Kestavo-8 · 0123-4567-89AB-CDEF".
[[nodiscard]] std::string telemetry_header_text(const TelemetryUnit& unit);

struct TelemetryWindowState {
    bool open = false;
    TelemetryPage page = TelemetryPage::Wire;
    FaultCounterBaseline baseline;
    friend bool operator==(const TelemetryWindowState&, const TelemetryWindowState&) = default;
};

// Opening always shows "Wire" first and takes the baseline afresh.
void open_telemetry_window(TelemetryWindowState& window, const TelemetrySelection& selection);

// Closing drops the baseline, so the next opening counts from then.
void close_telemetry_window(TelemetryWindowState& window);

// A page byte from the sidebar; a byte no page has changes nothing.
void select_telemetry_page(TelemetryWindowState& window, std::uint8_t page_byte);

// Run when the window opens and after every per-unit message: while the
// window is open and a unit is selected, a missing baseline or one of
// another unit is taken anew from the unit's latest decoded frame (none
// while the unit has no decoded frame, so the next call tries again).
void refresh_baseline(TelemetryWindowState& window, const TelemetrySelection& selection);

} // namespace merovane::screen::telemetry
