/*
 * Feeds hand-built replies to the self-reset record decoder and checks both the decoded value and
 * what is logged. A reply has three outcomes: a record, a silent "no record" for kind 0, or "no
 * record" with a debug line when the length or tag is wrong. The log capture is created before
 * decoding so that it sees those lines.
 */
#include "base/log_capture.h"
#include "dsp_device/capability/self_reset.h"

#include <gtest/gtest.h>

namespace dsp_device::capability {
namespace {

constexpr std::string_view no_record_line =
    "UsbGetSelfResetRecord answered without the record's length or tag; reading it as no record";

// Builds a well-formed 16-byte reply: kind, one further byte, two tag bytes, then two
// little-endian 32-bit values, so 01 02 03 04 decodes to 0x04030201. The last four bytes are zero.
base::Bytes record(std::uint8_t kind, std::uint8_t tag_lo = 0x4C, std::uint8_t tag_hi = 0x56) {
    return {kind, 0x07, tag_lo, tag_hi, 0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0};
}

TEST(SelfResetRecord, DecodesKnownAndOtherKinds) {
    base::ScopedLogCapture logs;
    const auto one = decode_self_reset_record(record(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (SelfResetRecord{SelfResetKind::Kind0, 1, 0x07, 0x04030201, 0x40302010}));
    EXPECT_EQ(decode_self_reset_record(record(3))->kind, SelfResetKind::Kind2);
    const auto nine = decode_self_reset_record(record(9));
    ASSERT_TRUE(nine);
    // An unlisted kind still gives a record, with the raw byte kept beside Other.
    EXPECT_EQ(nine->kind, SelfResetKind::Other);
    EXPECT_EQ(nine->raw_kind, 9);
    // Kind 0 is "no record", without a log line.
    EXPECT_FALSE(decode_self_reset_record(record(0)));
    EXPECT_TRUE(logs.with_message(no_record_line).empty());
}

TEST(SelfResetRecord, ShortOrUntaggedRepliesReadAsNoRecord) {
    base::ScopedLogCapture logs;
    EXPECT_FALSE(decode_self_reset_record(record(1, 0x56, 0x4C))); // tag bytes swapped
    auto short_reply = record(1);
    // One byte short of the full record, with kind and tag intact, so only the length can reject
    // it.
    short_reply.resize(15);
    EXPECT_FALSE(decode_self_reset_record(short_reply));
    EXPECT_FALSE(decode_self_reset_record({}));
    const auto lines = logs.with_message(no_record_line);
    // One line for each of the three rejected replies; the assertion also guards the indexing
    // below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, base::Level::Debug);
    EXPECT_EQ(lines[0].target, "dsp_device::capability::self_reset");
    ASSERT_NE(lines[0].find("reply"), nullptr);
}

} // namespace
} // namespace dsp_device::capability
