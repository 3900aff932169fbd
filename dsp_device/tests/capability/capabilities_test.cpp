/*
 * Checks how a model and firmware version turn into a capability set, and how that set is then
 * used. The parameterised suite compares whole table rows against expected flag strings, lengths
 * and the legacy word. The later tests take looked-up sets as starting points: one overlays device
 * feature bits on a set, the other asks which setting kinds a set allows, clearing or setting
 * single flags to find what each kind depends on.
 */
#include "dsp_device/capability/capabilities.h"

#include <gtest/gtest.h>

namespace dsp_device::capability {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

// The 22 table flags in table order, so that a row reads as one bit string.
std::string flag_bits(const Capabilities& c) {
    // A flag's position here is its index in the expected strings, so reordering two entries
    // shifts the meaning of every string below. For example, index 8 is combined_upgrade and index
    // 21 is profile_format_v2.
    const bool flags[] = {c.mode_query,
                          c.telemetry_poll,
                          c.full_dump,
                          c.mute_request,
                          c.settings_restore,
                          c.settings_a,
                          c.settings_b,
                          c.settings_c,
                          c.combined_upgrade,
                          c.upgrade_restart,
                          c.signal_generator,
                          c.connect_summary,
                          c.reset,
                          c.calibration_mode,
                          c.calibration_table_c,
                          c.flag_15,
                          c.flag_16,
                          c.overview_mode,
                          c.upgrade_status,
                          c.combined_volume,
                          c.siggen_v2,
                          c.profile_format_v2};
    std::string out;
    for (bool f : flags)
        out += f ? '1' : '0';
    return out;
}

// One lookup and its expected result. The firmware is the version asked for, which need not have a
// table row of its own.
struct RowCase {
    Model model;
    FwVersion firmware;
    std::string flags; // flags 0..21
    std::uint16_t settings_page_len;
    std::uint16_t calibration_len;
    // Expected as 4096 for Kestavo8 up to 1.5, and as absent from 1.6 on and for Kestavo4.
    std::optional<std::uint64_t> legacy_word;
};

class CapabilityRows : public ::testing::TestWithParam<RowCase> {};

// Compares the flags as one string, so a failure prints both rows and the differing position can
// be counted off against the ruler above the constants.
TEST_P(CapabilityRows, LookupGivesTheRowWithTheUnitsOwnVersion) {
    const auto& p = GetParam();
    const auto c = capabilities_for(p.model, p.firmware);
    EXPECT_EQ(flag_bits(c), p.flags);
    EXPECT_EQ(c.settings_page_len, p.settings_page_len);
    EXPECT_EQ(c.calibration_len, p.calibration_len);
    EXPECT_EQ(c.legacy_word, p.legacy_word);
    // The result carries the version that was asked for, not that of the matched row: 1.12 gives
    // the same flags as 1.9 but must still report minor 12.
    EXPECT_EQ(c.major, p.firmware.major);
    EXPECT_EQ(c.minor, p.firmware.minor);
    EXPECT_EQ(c.model, p.model);
    // The table alone never sets these two in the cases listed; they come from the feature bits
    // applied afterwards.
    EXPECT_FALSE(c.announced_upgrade);
    EXPECT_FALSE(c.rebase);
}

// clang-format off
//                               flags 0         1         2
//                                     0123456789012345678901
const std::string k8_new = "1111111111111110010111";
// Differs from k8_new at index 14 (calibration_table_c) and index 17 (overview_mode), both clear
// here.
const std::string k8_16 = "1111111111111100000111";
// Only combined_upgrade (8) and profile_format_v2 (21) are set; k8_11 drops the latter, and k8_10
// has nothing set.
const std::string k8_14 = "0000000010000000000001";
const std::string k8_11 = "0000000010000000000000";
const std::string k8_10 = "0000000000000000000000";
// Same as k8_new except that index 15 is set as well.
const std::string k4 = "1111111111111111010111";
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Table, CapabilityRows,
    ::testing::Values(RowCase{Model::Kestavo8, {1, 9}, k8_new, 11, 100, std::nullopt},
                      RowCase{Model::Kestavo8, {1, 8}, k8_new, 11, 100, std::nullopt},
                      RowCase{Model::Kestavo8, {1, 7}, k8_new, 11, 100, std::nullopt},
                      RowCase{Model::Kestavo8, {1, 12}, k8_new, 11, 100, std::nullopt},
                      RowCase{Model::Kestavo8, {1, 6}, k8_16, 10, 100, std::nullopt},
                      RowCase{Model::Kestavo8, {1, 5}, k8_14, 7, 68, 4096},
                      RowCase{Model::Kestavo8, {1, 4}, k8_14, 7, 68, 4096},
                      RowCase{Model::Kestavo8, {1, 3}, k8_11, 7, 68, 4096},
                      RowCase{Model::Kestavo8, {1, 1}, k8_11, 7, 68, 4096},
                      RowCase{Model::Kestavo8, {1, 0}, k8_10, 7, 68, 4096},
                      // Every row is newer than 0.9: the oldest row is taken.
                      RowCase{Model::Kestavo8, {0, 9}, k8_10, 7, 68, 4096},
                      RowCase{Model::Kestavo4, {1, 0}, k4, 11, 100, std::nullopt},
                      RowCase{Model::Kestavo4, {1, 9}, k4, 11, 100, std::nullopt}));

// The initialiser lists bit 0 first, the reverse of the binary notation in the comments: 0b0011 is
// {true, true, false, false}.
TEST(FeatureBits, CountOnlyWhenUpgradeStatusEndsUpSet) {
    const auto base = capabilities_for(Model::Kestavo8, {1, 9});
    // The base must start with upgrade_status clear, or the first case could not show that bits 1
    // and 2 are ignored without bit 0.
    ASSERT_FALSE(base.upgrade_status);

    // 0b0110: bit 0 clear, so bits 1 and 2 are ignored.
    auto c = apply_feature_bits(base, dsp_protocol::FeatureBits{false, true, true, false});
    EXPECT_FALSE(c.upgrade_status);
    EXPECT_FALSE(c.announced_upgrade);
    EXPECT_FALSE(c.rebase);

    // 0b0101: upgrade status and rebase.
    c = apply_feature_bits(base, dsp_protocol::FeatureBits{true, false, true, false});
    EXPECT_TRUE(c.upgrade_status);
    EXPECT_FALSE(c.announced_upgrade);
    EXPECT_TRUE(c.rebase);

    // 0b0011: upgrade status and the announced upgrade.
    c = apply_feature_bits(base, dsp_protocol::FeatureBits{true, true, false, false});
    EXPECT_TRUE(c.announced_upgrade);
    EXPECT_FALSE(c.rebase);

    // Nothing but those three fields changes.
    auto expected = base;
    // At this point c holds the 0b0011 result, so rebase stays false in the expected set;
    // comparing whole objects catches a change to any other field that equality covers.
    expected.upgrade_status = true;
    expected.announced_upgrade = true;
    EXPECT_EQ(c, expected);
}

TEST(Supports, SettingKindsNeedTheirFlags) {
    const auto k8_19 = capabilities_for(Model::Kestavo8, {1, 9});
    const auto k8_16 = capabilities_for(Model::Kestavo8, {1, 6});
    const auto k8_14 = capabilities_for(Model::Kestavo8, {1, 4});
    for (auto kind :
         {SettingKind::Mute, SettingKind::OverviewMode, SettingKind::Volume,
          SettingKind::ActiveProfile, SettingKind::DisplayBrightness, SettingKind::DisplayTimeout,
          SettingKind::FullScaleVoltage, SettingKind::VolumeMode, SettingKind::AudioSource}) {
        // 1.9 and 1.4 sit at opposite ends: each listed kind is allowed by the first and refused
        // by the second, whose row has no settings or mute flags.
        EXPECT_TRUE(supports(k8_19, kind));
        EXPECT_FALSE(supports(k8_14, kind));
    }
    // 1.6 lacks the overview-mode request only.
    EXPECT_FALSE(supports(k8_16, SettingKind::OverviewMode));
    EXPECT_TRUE(supports(k8_16, SettingKind::Volume));

    // Adds a single flag to a set that supports none of these kinds, which shows that mute_request
    // is enough for Mute but not for Volume.
    auto only_mute = k8_14;
    only_mute.mute_request = true;
    EXPECT_TRUE(supports(only_mute, SettingKind::Mute));
    EXPECT_FALSE(supports(only_mute, SettingKind::Volume));

    // Clearing settings_b alone blocks Volume and OverviewMode, although combined_volume and
    // overview_mode are still set. Mute is unaffected, so it does not depend on that flag.
    auto two_of_three = k8_19;
    two_of_three.settings_b = false;
    EXPECT_FALSE(supports(two_of_three, SettingKind::Volume));
    EXPECT_FALSE(supports(two_of_three, SettingKind::OverviewMode));
    EXPECT_TRUE(supports(two_of_three, SettingKind::Mute));
}

} // namespace
} // namespace dsp_device::capability
