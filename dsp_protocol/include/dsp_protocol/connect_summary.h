// The connect summary (vendor request 0x1C): the record in which a unit
// describes itself at connect. One decoder accepts every length from 96 to
// 113 bytes and reads the later fields only when both the unit's declared
// length and the bytes received cover them. Pure decoding.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace dsp_protocol {

inline constexpr std::size_t connect_summary_min_length = 96;
inline constexpr std::size_t connect_summary_max_length = 113;

// The unit's operating mode byte, 0 to 2 (vendor request 0x01 answers the same).
struct OperatingMode {
    std::uint8_t value = 0;
    friend bool operator==(const OperatingMode&, const OperatingMode&) = default;
};

// The state of the page that holds the ADSP boot metadata.
enum class BootMetaState : std::uint8_t {
    Committed = 0,
    // The older layout; the unit migrates it on the next ADSP boot.
    Legacy = 1,
    // The unit's two verification reads of the page disagreed.
    Unreadable = 0xFF,
};

enum class ActiveBootstream : std::uint8_t {
    Bootstream1,
    Bootstream2,
    Unknown,
};

// A three-valued summary byte: 0, 1, or anything else.
enum class TriState : std::uint8_t {
    Zero,
    One,
    Other,
};

struct BootstreamVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(const BootstreamVersion&, const BootstreamVersion&) = default;
};

struct BootMeta {
    bool bootstream_1_crc_valid = false;
    BootstreamVersion bootstream_1_version;
    bool bootstream_2_crc_valid = false;
    BootstreamVersion bootstream_2_version;
    ActiveBootstream active_bootstream = ActiveBootstream::Unknown;
    BootMetaState state = BootMetaState::Committed;
    friend bool operator==(const BootMeta&, const BootMeta&) = default;
};

// What one profile slot holds, as the unit reports it.
struct SlotState {
    struct Valid {
        ProfileName name;
        FormatVersion format_version = FormatVersion::V1;
        friend bool operator==(const Valid&, const Valid&) = default;
    };
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct Repairable {
        friend bool operator==(const Repairable&, const Repairable&) = default;
    };
    struct Unreadable {
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    std::variant<Valid, Empty, Repairable, Unreadable> value = Empty{};

    // The variant name, and for Valid its `name` and `format_version`.
    [[nodiscard]] std::string debug_text() const;

    friend bool operator==(const SlotState&, const SlotState&) = default;
};

// The four feature flags (bits 0-3 of the word at 97).
struct FeatureBits {
    // Bit 0: the unit answers the firmware upgrade status request.
    bool upgrade_status = false;
    bool bit1 = false;
    // Bit 2: the unit supports the factory rebase.
    bool factory_rebase = false;
    bool bit3 = false;
    friend bool operator==(const FeatureBits&, const FeatureBits&) = default;
};

struct FactoryFingerprint {
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    std::uint32_t first_user_sector = 0;
    friend bool operator==(const FactoryFingerprint&, const FactoryFingerprint&) = default;
};

// The decoded summary; the version and declared length are checked, not kept.
struct ConnectSummary {
    OperatingMode operating_mode;
    bool active_profile_invalid = false;
    // A factory byte; absent when the unit reports 0xFF (not set).
    std::optional<std::uint8_t> encoder_version;
    std::uint8_t summary_byte_2 = 0;
    std::uint8_t summary_byte_3 = 0;
    std::uint8_t summary_byte_4 = 0;
    std::uint8_t summary_byte_5 = 0;
    TriState summary_byte_9 = TriState::Zero;
    GlobalSettings global_settings;
    BootMeta boot_meta;
    std::uint32_t summary_word_28 = 0;
    // Slots 1 to 4 in that order.
    std::array<SlotState, ProfileId::slot_count> slots;
    std::optional<bool> overview_mode;
    std::optional<FeatureBits> feature_bits;
    std::optional<FactoryFingerprint> factory_fingerprint;

    friend bool operator==(const ConnectSummary&, const ConnectSummary&) = default;
};

// Why a connect summary was refused; `to_string` gives its display text.
struct ConnectSummaryError {
    enum class Kind : std::uint8_t {
        LengthOutOfRange,
        UnsupportedVersion,
        DeclaredLengthTooShort,
        InvalidOperatingMode,
        InvalidActiveProfileFlag,
        InvalidGlobalSettings,
        InvalidBootMetaState,
        InvalidSlotState,
        InvalidFormatVersion,
        NonAsciiName,
        InvalidOverviewMode,
    };
    Kind kind = Kind::LengthOutOfRange;
    // The number the variant reports: the received length (LengthOutOfRange),
    // the version byte, the declared length, or the offending byte.
    std::size_t value = 0;
    // The slot, for the slot variants.
    std::optional<ProfileId> slot;
    // The settings decoder's text (InvalidGlobalSettings).
    std::string settings_error;

    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const ConnectSummaryError&, const ConnectSummaryError&) = default;
};

// Decodes the received bytes, checking in a fixed order and reporting only the
// first failure; the length of `bytes` is the received length.
[[nodiscard]] base::Result<ConnectSummary, ConnectSummaryError>
parse_connect_summary(base::ByteSpan bytes);

} // namespace dsp_protocol
