// The build's own carried table, and the helpers the checks rely on.
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/nibble_swap.h"
#include "dsp_device/capability/firmware/sha256.h"

#include <gtest/gtest.h>
#include <string_view>

namespace dsp_device::capability::firmware {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

#if MEROVANE_CARRIES_FIRMWARE
// Runs only in a build that carries images, and checks that the real table survives its own checks
// and yields the expected sets.
TEST(BundledFirmware, TheCarriedFolderPassesItsChecks) {
    const auto sets = bundled_firmwares(Model::Kestavo8);
    // Stops the test before the indexing below when a set was refused.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].version, (FwVersion{1, 1}));
    EXPECT_EQ(sets[1].version, (FwVersion{1, 9}));
    // The set offered depends on the unit's firmware and is not simply the newest: 1.0 is led to
    // 1.1, while 1.5 goes to 1.9.
    EXPECT_EQ(bundled_firmware_for(Model::Kestavo8, {1, 0})->version, (FwVersion{1, 1}));
    EXPECT_EQ(bundled_firmware_for(Model::Kestavo8, {1, 5})->version, (FwVersion{1, 9}));
    EXPECT_TRUE(bundled_rebase_images(Model::Kestavo8, 0x33000));
    EXPECT_TRUE(bundled_firmwares(Model::Kestavo4).empty());
}
#else
// Without carried images each lookup must come back empty instead of failing, whichever model or
// firmware is asked for.
TEST(BundledFirmware, ABuildWithoutAFirmwareFolderOffersNothing) {
    EXPECT_TRUE(bundled_firmwares(Model::Kestavo8).empty());
    EXPECT_TRUE(bundled_firmwares(Model::Kestavo4).empty());
    for (const FwVersion v : {FwVersion{0, 9}, FwVersion{1, 0}, FwVersion{1, 5}})
        EXPECT_FALSE(bundled_firmware_for(Model::Kestavo8, v));
    EXPECT_FALSE(bundled_rebase_images(Model::Kestavo8, 0x33000));
}
#endif

// In 0x12 the halves 1 and 2 change places and give 0x21; 0xAA has equal halves and stays as it
// is.
TEST(NibbleExchange, SwapsTheHalvesOfEachByte) {
    EXPECT_EQ(exchange_nibbles(0x12), 0x21);
    EXPECT_EQ(exchange_nibbles(0xF0), 0x0F);
    EXPECT_EQ(exchange_nibbles(0xAA), 0xAA);
    // Swapping twice gives back the input for all 256 values, so one function serves both
    // directions.
    for (unsigned b = 0; b < 256; ++b)
        ASSERT_EQ(exchange_nibbles(exchange_nibbles(static_cast<std::uint8_t>(b))), b);
    const std::vector<std::uint8_t> bytes{0x01, 0x9C, 0xE7};
    EXPECT_EQ(exchange_nibbles_copy(bytes), (std::vector<std::uint8_t>{0x10, 0xC9, 0x7E}));
}

// The empty input checks the padding alone; \"abc\" adds message bytes.
TEST(Sha256, MatchesTheStandardVectors) {
    // FIPS 180-2 examples, as `sha256sum` prints them.
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    constexpr std::string_view abc = "abc";
    const std::vector<std::uint8_t> bytes(abc.begin(), abc.end());
    EXPECT_EQ(sha256_hex(bytes),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace dsp_device::capability::firmware
