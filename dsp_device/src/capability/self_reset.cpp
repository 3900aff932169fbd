/*
 * Decodes the reply that describes the device's last self-reset, giving nothing when the reply is
 * malformed or its kind byte is zero.
 */
#include "dsp_device/capability/self_reset.h"

#include "base/log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace dsp_device::capability {

std::optional<SelfResetRecord> decode_self_reset_record(base::ByteSpan reply) {
    const base::ByteReader r(reply);
    const auto tag = r.u16_at(2);
    // The length test must come before the fixed-offset reads below, which dereference their
    // optionals unchecked.
    if (reply.size() < self_reset_record_length || !tag || *tag != self_reset_tag) {
        base::debug("dsp_device::capability::self_reset",
                    "UsbGetSelfResetRecord answered without the record's length or tag; reading "
                    "it as no record",
                    base::field("reply", fmt::format("{:02X}", fmt::join(reply, " "))));
        return std::nullopt;
    }
    const std::uint8_t raw = reply[0];
    if (raw == 0)
        return std::nullopt;
    SelfResetRecord record;
    // Raw kinds 1 to 3 map to enumerator values 0 to 2, so raw 2 becomes 1. Anything higher
    // becomes Other, with the number kept in raw_kind.
    record.kind = raw <= 3 ? static_cast<SelfResetKind>(raw - 1) : SelfResetKind::Other;
    record.raw_kind = raw;
    record.byte_1 = reply[1];
    record.word_4 = *r.u32_at(4);
    record.word_8 = *r.u32_at(8);
    return record;
}

} // namespace dsp_device::capability
