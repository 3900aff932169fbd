/*
 * Checks how the raw signal generator state becomes page text: the amplitude as dBFS, and the
 * codes beside their meaning. A code without a known meaning keeps its number and reads as
 * unrecognised, so an odd device value stays visible.
 */
#include "gui/screen/telemetry/signal_generator_page.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

TEST(SignalGeneratorPage, AmplitudeInDbfs) {
    // Full scale is 2^30 and the text follows 20 * log10(amplitude / 2^30): half gives -6.0,
    // 1,073,742 is about a thousandth and gives -60.0, and 1 gives -180.6. Zero has no logarithm,
    // and values above full scale are refused as well.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1U << 30, "0.0 dBFS"},       {1U << 29, "-6.0 dBFS"}, {1073742, "-60.0 dBFS"},
        {1, "-180.6 dBFS"},           {0, "unrecognised"},     {(1U << 30) + 1, "unrecognised"},
        {0xFFFFFFFF, "unrecognised"},
    };
    for (const auto& [amplitude, text] : cases)
        EXPECT_EQ(amplitude_text(amplitude), text) << amplitude;
}

TEST(SignalGeneratorPage, RawCodesBesideTheirMeaning) {
    SignalGeneratorState s;
    s.armed = true;
    s.enabled = false;
    s.host_streaming = true;
    s.rate = 7;
    s.frequency_mode = 1;
    s.fft_length = 4;
    s.channels = 2;
    s.waveform = 2;
    s.amplitude = 1U << 29;
    s.actual_rate = 96'000;
    // Held in thousandths of a hertz, so 997 reads 0.997 Hz; the rate above is in whole hertz.
    s.actual_frequency = 997;
    const SignalGeneratorPage page = signal_generator_page(s);
    EXPECT_EQ(page.state_rows, (std::vector{text_row("Armed", "Yes"), text_row("Enabled", "No"),
                                            text_row("Host streaming", "Yes")}));
    EXPECT_EQ(page.raw_rows, (std::vector{text_row("Rate (raw)", "7 (unrecognised)"),
                                          text_row("Frequency mode (raw)", "1 (Bin-locked)"),
                                          text_row("FFT length (raw)", "4 (512K)"),
                                          text_row("Amplitude (raw)", "536870912 (-6.0 dBFS)"),
                                          text_row("Channels (raw)", "2 (Right)"),
                                          text_row("Waveform (raw)", "2 (J-Test (carrier only))"),
                                          text_row("Actual rate", "96000 Hz"),
                                          text_row("Actual frequency", "0.997 Hz")}));

    // A fresh state leaves rate and amplitude at 0. Zero is a real rate code, 96 kHz, but not a
    // valid amplitude. The four codes set below have no known meaning.
    s = SignalGeneratorState{};
    s.actual_frequency = 1'000'000;
    s.fft_length = 5;
    s.channels = 3;
    s.waveform = 3;
    s.frequency_mode = 3;
    const auto defaults = signal_generator_page(s);
    EXPECT_EQ(defaults.raw_rows[0], text_row("Rate (raw)", "0 (96 kHz)"));
    EXPECT_EQ(defaults.raw_rows[1], text_row("Frequency mode (raw)", "3 (unrecognised)"));
    EXPECT_EQ(defaults.raw_rows[2], text_row("FFT length (raw)", "5 (unrecognised)"));
    EXPECT_EQ(defaults.raw_rows[3], text_row("Amplitude (raw)", "0 (unrecognised)"));
    EXPECT_EQ(defaults.raw_rows[4], text_row("Channels (raw)", "3 (unrecognised)"));
    EXPECT_EQ(defaults.raw_rows[5], text_row("Waveform (raw)", "3 (unrecognised)"));
    EXPECT_EQ(defaults.raw_rows[7], text_row("Actual frequency", "1000.000 Hz"));
}

} // namespace
} // namespace merovane::screen::telemetry
