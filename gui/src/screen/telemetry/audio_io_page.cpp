/*
 * Turns one decoded ADSP record into text rows for receiver flags, channel status and peak levels.
 * audio_io_page fills its three row lists in turn. The peaks reach it through input_peaks and
 * output_peaks, which reinterpret raw byte blocks as floats and can also be called on their own.
 * Nothing is kept between calls, so the result depends on the record alone.
 */
#include "gui/screen/telemetry/audio_io_page.h"

#include "gui/screen/telemetry/text_formats.h"

#include <bit>
#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

// Indexed by the sampling-frequency code, so the order is that of the codes and not of the rates:
// 48kHz comes after 176.4kHz.
constexpr std::array<std::string_view, 9> sampling_frequency_texts = {
    "22.05kHz", "24kHz", "32kHz", "44.1kHz", "88.2kHz", "176.4kHz", "48kHz", "96kHz", "192kHz",
};

// Reads N packed floats, least significant byte first whatever the host's byte order. The block
// size is tied to N at compile time, so a block of another length does not build instead of being
// read past its end.
template <std::size_t N, std::size_t Bytes>
std::array<float, N> floats_of(const std::array<std::uint8_t, Bytes>& bytes) {
    static_assert(Bytes == 4 * N);
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        std::uint32_t word = 0;
        // Byte k lands at bit 8 * k: the bytes 00 00 80 3F build 0x3F800000, which is 1.0F.
        for (std::size_t k = 0; k < 4; ++k)
            word |= static_cast<std::uint32_t>(bytes[4 * i + k]) << (8 * k);
        out[i] = std::bit_cast<float>(word);
    }
    return out;
}

std::string channel_number_text(std::uint8_t channel) {
    if (channel == 1)
        return "1 (left)";
    if (channel == 2)
        return "2 (right)";
    return fmt::format("{}", channel);
}

std::vector<TelemetryRow> channel_status(const dsp_protocol::ADSPData& a) {
    // The bounds check must come before the lookup: code 3 reads 44.1kHz, while code 9 has no
    // entry and is shown as the bare number.
    const std::string frequency = a.sampling_frequency < sampling_frequency_texts.size()
                                      ? std::string(sampling_frequency_texts[a.sampling_frequency])
                                      : fmt::format("{}", a.sampling_frequency);
    return {
        text_row("Audio type", a.audio_type == 0 ? "lPCM" : "Non-audio"),
        text_row("Sampling frequency", frequency),
        text_row("Word length", fmt::format("{} bits", a.word_length)),
        text_row("Copy protection", std::string(yes_no(a.copy_protected))),
        text_row("Pre-emphasis", std::string(yes_no(a.pre_emphasis))),
        text_row("Mode", fmt::format("{}", a.mode)),
        text_row("Category code", fmt::format("{}", a.category)),
        text_row("Source number", fmt::format("{}", a.source_number)),
        text_row("Channel number", channel_number_text(a.channel_number)),
        text_row("Clock accuracy", fmt::format("{}", a.clock_accuracy)),
    };
}

} // namespace

std::array<float, 8> output_peaks(const dsp_protocol::ADSPData& adsp) {
    return floats_of<8>(adsp.block_a);
}

std::array<float, 2> input_peaks(const dsp_protocol::ADSPData& adsp) {
    return floats_of<2>(adsp.block_b);
}

AudioIoPage audio_io_page(const dsp_protocol::ADSPData& adsp) {
    AudioIoPage page;
    page.receiver_rows = {
        text_row("Receiver enabled", std::string(yes_no(adsp.receiver_enabled))),
        text_row("Locked", std::string(yes_no(adsp.locked))),
        text_row("Valid", std::string(yes_no(adsp.valid))),
        text_row("Valid interrupt", std::string(yes_no(adsp.valid_interrupt))),
        text_row("Lock interrupt", std::string(yes_no(adsp.lock_interrupt))),
        text_row("Lock loss interrupt", std::string(yes_no(adsp.lock_loss_interrupt))),
    };
    // For audio type 2 the channel status list stays empty. Of the types that do get rows, 0 reads
    // lPCM and the rest read Non-audio.
    if (adsp.audio_type != 2)
        page.channel_status_rows = channel_status(adsp);
    const auto inputs = input_peaks(adsp);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        page.peak_rows.push_back(
            text_row(fmt::format("Input {}", i + 1), peak_dbfs_text(inputs[i])));
    const auto outputs = output_peaks(adsp);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Flag i belongs to output i, the same index as its peak.
        const bool clipped = adsp.flags[i];
        // The second text is kept, though empty, when the output has not clipped, so each output
        // row has two values laid side by side.
        page.peak_rows.push_back(TelemetryRow{
            fmt::format("Output {}", i + 1),
            {{peak_dbfs_text(outputs[i]), TextRole::Default},
             {clipped ? "clipped" : "", clipped ? TextRole::Danger : TextRole::Default}},
            true});
    }
    return page;
}

} // namespace merovane::screen::telemetry
