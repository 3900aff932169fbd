/*
 * Lists the signal generator's state as text rows, first the flags and then the raw settings with
 * their meaning. Coded settings pass through code_text and one of the lookup tables, while the
 * amplitude is converted to dBFS by amplitude_text. Raw numbers are kept beside their meaning, so
 * a value that is not recognised can still be read.
 */
#include "gui/screen/telemetry/signal_generator_page.h"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <span>

namespace merovane::screen::telemetry {

namespace {

// In this table and the ones below, the position is the raw code, so entries must not be sorted:
// 44.1 kHz is code 2, after 192 kHz.
constexpr std::array<std::string_view, 4> rate_texts = {"96 kHz", "192 kHz", "44.1 kHz", "48 kHz"};
constexpr std::array<std::string_view, 3> frequency_mode_texts = {"Exact 1 kHz", "Bin-locked",
                                                                  "Arbitrary"};
constexpr std::array<std::string_view, 5> fft_length_texts = {"32K", "64K", "128K", "256K", "512K"};
constexpr std::array<std::string_view, 3> channels_texts = {"Both", "Left", "Right"};
constexpr std::array<std::string_view, 3> waveform_texts = {"Sine", "J-Test",
                                                            "J-Test (carrier only)"};

// The amplitude that reads as 0 dBFS, and the largest one accepted.
constexpr std::uint32_t full_scale = 1U << 30;

// With the rate table, code 2 gives "2 (44.1 kHz)" and code 7 gives "7 (unrecognised)"; the size
// check keeps the lookup inside the table.
std::string code_text(std::uint8_t code, std::span<const std::string_view> table) {
    return fmt::format("{} ({})", code, code < table.size() ? table[code] : "unrecognised");
}

} // namespace

// Zero has to be refused before the logarithm, which would give minus infinity. Full scale gives
// 0.0 dBFS, and half of it, 1 << 29, gives -6.0 dBFS.
std::string amplitude_text(std::uint32_t amplitude) {
    if (amplitude < 1 || amplitude > full_scale)
        return "unrecognised";
    const double dbfs = 20.0 * std::log10(static_cast<double>(amplitude) / full_scale);
    return fmt::format("{:.1f} dBFS", dbfs);
}

SignalGeneratorPage signal_generator_page(const SignalGeneratorState& s) {
    SignalGeneratorPage page;
    page.state_rows = {
        text_row("Armed", std::string(yes_no(s.armed))),
        text_row("Enabled", std::string(yes_no(s.enabled))),
        text_row("Host streaming", std::string(yes_no(s.host_streaming))),
    };
    // The actual frequency is held in thousandths of a hertz, so 1,000,000 prints as 1000.000 Hz,
    // while the actual rate is already in whole hertz.
    page.raw_rows = {
        text_row("Rate (raw)", code_text(s.rate, rate_texts)),
        text_row("Frequency mode (raw)", code_text(s.frequency_mode, frequency_mode_texts)),
        text_row("FFT length (raw)", code_text(s.fft_length, fft_length_texts)),
        text_row("Amplitude (raw)",
                 fmt::format("{} ({})", s.amplitude, amplitude_text(s.amplitude))),
        text_row("Channels (raw)", code_text(s.channels, channels_texts)),
        text_row("Waveform (raw)", code_text(s.waveform, waveform_texts)),
        text_row("Actual rate", fmt::format("{} Hz", s.actual_rate)),
        text_row("Actual frequency",
                 fmt::format("{:.3f} Hz", static_cast<double>(s.actual_frequency) / 1000.0)),
    };
    return page;
}

} // namespace merovane::screen::telemetry
