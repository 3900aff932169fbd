/*
 * Decodes poll frames from the unit and turns parts of them into text. parse_dsp_poll_data reads
 * the settings and USB fields, then the ADSP block if its magic matches and the frame is long
 * enough, then the UART counters if the length allows. Frame length alone selects the layout, and
 * the outcome for the ADSP block is kept in a status, so a bad block does not lose the rest of the
 * frame.
 */
#include "dsp_protocol/telemetry.h"

#include <fmt/format.h>

namespace dsp_protocol {

namespace {

// The two full layouts differ by one byte, the lock-loss count at the end of the ADSP block, which
// pushes the UART block one byte further on.
constexpr std::size_t frame_with_lockloss = 104;
constexpr std::size_t frame_with_uart = 103;
constexpr std::size_t frame_with_adsp = poll_data_min_length + adsp_data_length;

// Rate index by channel status frequency bits 0-3; codes without a rate read 48 kHz.
constexpr std::array<std::uint8_t, 16> rate_by_frequency_bits = {
    3, 6, 6, 2, 0, 6, 1, 6, 4, 6, 7, 6, 5, 6, 8, 6,
};

constexpr std::array<std::string_view, 9> rate_texts = {
    "22.05kHz", "24kHz", "32kHz", "44.1kHz", "88.2kHz", "176.4kHz", "48kHz", "96kHz", "192kHz",
};

constexpr std::array<std::string_view, 2> type_texts = {"lPCM", "Non-audio"};

bool bit(std::uint8_t byte, int n) {
    return ((byte >> n) & 1U) != 0;
}

// Indexes without a bounds check, so the caller must have made sure that offset + N bytes are
// there.
template <std::size_t N>
std::array<std::uint8_t, N> copy_block(base::ByteSpan bytes, std::size_t offset) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = bytes[offset + i];
    return out;
}

// Takes ten bytes from at: two 32-bit counters, then the two last rejected bytes. The caller must
// have checked the length, since value() is taken without a test.
UartRxStats parse_uart_stats(const base::ByteReader& reader, std::size_t at) {
    UartRxStats stats;
    stats.accepted = reader.u32_at(at).value();
    stats.rejected = reader.u32_at(at + 4).value();
    stats.last_rejected = {reader.u8_at(at + 8).value(), reader.u8_at(at + 9).value()};
    return stats;
}

} // namespace

UsbSampleRate usb_sample_rate_from_hz(std::uint32_t hz) {
    switch (hz) {
    case 44'100:
        return UsbSampleRate::Hz44100;
    case 88'200:
        return UsbSampleRate::Hz88200;
    case 176'400:
        return UsbSampleRate::Hz176400;
    case 48'000:
        return UsbSampleRate::Hz48000;
    case 96'000:
        return UsbSampleRate::Hz96000;
    case 192'000:
        return UsbSampleRate::Hz192000;
    default:
        return UsbSampleRate::Other;
    }
}

// The mask keeps the index inside the 16 entries and drops the clock accuracy bits of the same
// byte: 0x13 becomes 3, which gives index 2, printed as 32kHz.
std::uint8_t spdif_rate_index(std::uint8_t frequency_bits) {
    return rate_by_frequency_bits[frequency_bits & 0x0FU];
}

// Values past either table get a fallback text instead of an out-of-range read. Audio type 2,
// which parse_adsp_data can produce, prints as unknown type.
std::string fmt_spdif_format(std::uint8_t audio_type, std::uint8_t rate_index) {
    const std::string_view rate =
        rate_index < rate_texts.size() ? rate_texts[rate_index] : std::string_view("unknown rate");
    const std::string_view type =
        audio_type < type_texts.size() ? type_texts[audio_type] : std::string_view("unknown type");
    return fmt::format("{} {}", rate, type);
}

base::Result<ADSPData, std::string> parse_adsp_data(base::ByteSpan bytes,
                                                    bool with_lockloss_count) {
    // This one test covers the fixed reads below, which use value() and plain indexing.
    if (bytes.size() < adsp_data_length)
        return base::Err(
            fmt::format("ADSPData expects at least {} bytes of data to parse, found {}",
                        adsp_data_length, bytes.size()));
    const base::ByteReader reader(bytes);
    ADSPData d;
    d.block_number = reader.u32_at(0).value();
    d.total_cycles = reader.u32_at(4).value();
    d.fir_cycles = reader.u32_at(8).value();
    d.iir_cycles = reader.u32_at(12).value();
    for (int i = 0; i < 8; ++i)
        d.flags[static_cast<std::size_t>(i)] = bit(bytes[16], i);
    d.block_a = copy_block<32>(bytes, 17);
    d.block_b = copy_block<8>(bytes, 49);

    const std::uint8_t rx = bytes[57];
    // Two bits feed this flag, and either one sets it.
    d.rate_192k = (rx & 0x03U) != 0;
    d.receiver_enabled = bit(rx, 2);
    d.locked = bit(rx, 3);
    d.valid = bit(rx, 4);
    d.valid_interrupt = bit(rx, 5);
    d.lock_interrupt = bit(rx, 6);
    d.lock_loss_interrupt = bit(rx, 7);

    const std::uint8_t cs0 = bytes[58];
    // Bit 0 outranks bit 1: with both set the type is 2, with bit 1 alone it is 1, with neither it
    // is 0.
    d.audio_type = bit(cs0, 0) ? 2 : (bit(cs0, 1) ? 1 : 0);
    // The stored bit is inverted: a clear bit means protected.
    d.copy_protected = !bit(cs0, 2);
    // Only the codes 2, 4 and 6 count as pre-emphasis. A byte of 0x20 gives code 4, so true; 0x08
    // gives 1, so false.
    const unsigned emphasis = (cs0 >> 3) & 0x07U;
    d.pre_emphasis = emphasis == 2 || emphasis == 4 || emphasis == 6;
    d.mode = static_cast<std::uint8_t>(cs0 >> 6);
    d.category = bytes[59] & 0x07U;
    d.source_number = bytes[60] & 0x0FU;
    d.channel_number = static_cast<std::uint8_t>(bytes[60] >> 4);
    d.sampling_frequency = spdif_rate_index(bytes[61]);
    d.clock_accuracy = (bytes[61] >> 4) & 0x03U;
    d.word_length = bit(bytes[62], 0) ? 24 : 16;

    // The signed raw value counts in steps of 1/128: 3200 reads as 25.0.
    d.chip_temperature = static_cast<float>(reader.i16_at(63).value()) * 0.0078125F;
    d.block_c = copy_block<8>(bytes, 65);
    // The count is set only when the caller asks for it and the extra byte is present.
    if (with_lockloss_count && bytes.size() > adsp_data_length)
        d.lockloss_count = bytes[73];
    return d;
}

std::string debug_text(const std::optional<UartRxStats>& stats) {
    if (!stats)
        return "None";
    // Doubled braces are fmt's escape and print as single ones.
    return fmt::format(
        "Some(UartRxStats {{ accepted: {}, rejected: {}, last_rejected: [{}, {}] }})",
        stats->accepted, stats->rejected, stats->last_rejected[0], stats->last_rejected[1]);
}

std::string AdspFrameStatus::debug_text() const {
    // One overload per status kind; std::visit will not compile if an alternative has none.
    struct Visitor {
        std::string operator()(const Ok&) const { return "Ok"; }
        std::string operator()(const MagicMismatch& m) const {
            return fmt::format("MagicMismatch([{}, {}])", m.found[0], m.found[1]);
        }
        std::string operator()(const Short& s) const {
            return fmt::format("Short {{ expected: {}, got: {} }}", s.expected, s.got);
        }
        std::string operator()(const ParseError& e) const {
            return fmt::format("ParseError({})", e.text);
        }
        std::string operator()(const Absent&) const { return "Absent"; }
    };
    return std::visit(Visitor{}, value);
}

base::Result<PollFrame, std::string> parse_dsp_poll_data(base::ByteSpan frame) {
    const std::size_t n = frame.size();
    if (n < poll_data_min_length)
        return base::Err(
            fmt::format("DspPollData expects at least {} bytes of data to parse, found {}",
                        poll_data_min_length, n));
    const base::ByteReader reader(frame);
    PollFrame out;
    // A failure in the settings ends the whole parse, unlike one in the ADSP block.
    out.data.global_settings = BASE_TRY(parse_global_settings(frame.first(global_settings_length)));
    out.data.usb_sample_rate = usb_sample_rate_from_hz(reader.u32_at(10).value());
    out.data.usb_sample_resolution = reader.u32_at(14).value();

    // Only the exact length marks the long layout; a frame of 105 bytes is read as the short one.
    const bool long_adsp = n == frame_with_lockloss;
    if (reader.u16_at(18).value() == adsp_magic) {
        if (n >= frame_with_adsp) {
            const std::size_t adsp_len = adsp_data_length + (long_adsp ? 1 : 0);
            auto adsp = parse_adsp_data(frame.subspan(poll_data_min_length, adsp_len), long_adsp);
            if (adsp) {
                out.data.adsp = std::move(adsp).value();
                out.status.value = AdspFrameStatus::Ok{};
            } else {
                out.status.value = AdspFrameStatus::ParseError{std::move(adsp).error()};
            }
        } else {
            // The length reported is what follows the fixed part: a frame ten bytes over the
            // minimum gives got 10.
            out.status.value = AdspFrameStatus::Short{adsp_data_length, n - poll_data_min_length};
        }
    } else {
        out.status.value = AdspFrameStatus::MagicMismatch{{frame[18], frame[19]}};
    }

    // The UART block is read whatever the ADSP status is, and its offset moves by one in the long
    // layout.
    if (n >= frame_with_uart)
        out.data.uart = parse_uart_stats(reader, frame_with_adsp + (long_adsp ? 1 : 0));
    return out;
}

} // namespace dsp_protocol
