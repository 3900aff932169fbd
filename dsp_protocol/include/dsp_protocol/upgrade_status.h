// The unit's 8-byte firmware upgrade status record (vendor request 0x22) and
// the texts of its failure codes. Pure decoding; no I/O.
#pragma once

#include "base/bytes.h"
#include "base/enum_text.h"
#include "base/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dsp_protocol {

// Where the unit is in an upgrade; the debug text is the variant name, which
// the logs show as the field `state`.
enum class UpgradeState : std::uint8_t {
    Idle = 0,
    Preparing = 1,
    ReadyForData = 2,
    Receiving = 3,
    Committing = 4,
    Committed = 5,
    Failed = 6,
};

// Which firmware half an upgrade step concerns; `Factory` is the recovery image.
enum class ImageHalf : std::uint8_t {
    None = 0,
    Adsp = 1,
    Xu316 = 2,
    Factory = 3,
};

// Whether the record describes a normal upgrade or a recovery image update.
enum class UpgradeKind : std::uint8_t {
    Upgrade = 0,
    Rebase = 1,
};

// The variant names; logs are searched for them: must not be reworded.
inline constexpr std::array<base::EnumText<UpgradeState>, 7> upgrade_state_texts = {{
    {UpgradeState::Idle, "Idle"},
    {UpgradeState::Preparing, "Preparing"},
    {UpgradeState::ReadyForData, "ReadyForData"},
    {UpgradeState::Receiving, "Receiving"},
    {UpgradeState::Committing, "Committing"},
    {UpgradeState::Committed, "Committed"},
    {UpgradeState::Failed, "Failed"},
}};
static_assert(base::tabled_in_order(upgrade_state_texts, UpgradeState::Failed));
[[nodiscard]] constexpr std::string_view to_string(UpgradeState upgrade_state) {
    return base::text_in(upgrade_state_texts, upgrade_state);
}
inline constexpr std::array<base::EnumText<ImageHalf>, 4> image_half_texts = {{
    {ImageHalf::None, "None"},
    {ImageHalf::Adsp, "Adsp"},
    {ImageHalf::Xu316, "Xu316"},
    {ImageHalf::Factory, "Factory"},
}};
static_assert(base::tabled_in_order(image_half_texts, ImageHalf::Factory));
[[nodiscard]] constexpr std::string_view to_string(ImageHalf image_half) {
    return base::text_in(image_half_texts, image_half);
}
inline constexpr std::array<base::EnumText<UpgradeKind>, 2> upgrade_kind_texts = {{
    {UpgradeKind::Upgrade, "Upgrade"},
    {UpgradeKind::Rebase, "Rebase"},
}};
static_assert(base::tabled_in_order(upgrade_kind_texts, UpgradeKind::Rebase));
[[nodiscard]] constexpr std::string_view to_string(UpgradeKind upgrade_kind) {
    return base::text_in(upgrade_kind_texts, upgrade_kind);
}

// The decoded status record; a plain value.
struct UpgradeStatus {
    UpgradeState state = UpgradeState::Idle;
    // The failure code of the last failure (see `upgrade_failure_description`).
    std::uint8_t reason = 0;
    // Carried as received; nothing here interprets it.
    std::uint32_t status_word = 0;
    // The unit's attempt counter: a different value belongs to another attempt.
    std::uint8_t attempt = 0;
    UpgradeKind kind = UpgradeKind::Upgrade;
    ImageHalf half = ImageHalf::None;
    // A recovery image update is pending on the unit and blocks upgrades.
    bool rebase_pending = false;

    friend bool operator==(const UpgradeStatus&, const UpgradeStatus&) = default;
};

inline constexpr std::size_t upgrade_status_length = 8;

// Decodes a status reply. Fails with a text naming the reply's length when it
// is not exactly 8 bytes, or the state byte when it is 7 or more; the other
// bytes are never refused.
[[nodiscard]] base::Result<UpgradeStatus, std::string> decode_upgrade_status(base::ByteSpan reply);

// The user-facing description of a failure code; 0 and codes above 11 read
// "an unrecognised failure".
[[nodiscard]] std::string_view upgrade_failure_description(std::uint8_t reason);

} // namespace dsp_protocol
