#include "dsp_device/device/factory_release.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

using dsp_protocol::FwVersion;

const FactoryRelease& release_named(std::string_view name) {
    for (const auto& r : known_factory_releases())
        if (r.name == name)
            return r;
    ADD_FAILURE() << "no release " << name;
    return known_factory_releases()[0];
}

// An upgraded unit whose factory image is older than its firmware can take
// over from must have it rewritten; the newest factory image serves every
// firmware this build opens.
TEST(FactoryRelease, ViableFallbackFollowsTheUnitsFirmware) {
    struct Case {
        std::string_view release;
        FwVersion firmware;
        bool viable;
    };
    const Case cases[] = {
        {"v1.5", {1, 4}, true},  {"v1.5", {1, 6}, true}, {"v1.5", {1, 7}, false},
        {"v1.5", {1, 9}, false}, {"v1.6", {1, 6}, true}, {"v1.6", {1, 9}, true},
        {"v1.6", {2, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viable_fallback(release_named(c.release), c.firmware), c.viable)
            << c.release << " on " << dsp_protocol::to_string(c.firmware);
}

// A unit reports the fingerprint of its factory image; the carried recovery
// image can only replace an image whose first user sector is its own.
TEST(FactoryRelease, MatchesOnlyTheWholeFingerprint) {
    for (const auto& r : known_factory_releases()) {
        EXPECT_EQ(match_factory_release(r.size, r.crc, r.first_user_sector), &r);
        EXPECT_EQ(match_factory_release(r.size, r.crc ^ 1U, r.first_user_sector), nullptr);
        EXPECT_EQ(match_factory_release(r.size, r.crc, r.first_user_sector + 1), nullptr);
        EXPECT_EQ(r.first_user_sector, 0x33000U);
    }
}

} // namespace
} // namespace dsp_device::device
