/*
 * Decodes a connect summary, a block of bytes at fixed offsets, into a ConnectSummary, and words
 * its failures and slot states as text. parse_connect_summary checks the length, version and
 * declared length before it reads further, then hands sub-ranges to the settings, boot meta and
 * slot parsers. The first failing check is the result, so no partly filled summary gets out. Some
 * odd bytes are refused, while others map to an unknown or other value. The helpers index without
 * checking bounds and rely on the length check made first.
 */
#include "dsp_protocol/connect_summary.h"

#include <fmt/format.h>

namespace dsp_protocol {

namespace {

constexpr std::uint8_t supported_version = 1;
// First byte after the slot table: 32 + 4 * 16 = 96.
constexpr std::size_t overview_offset = 96;
constexpr std::size_t slots_offset = 32;
constexpr std::size_t slot_entry_length = 16;

using Kind = ConnectSummaryError::Kind;

// A slot is given only for errors inside a slot entry. settings_error starts empty and is filled
// in by the one caller that has such a text.
ConnectSummaryError error(Kind kind, std::size_t value, std::optional<ProfileId> slot = {}) {
    return ConnectSummaryError{.kind = kind, .value = value, .slot = slot, .settings_error = {}};
}

std::string hex(std::size_t byte) {
    return fmt::format("0x{:02X}", byte);
}

// Accepts every byte: 2 to 255 all become Other, so this field can't fail the parse.
TriState tri_state(std::uint8_t byte) {
    return byte == 0 ? TriState::Zero : byte == 1 ? TriState::One : TriState::Other;
}

// Takes the whole summary, not a sub-range, so its indexes are absolute offsets (20 to 27). Only
// the state byte can fail.
base::Result<BootMeta, ConnectSummaryError> parse_boot_meta(base::ByteSpan b) {
    BootMeta meta;
    switch (b[21]) {
    case 0:
        meta.state = BootMetaState::Committed;
        break;
    case 1:
        meta.state = BootMetaState::Legacy;
        break;
    case 0xFF:
        meta.state = BootMetaState::Unreadable;
        break;
    default:
        return base::Err(error(Kind::InvalidBootMetaState, b[21]));
    }
    // Unlike the state byte, an unlisted value here is not refused: 2 or 0xFF gives Unknown.
    meta.active_bootstream = b[20] == 0   ? ActiveBootstream::Bootstream1
                             : b[20] == 1 ? ActiveBootstream::Bootstream2
                                          : ActiveBootstream::Unknown;
    // Only exactly 1 counts as valid; any other byte reads as false. The CRC flags and versions
    // are filled in whatever the state is, Unreadable included.
    meta.bootstream_1_crc_valid = b[22] == 1;
    meta.bootstream_1_version = {b[23], b[24]};
    meta.bootstream_2_crc_valid = b[25] == 1;
    meta.bootstream_2_version = {b[26], b[27]};
    return meta;
}

// Entry layout: state byte, format version byte, then the name. Only state 0 goes on to the
// version and name; the other accepted states return at once, so leftover bytes in those entries
// can't cause an error.
base::Result<SlotState, ConnectSummaryError> parse_slot(base::ByteSpan entry, ProfileId slot) {
    switch (entry[0]) {
    case 0:
        break;
    case 1:
        return SlotState{SlotState::Empty{}};
    case 2:
        return SlotState{SlotState::Repairable{}};
    case 0xFF:
        return SlotState{SlotState::Unreadable{}};
    default:
        return base::Err(error(Kind::InvalidSlotState, entry[0], slot));
    }
    if (entry[1] > 1)
        return base::Err(error(Kind::InvalidFormatVersion, entry[1], slot));
    const auto name_bytes = entry.subspan(2, ProfileName::size);
    for (std::uint8_t b : name_bytes) {
        // The name ends at the first zero, so bytes after it are not checked for ASCII. The copy
        // below still takes the whole field, including them.
        if (b == 0)
            break;
        if (b >= 0x80)
            return base::Err(error(Kind::NonAsciiName, b, slot));
    }
    std::array<std::uint8_t, ProfileName::size> name{};
    std::copy(name_bytes.begin(), name_bytes.end(), name.begin());
    SlotState::Valid valid;
    valid.name = ProfileName(name);
    valid.format_version = entry[1] == 0 ? FormatVersion::V1 : FormatVersion::V2;
    return SlotState{valid};
}

} // namespace

std::string SlotState::debug_text() const {
    struct Visitor {
        std::string operator()(const Valid& v) const {
            // The {:?} format quotes and escapes the name, so control characters in it stay
            // visible.
            return fmt::format("Valid {{ name: {:?}, format_version: {} }}", v.name.text(),
                               v.format_version == FormatVersion::V1 ? "V1" : "V2");
        }
        std::string operator()(const Empty&) const { return "Empty"; }
        std::string operator()(const Repairable&) const { return "Repairable"; }
        std::string operator()(const Unreadable&) const { return "Unreadable"; }
    };
    return std::visit(Visitor{}, value);
}

std::string ConnectSummaryError::to_string() const {
    // Falls back to the bare word "slot" when the error carries no slot.
    const std::string slot_text = slot ? dsp_protocol::to_string(*slot) : std::string("slot");
    switch (kind) {
    case Kind::LengthOutOfRange:
        return fmt::format("connect summary length {}, expected {} or {}", value,
                           connect_summary_min_length, connect_summary_max_length);
    case Kind::UnsupportedVersion:
        return fmt::format("connect summary version {}, expected {}", value, supported_version);
    case Kind::DeclaredLengthTooShort:
        return fmt::format("connect summary declares {} bytes, fewer than the {} this host reads",
                           value, connect_summary_min_length);
    case Kind::InvalidOperatingMode:
        return fmt::format("operating mode byte {} is outside 0..=2", value);
    case Kind::InvalidActiveProfileFlag:
        return fmt::format("active-profile-invalid byte {} is neither 0 nor 1", value);
    case Kind::InvalidGlobalSettings:
        return fmt::format("global settings block: {}", settings_error);
    case Kind::InvalidBootMetaState:
        return fmt::format("ADSP boot meta page state {} is not committed, legacy or unreadable",
                           hex(value));
    case Kind::InvalidSlotState:
        return fmt::format("{} reports state {}, which is no slot state this firmware defines",
                           slot_text, hex(value));
    case Kind::InvalidFormatVersion:
        return fmt::format("{} reports profile format version {}, which is neither 0 nor 1",
                           slot_text, value);
    case Kind::NonAsciiName:
        return fmt::format("{} has non-ASCII byte {} in its name", slot_text, hex(value));
    case Kind::InvalidOverviewMode:
        return fmt::format("overview mode byte {} is neither 0 nor 1", value);
    }
    // Reached only if kind holds a value that none of the cases names.
    return "connect summary error";
}

base::Result<ConnectSummary, ConnectSummaryError> parse_connect_summary(base::ByteSpan b) {
    const std::size_t received = b.size();
    if (received < connect_summary_min_length || received > connect_summary_max_length)
        return base::Err(error(Kind::LengthOutOfRange, received));
    if (b[0] != supported_version)
        return base::Err(error(Kind::UnsupportedVersion, b[0]));
    // The length the sender claims, separate from the bytes received. It has no upper limit here
    // and may exceed the received size, so the optional tail below tests both.
    const std::size_t declared = b[1];
    if (declared < connect_summary_min_length)
        return base::Err(error(Kind::DeclaredLengthTooShort, declared));
    if (b[6] > 2)
        return base::Err(error(Kind::InvalidOperatingMode, b[6]));
    if (b[7] > 1)
        return base::Err(error(Kind::InvalidActiveProfileFlag, b[7]));

    ConnectSummary s;
    s.operating_mode = OperatingMode{b[6]};
    s.active_profile_invalid = b[7] == 1;
    s.summary_byte_2 = b[2];
    s.summary_byte_3 = b[3];
    s.summary_byte_4 = b[4];
    s.summary_byte_5 = b[5];

    auto settings = parse_global_settings(b.subspan(10, global_settings_length));
    if (!settings) {
        // The 0 is a filler: the text for this kind prints settings_error and not value.
        auto e = error(Kind::InvalidGlobalSettings, 0);
        e.settings_error = std::move(settings).error();
        return base::Err(std::move(e));
    }
    s.global_settings = *settings;
    s.boot_meta = BASE_TRY(parse_boot_meta(b));

    const base::ByteReader reader(b);
    // Bytes past the slot table are optional. If 113 bytes arrive but byte 1 declares 100, the
    // overview mode is read and the feature bits and fingerprint are skipped.
    if (declared > overview_offset && received > overview_offset) {
        const std::uint8_t mode = b[overview_offset];
        if (mode > 1)
            return base::Err(error(Kind::InvalidOverviewMode, mode));
        s.overview_mode = mode == 1;
    }
    if (declared >= connect_summary_max_length && received >= connect_summary_max_length) {
        // The value() calls in this block rely on the length test: the last word covers bytes 109
        // to 112, so connect_summary_max_length must be at least 113.
        const std::uint32_t bits = reader.u32_at(97).value();
        // One flag per bit from the lowest up: 5 sets the first and third. Higher bits are
        // ignored.
        s.feature_bits =
            FeatureBits{(bits & 1U) != 0, (bits & 2U) != 0, (bits & 4U) != 0, (bits & 8U) != 0};
        s.factory_fingerprint = FactoryFingerprint{
            reader.u32_at(101).value(), reader.u32_at(105).value(), reader.u32_at(109).value()};
    }

    const auto ids = ProfileId::iter();
    static_assert(ids.size() == std::tuple_size_v<decltype(s.slots)>,
                  "ProfileId::iter yields exactly four slots");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Slot numbers start at 1, hence the subtraction: slot 3 starts at 32 + 16 * 2 = 64 and
        // slot 4 ends at byte 95. One bad entry fails the whole summary.
        const std::size_t at = slots_offset + slot_entry_length * (ids[i].value() - 1U);
        s.slots[i] = BASE_TRY(parse_slot(b.subspan(at, slot_entry_length), ids[i]));
    }

    // 0xFF means no encoder version; 0 is kept as a version.
    s.encoder_version = b[8] == 0xFF ? std::nullopt : std::optional<std::uint8_t>(b[8]);
    s.summary_byte_9 = tri_state(b[9]);
    // Bytes 28 to 31, just before the slot table, so the minimum length check already covers them.
    s.summary_word_28 = reader.u32_at(28).value();
    return s;
}

} // namespace dsp_protocol
