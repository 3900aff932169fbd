// The unit's telemetry frame (vendor request 0x15) of 93, 103 or 104 bytes:
// global settings, the USB stream's rate and resolution, the ADSP's counters
// and S/PDIF receiver state, and the UART link counters. Pure decoding.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_protocol/global_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dsp_protocol {

inline constexpr std::uint16_t adsp_magic = 0xAFC1;
inline constexpr std::size_t poll_data_min_length = 20;
inline constexpr std::size_t adsp_data_length = 73;

// The rate of the USB audio stream as a code; `Other` for any rate not listed.
enum class UsbSampleRate : std::uint8_t {
    Hz44100 = 0,
    Hz88200 = 1,
    Hz176400 = 2,
    Hz48000 = 3,
    Hz96000 = 4,
    Hz192000 = 5,
    Other = 6,
};

[[nodiscard]] UsbSampleRate usb_sample_rate_from_hz(std::uint32_t hz);

// S/PDIF rate indexes as `SpdifFormat` carries them (0xFF: not known).
inline constexpr std::uint8_t spdif_rate_unknown = 0xFF;

// The rate index for the sampling-frequency bits (0-3) of channel status byte 3.
[[nodiscard]] std::uint8_t spdif_rate_index(std::uint8_t frequency_bits);

// The format of a locked S/PDIF stream: audio type (0 linear PCM, 1 non-audio,
// 2 professional format) and rate index.
struct SpdifFormat {
    std::uint8_t audio_type = 0;
    std::uint8_t rate_index = spdif_rate_unknown;
    friend bool operator==(const SpdifFormat&, const SpdifFormat&) = default;
};

// "44.1kHz lPCM" and the like; unknown rates and types have their own words.
[[nodiscard]] std::string fmt_spdif_format(std::uint8_t audio_type, std::uint8_t rate_index);

// The ADSP part of a frame, decoded field by field.
struct ADSPData {
    // Counts processing blocks; going backwards means the ADSP restarted.
    std::uint32_t block_number = 0;
    std::uint32_t total_cycles = 0;
    std::uint32_t fir_cycles = 0;
    std::uint32_t iir_cycles = 0;
    std::array<bool, 8> flags{};
    std::array<std::uint8_t, 32> block_a{};
    std::array<std::uint8_t, 8> block_b{};

    // Receiver status byte.
    bool rate_192k = false;
    bool receiver_enabled = false;
    bool locked = false;
    bool valid = false;
    bool valid_interrupt = false;
    bool lock_interrupt = false;
    bool lock_loss_interrupt = false;

    // Channel status of the incoming stream.
    std::uint8_t audio_type = 0;
    bool copy_protected = false;
    bool pre_emphasis = false;
    std::uint8_t mode = 0;
    std::uint8_t category = 0;
    std::uint8_t source_number = 0;
    std::uint8_t channel_number = 0;
    // A rate index, as `SpdifFormat` has it.
    std::uint8_t sampling_frequency = 0;
    std::uint8_t clock_accuracy = 0;
    std::uint8_t word_length = 16;

    // In °C (the unit reports 1/128 °C steps).
    float chip_temperature = 0.0F;
    std::array<std::uint8_t, 8> block_c{};
    // S/PDIF loss-of-lock events since the ADSP booted (104-byte frames only).
    std::optional<std::uint8_t> lockloss_count;

    [[nodiscard]] SpdifFormat spdif_format() const { return {audio_type, sampling_frequency}; }

    friend bool operator==(const ADSPData&, const ADSPData&) = default;
};

// Decodes an ADSP part of at least 73 bytes; with `with_lockloss_count`, a
// 74th byte is the lock-loss counter.
[[nodiscard]] base::Result<ADSPData, std::string> parse_adsp_data(base::ByteSpan bytes,
                                                                  bool with_lockloss_count);

// The UART link counters.
struct UartRxStats {
    std::uint32_t accepted = 0;
    std::uint32_t rejected = 0;
    // The first two bytes of the last rejected frame.
    std::array<std::uint8_t, 2> last_rejected{};
    friend bool operator==(const UartRxStats&, const UartRxStats&) = default;
};

// "None" or "Some(UartRxStats { accepted: 1, rejected: 2, last_rejected: [3, 4] })".
[[nodiscard]] std::string debug_text(const std::optional<UartRxStats>& stats);

// The decoded frame.
struct DspPollData {
    GlobalSettings global_settings;
    UsbSampleRate usb_sample_rate = UsbSampleRate::Other;
    std::uint32_t usb_sample_resolution = 0;
    std::optional<ADSPData> adsp;
    std::optional<UartRxStats> uart;
    friend bool operator==(const DspPollData&, const DspPollData&) = default;
};

// The verdict on a frame's ADSP part.
struct AdspFrameStatus {
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    // The two magic bytes as found (frame bytes 18 and 19).
    struct MagicMismatch {
        std::array<std::uint8_t, 2> found{};
        friend bool operator==(const MagicMismatch&, const MagicMismatch&) = default;
    };
    struct Short {
        std::size_t expected = adsp_data_length;
        std::size_t got = 0;
        friend bool operator==(const Short&, const Short&) = default;
    };
    struct ParseError {
        std::string text;
        friend bool operator==(const ParseError&, const ParseError&) = default;
    };
    // No frame judged yet.
    struct Absent {
        friend bool operator==(const Absent&, const Absent&) = default;
    };

    std::variant<Ok, MagicMismatch, Short, ParseError, Absent> value = Absent{};

    // "Ok", "Absent", "MagicMismatch([193, 175])", "Short { expected: 73, got: 40 }",
    // "ParseError(text)".
    [[nodiscard]] std::string debug_text() const;

    friend bool operator==(const AdspFrameStatus&, const AdspFrameStatus&) = default;
};

struct PollFrame {
    DspPollData data;
    AdspFrameStatus status;
    friend bool operator==(const PollFrame&, const PollFrame&) = default;
};

// Decodes a frame. Fails only when it is shorter than 20 bytes or its
// settings block does not decode; every other defect is reported in the
// status with the frame decoded as far as it goes (the UART counters are read
// whatever the magic says).
[[nodiscard]] base::Result<PollFrame, std::string> parse_dsp_poll_data(base::ByteSpan frame);

} // namespace dsp_protocol
