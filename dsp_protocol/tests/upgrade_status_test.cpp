/*
 * Checks the decoder of the 8-byte firmware upgrade status reply, along with the names and failure
 * texts of its values. The length is checked first, then the state byte, and either can refuse the
 * reply. The flags byte is split into kind, image half and a pending bit, and unused bits in it
 * cause no error.
 */
#include "dsp_protocol/upgrade_status.h"

#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(UpgradeStatus, RefusesWrongLengthsBeforeLookingAtTheState) {
    // An empty reply and the two lengths either side of 8 are refused, so a longer reply is not
    // silently cut.
    for (std::size_t n : {0U, 7U, 9U}) {
        Bytes reply(n, 0x09); // a bad state byte too: the length is checked first
        auto r = decode_upgrade_status(reply);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "UsbGetFirmwareUpgradeStatus reply is " + std::to_string(n) +
                                 " bytes, expected 8");
    }
}

TEST(UpgradeStatus, RefusesStatesWithoutAValue) {
    // States 0 to 6 have names, so 7 is the first value past the end.
    for (std::uint8_t state : {7, 9, 255}) {
        auto r = decode_upgrade_status(Bytes{state, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "UsbGetFirmwareUpgradeStatus reported state " + std::to_string(state) +
                                 ", which this library has no value for");
    }
}

TEST(UpgradeStatus, DecodesEveryFieldAtItsOffset) {
    // The layout is state, reason, a four-byte status word with the low byte first, attempt and
    // flags. The flags 0x15 are binary 10101: bit 0 gives Rebase, bits 2 and 3 hold 1 for Adsp,
    // and bit 4 marks the pending rebase.
    auto r = decode_upgrade_status(Bytes{0x05, 0x0B, 0x78, 0x56, 0x34, 0x12, 0x03, 0x15});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->state, UpgradeState::Committed);
    EXPECT_EQ(r->reason, 11);
    EXPECT_EQ(r->status_word, 0x12345678U);
    EXPECT_EQ(r->attempt, 3);
    EXPECT_EQ(r->kind, UpgradeKind::Rebase);
    EXPECT_EQ(r->half, ImageHalf::Adsp);
    EXPECT_TRUE(r->rebase_pending);
}

TEST(UpgradeStatus, FlagBitsDecodeIndependently) {
    struct Case {
        std::uint8_t flags;
        UpgradeKind kind;
        ImageHalf half;
        bool pending;
    };
    // Bits 2 and 3 form one number for the half: 0x08 gives 2 (Xu316) and 0x0C gives 3 (Factory).
    const Case cases[] = {
        {0x02, UpgradeKind::Upgrade, ImageHalf::None, false}, // bit 1 is ignored
        {0x01, UpgradeKind::Rebase, ImageHalf::None, false},
        {0x08, UpgradeKind::Upgrade, ImageHalf::Xu316, false},
        {0x0C, UpgradeKind::Upgrade, ImageHalf::Factory, false},
        {0xE0, UpgradeKind::Upgrade, ImageHalf::None, false}, // bits 5-7 ignored
        {0x10, UpgradeKind::Upgrade, ImageHalf::None, true},
    };
    for (const auto& c : cases) {
        auto r = decode_upgrade_status(Bytes{0, 0, 0, 0, 0, 0, 0, c.flags});
        ASSERT_TRUE(r.has_value());
        // The cast prints the flags as a number, where a uint8_t would appear as a character.
        EXPECT_EQ(r->kind, c.kind) << int(c.flags);
        EXPECT_EQ(r->half, c.half) << int(c.flags);
        EXPECT_EQ(r->rebase_pending, c.pending) << int(c.flags);
    }
}

TEST(UpgradeStatus, EveryStateDecodesToItsName) {
    // The position in this array is the state's value in the reply, so the order matters.
    const char* names[] = {"Idle",       "Preparing", "ReadyForData", "Receiving",
                           "Committing", "Committed", "Failed"};
    for (std::uint8_t s = 0; s < 7; ++s) {
        auto r = decode_upgrade_status(Bytes{s, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(static_cast<int>(r->state), s);
        EXPECT_EQ(to_string(r->state), names[s]);
    }
    EXPECT_EQ(to_string(ImageHalf::Xu316), "Xu316");
    EXPECT_EQ(to_string(ImageHalf::Factory), "Factory");
    EXPECT_EQ(to_string(UpgradeKind::Rebase), "Rebase");
}

TEST(UpgradeStatus, FailureDescriptions) {
    // Zero and anything above 11 share one fallback text, so a caller may pass the reason byte on
    // without a range check.
    EXPECT_EQ(upgrade_failure_description(0), "an unrecognised failure");
    EXPECT_EQ(upgrade_failure_description(12), "an unrecognised failure");
    EXPECT_EQ(upgrade_failure_description(255), "an unrecognised failure");
    EXPECT_EQ(upgrade_failure_description(1),
              "the data-phase watchdog fired, or the host went away");
    EXPECT_EQ(upgrade_failure_description(5), "the ADSP bootstream's CRC read-back did not match");
    EXPECT_EQ(upgrade_failure_description(8),
              "the rebase image's loader does not match this unit's (wrong first user sector or a "
              "different loader build)");
    EXPECT_EQ(
        upgrade_failure_description(11),
        "an upgrade was refused because a recovery-image update is pending; retry that first");
}

} // namespace
} // namespace dsp_protocol
