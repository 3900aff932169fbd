/*
 * Pins down the small value types for model, firmware version and profile slot. It covers their
 * numeric values, how they are recognised from raw USB numbers or bytes, and their display texts.
 * Input that names no known model or slot yields an empty optional and no substitute value.
 */
#include "dsp_protocol/types.h"

#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

TEST(Model, TableOfIdsChannelsAndTexts) {
    EXPECT_EQ(to_string(Model::Kestavo8), "Kestavo-8");
    EXPECT_EQ(to_string(Model::Kestavo4), "Kestavo-4");
    EXPECT_EQ(usb_vendor_id(Model::Kestavo8), 0xC1AF);
    EXPECT_EQ(usb_vendor_id(Model::Kestavo4), 0xC1AF);
    // Both models share the vendor id, so only the product id tells them apart.
    EXPECT_EQ(usb_product_id(Model::Kestavo8), 0xD598);
    EXPECT_EQ(usb_product_id(Model::Kestavo4), 0xD594);
    EXPECT_EQ(output_channel_count(Model::Kestavo8), 8u);
    EXPECT_EQ(output_channel_count(Model::Kestavo4), 4u);
    // The underlying numbers are fixed as well, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(Model::Kestavo8), 0);
    EXPECT_EQ(static_cast<int>(Model::Kestavo4), 1);
}

TEST(Model, RecognisedOnlyByItsExactIds) {
    EXPECT_EQ(model_from_usb_ids(0xC1AF, 0xD598), Model::Kestavo8);
    EXPECT_EQ(model_from_usb_ids(0xC1AF, 0xD594), Model::Kestavo4);
    EXPECT_EQ(model_from_usb_ids(0xC1AF, 0xD595), std::nullopt);
    EXPECT_EQ(model_from_usb_ids(0xC1AE, 0xD598), std::nullopt);
}

TEST(FwVersion, OrdersByMajorThenMinor) {
    // Minor versions compare as numbers: 1.9 comes before 1.10, although as text it would sort
    // after it.
    EXPECT_LT((FwVersion{1, 9}), (FwVersion{1, 10}));
    EXPECT_LT((FwVersion{1, 255}), (FwVersion{2, 0}));
    EXPECT_EQ((FwVersion{1, 9}), (FwVersion{1, 9}));
    EXPECT_NE((FwVersion{1, 9}), (FwVersion{9, 1}));
}

TEST(FwVersion, FromBcdDeviceDropsTheLowNibble) {
    EXPECT_EQ(fw_version_from_bcd_device(0x0190), (FwVersion{1, 9}));
    EXPECT_EQ(fw_version_from_bcd_device(0x0195), (FwVersion{1, 9}));
    // The minor version is the second-lowest nibble taken as a plain number, so 0xA gives 10 and
    // is not rejected as a decimal digit.
    EXPECT_EQ(fw_version_from_bcd_device(0x01A0), (FwVersion{1, 10}));
    EXPECT_EQ(fw_version_from_bcd_device(0x0200), (FwVersion{2, 0}));
}

TEST(FwVersion, DisplaysDecimal) {
    EXPECT_EQ(to_string(FwVersion{1, 9}), "v1.9");
    EXPECT_EQ(to_string(FwVersion{1, 10}), "v1.10");
    EXPECT_EQ(to_string(FwVersion{255, 0}), "v255.0");
}

TEST(ProfileId, AcceptsOnlyOneToFour) {
    EXPECT_FALSE(ProfileId::from_byte(0).has_value());
    EXPECT_FALSE(ProfileId::from_byte(5).has_value());
    EXPECT_FALSE(ProfileId::from_byte(255).has_value());
    for (std::uint8_t b = 1; b <= 4; ++b) {
        // The factory is checked at both edges: 0 and 5 are refused above, 1 and 4 accepted here.
        auto id = ProfileId::from_byte(b);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(id->value(), b);
    }
}

TEST(ProfileId, IterYieldsTheFourSlotsInOrder) {
    std::vector<std::uint8_t> seen;
    for (auto id : ProfileId::iter())
        seen.push_back(id.value());
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(ProfileId, Displays) {
    EXPECT_EQ(to_string(*ProfileId::from_byte(3)), "Profile 3");
    EXPECT_EQ(to_string(*ProfileId::from_byte(4)), "Profile 4");
}

} // namespace
} // namespace dsp_protocol
