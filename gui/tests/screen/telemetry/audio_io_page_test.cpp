/*
 * Turns raw receiver, channel status, peak and clip fields into telemetry frames, decodes them,
 * and checks the rows that the audio page builds from the result. The fields start from the frame
 * helper's defaults, so a test sets just what it needs. Frames of different lengths are used
 * because the page has to read the same fields from each. The expected rows are compared in order,
 * which makes a row's position part of what is checked.
 */
#include "gui/screen/telemetry/audio_io_page.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

// Drops the values, so the order and number of rows can be checked apart from the formatting of
// the levels.
std::vector<std::string> labels(const std::vector<TelemetryRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.label);
    return out;
}

TEST(AudioIoPage, ReceiverFlagsAndConsumerChannelStatus) {
    testing::FrameFields f;
    // Bits 2, 3, 4 and 6 are set, which accounts for the four rows reading Yes; the two remaining
    // interrupt rows read No.
    f.receiver = 0b0101'1100; // enabled, locked, valid, lock interrupt
    // c0: copy permitted (bit 2), emphasis code 2 (bits 3-5), mode 1;
    // c1 category 5; c2 source 3, channel 2; c3 96 kHz, accuracy 2; c4 24 bits.
    f.channel_status = {0x04 | (2 << 3) | (1 << 6), 0x05, 0x23, 0x0A | (2 << 4), 0x01};
    // The same fields must give the same rows at each of the three frame lengths; the length is
    // added to the failure message to tell the rounds apart.
    for (std::size_t length : {93U, 103U, 104U}) {
        const AudioIoPage page = audio_io_page(testing::decoded_adsp(length, f));
        EXPECT_EQ(page.receiver_rows,
                  (std::vector{text_row("Receiver enabled", "Yes"), text_row("Locked", "Yes"),
                               text_row("Valid", "Yes"), text_row("Valid interrupt", "No"),
                               text_row("Lock interrupt", "Yes"),
                               text_row("Lock loss interrupt", "No")}));
        // Asserted before the dereference below, since a professional stream leaves these rows out
        // altogether.
        ASSERT_TRUE(page.channel_status_rows.has_value());
        EXPECT_EQ(
            *page.channel_status_rows,
            (std::vector{text_row("Audio type", "lPCM"), text_row("Sampling frequency", "96kHz"),
                         text_row("Word length", "24 bits"), text_row("Copy protection", "No"),
                         text_row("Pre-emphasis", "Yes"), text_row("Mode", "1"),
                         text_row("Category code", "5"), text_row("Source number", "3"),
                         text_row("Channel number", "2 (right)"), text_row("Clock accuracy", "2")}))
            << length;
    }
}

TEST(AudioIoPage, ChannelNumbersAndAudioTypes) {
    const std::pair<std::uint8_t, const char*> channels[] = {
        {0, "0"}, {1, "1 (left)"}, {2, "2 (right)"}, {3, "3"}, {15, "15"}};
    for (const auto& [channel, text] : channels) {
        testing::FrameFields f;
        // The channel number is the high nibble of byte 2 and the source number the low one, so 15
        // becomes 0xF0 and still fits the byte.
        f.channel_status[2] = static_cast<std::uint8_t>(channel << 4);
        const auto rows = *audio_io_page(testing::decoded_adsp(93, f)).channel_status_rows;
        EXPECT_EQ(rows[8], text_row("Channel number", text));
    }
    testing::FrameFields non_audio;
    // Bit 1 marks the stream as non-audio. Bit 2, which permits copying, stays clear, so copy
    // protection reads Yes.
    non_audio.channel_status[0] = 0x02;
    const auto rows = *audio_io_page(testing::decoded_adsp(93, non_audio)).channel_status_rows;
    EXPECT_EQ(rows[0], text_row("Audio type", "Non-audio"));
    EXPECT_EQ(rows[3], text_row("Copy protection", "Yes"));

    testing::FrameFields professional;
    // Bit 0 marks the professional format, whose status bytes have another layout. The consumer
    // rows are then absent rather than misread, while the six receiver rows remain.
    professional.channel_status[0] = 0x01;
    const auto page = audio_io_page(testing::decoded_adsp(104, professional));
    EXPECT_EQ(page.receiver_rows.size(), 6U);
    EXPECT_FALSE(page.channel_status_rows.has_value());
}

TEST(AudioIoPage, PeaksWithClipFlagsAlwaysEightOutputs) {
    testing::FrameFields f;
    f.input_peaks = {0.5F, 0.0F};
    f.output_peaks = {1.0F, 0.25F, 0.0001F, 0, 0, 0, 0, 0.001F};
    // Bits 0 and 1 stand for outputs 1 and 2. Output 2 peaks at just 0.25 and is still marked, so
    // the mark follows the flag and not the level.
    f.clip_flags = 0b0000'0011;
    const AudioIoPage page = audio_io_page(testing::decoded_adsp(103, f));
    EXPECT_EQ(
        labels(page.peak_rows),
        (std::vector<std::string>{"Input 1", "Input 2", "Output 1", "Output 2", "Output 3",
                                  "Output 4", "Output 5", "Output 6", "Output 7", "Output 8"}));
    // Levels are 20 * log10(peak): 0.5 gives -6.0 dBFS and 0.25 gives -12.0.
    EXPECT_EQ(page.peak_rows[0], text_row("Input 1", "0.500000   (-6.0 dBFS)"));
    // Zero has no logarithm, so silence gets a text of its own.
    EXPECT_EQ(page.peak_rows[1].value[0].text,
              "0.000000   (silent, drawn at the -60 dBFS meter floor)");
    EXPECT_EQ(page.peak_rows[2], (TelemetryRow{"Output 1",
                                               {{"1.000000   (0.0 dBFS)", TextRole::Default},
                                                {"clipped", TextRole::Danger}},
                                               true}));
    EXPECT_EQ(page.peak_rows[3].value[1], (TelemetryText{"clipped", TextRole::Danger}));
    EXPECT_EQ(page.peak_rows[3].value[0].text, "0.250000   (-12.0 dBFS)");
    // An output that has not clipped keeps an empty second text, so output rows have two columns
    // either way.
    EXPECT_EQ(page.peak_rows[4].value,
              (std::vector<TelemetryText>{
                  {"0.000100   (-80.0 dBFS, below the -60 dBFS meter floor)", TextRole::Default},
                  {"", TextRole::Default}}));
    // Index 9 is Output 8, after the two inputs. At exactly -60 dBFS it gets no note about lying
    // below the floor.
    EXPECT_EQ(page.peak_rows[9].value[0].text, "0.001000   (-60.0 dBFS)");
}

} // namespace
} // namespace merovane::screen::telemetry
