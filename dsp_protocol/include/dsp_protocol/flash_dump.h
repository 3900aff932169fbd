// The unit's full flash dump and the checks the recovery functions make on it
// without asking the unit: which profile slots hold a usable profile, which
// a torn write left repairable from the unit's backup copy, and whether the
// page with the unit's settings and ADSP boot metadata is intact. Pure.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/profile/parse_error.h"
#include "dsp_protocol/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace dsp_protocol {

// Exactly 0x180000 bytes: block 0 (ending in the primary boot meta page),
// profile slots 1 to 4, and the copy zone (ending in the backup page). Shares
// its immutable buffer; copies are cheap.
class FlashDump {
public:
    static constexpr std::size_t size = 0x180000;
    static constexpr std::size_t block_size = 0x40000;

    // The dump over `bytes`, or none when it is not exactly `size` bytes.
    [[nodiscard]] static std::optional<FlashDump>
    from_bytes(std::shared_ptr<const base::Bytes> bytes);

    [[nodiscard]] base::ByteSpan bytes() const { return *bytes_; }

private:
    explicit FlashDump(std::shared_ptr<const base::Bytes> bytes) : bytes_(std::move(bytes)) {}
    std::shared_ptr<const base::Bytes> bytes_;
};

namespace flash {
inline constexpr std::size_t commit_marker_offset = 0x3EF00; // within a profile block
inline constexpr std::size_t copy_zone_offset = 0x140000;
inline constexpr std::size_t copy_zone_marker = 0x17EF00;
inline constexpr std::size_t copy_zone_slot = 0x17EF01;
inline constexpr std::size_t primary_boot_meta_page = 0x3FF00;
inline constexpr std::size_t backup_boot_meta_page = 0x17FF00;
inline constexpr std::size_t boot_meta_page_size = 256;
inline constexpr std::uint8_t boot_meta_tag = 0xC3;
} // namespace flash

// What one profile slot of a dump holds.
struct DumpSlotState {
    // The slot's image does not parse.
    struct Invalid {
        ProfileParseError error;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };
    // A committed image that parses; `factory_default` when it equals the
    // model's default profile in every field.
    struct Valid {
        bool factory_default = false;
        friend bool operator==(const Valid&, const Valid&) = default;
    };
    // Not committed, but the copy zone holds a committed copy for this slot;
    // the unit repairs the slot from it by itself.
    struct RepairableFromBackup {
        friend bool operator==(const RepairableFromBackup&, const RepairableFromBackup&) = default;
    };
    // Not committed and no backup, yet its bytes parse.
    struct EmptyOrDamaged {
        friend bool operator==(const EmptyOrDamaged&, const EmptyOrDamaged&) = default;
    };

    std::variant<Invalid, Valid, RepairableFromBackup, EmptyOrDamaged> value;
    friend bool operator==(const DumpSlotState&, const DumpSlotState&) = default;
};

// Classifies slot `slot` of `dump` for a unit of `model`. `written_this_session`
// is the profile the caller itself wrote to this slot during the current
// recovery session, if any: such a slot is reported as `Valid` with
// `factory_default` set, without reading the dump.
[[nodiscard]] DumpSlotState classify_dump_slot(const FlashDump& dump, Model model, ProfileId slot,
                                               const DeviceProfile* written_this_session);

// The state of the two boot meta pages.
enum class BootMetaVerdict : std::uint8_t {
    // The primary page is current, finished and its CRC matches.
    Committed = 0,
    // The primary page is finished and in the legacy layout; migrated on the next ADSP boot.
    Legacy = 1,
    // The primary page is not usable, the backup is; restored at the next start.
    BackupValid = 2,
    // The primary page was never finished, the backup is not usable, the primary's content is.
    Unfinished = 3,
    // Neither page is usable.
    Unreadable = 4,
};

// One 256-byte page: a tagged page is valid when its CRC-32 over bytes 0..250
// matches bytes 251..254; an untagged (legacy) page when its settings bytes
// lie in their ranges. The finish marker (byte 255) is not part of this test.
[[nodiscard]] bool boot_meta_page_valid(base::ByteSpan page);

[[nodiscard]] BootMetaVerdict check_boot_meta_pages(const FlashDump& dump);

} // namespace dsp_protocol
