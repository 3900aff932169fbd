// Which carried set a unit is offered, over the generated images.
#include "dsp_device/capability/firmware/bundle.h"
#include "generated_images.h"

#include <gtest/gtest.h>

namespace dsp_device::capability::firmware {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

// The function-local static runs check_carried_images once, on the first call, and every test then
// shares that result. The reference stays valid until the program ends, so bundles taken from it
// can be used throughout a test.
const CheckedImages& generated() {
    static const CheckedImages checked = check_carried_images(testing::generated_carried_images());
    return checked;
}

struct OfferCase {
    FwVersion unit;
    std::optional<FwVersion> offered;
};

// The table pins three ranges: below 1.1 the offer is 1.1, from 1.1 up to 1.8 it is 1.9, and from
// 1.9 on there is none. The 1.12 row shows that the minor number is compared as an integer, since
// 1.12 read as a decimal would fall below 1.9.
TEST(FirmwareOffer, AKestavo8IsOfferedTheNextStepForItsFirmware) {
    const OfferCase cases[] = {
        {{0, 0}, FwVersion{1, 1}}, {{0, 9}, FwVersion{1, 1}}, {{1, 0}, FwVersion{1, 1}},
        {{1, 1}, FwVersion{1, 9}}, {{1, 4}, FwVersion{1, 9}}, {{1, 5}, FwVersion{1, 9}},
        {{1, 8}, FwVersion{1, 9}}, {{1, 9}, std::nullopt},    {{1, 12}, std::nullopt},
        {{1, 15}, std::nullopt},   {{2, 0}, std::nullopt},    {{2, 5}, std::nullopt},
    };
    ASSERT_EQ(generated().kestavo8_sets.size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(dsp_protocol::to_string(c.unit));
        const auto offer = firmware_for(generated().kestavo8_sets, Model::Kestavo8, c.unit);
        // Asserting that both sides agree on having an offer makes it sound to dereference
        // c.offered inside the branch below.
        ASSERT_EQ(offer.has_value(), c.offered.has_value());
        if (offer) {
            EXPECT_EQ(offer->version, *c.offered);
        }
    }
}

TEST(FirmwareOffer, TheSetsCarryTheirImages) {
    const auto older = firmware_for(generated().kestavo8_sets, Model::Kestavo8, {1, 0});
    ASSERT_TRUE(older);
    EXPECT_EQ(older->xu316.size(), 217'088u);
    EXPECT_FALSE(older->adsp);
    // Comparing addresses instead of contents shows that the bundle refers to the generated bytes
    // and holds no copy of them.
    EXPECT_EQ(older->xu316.data(),
              testing::generated_carried_images().kestavo8_1_1_xu316->bytes.data());

    const auto newer = firmware_for(generated().kestavo8_sets, Model::Kestavo8, {1, 5});
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->xu316.size(), 200'704u);
    ASSERT_TRUE(newer->adsp);
    EXPECT_EQ(newer->adsp->size(), 92'224u);
    EXPECT_EQ(newer->adsp->data(),
              testing::generated_carried_images().kestavo8_1_9_adsp->bytes.data());
}

TEST(FirmwareOffer, AKestavo4IsOfferedNothing) {
    for (const FwVersion v : {FwVersion{0, 9}, FwVersion{1, 0}, FwVersion{1, 5}, FwVersion{2, 0}}) {
        SCOPED_TRACE(dsp_protocol::to_string(v));
        EXPECT_FALSE(firmware_for(generated().kestavo8_sets, Model::Kestavo4, v));
    }
}

TEST(FirmwareOffer, AMissingStepIsNotReplacedByTheOtherSet) {
    const auto& sets = generated().kestavo8_sets;
    ASSERT_EQ(sets.size(), 2u);
    // The rows below rely on the order of the sets: sets[0] is the 1.1 step and sets[1] the 1.9
    // step.
    const std::vector<FirmwareBundle> only_older{sets[0]};
    const std::vector<FirmwareBundle> only_newer{sets[1]};
    // A unit at 1.5 must not be taken back to 1.1, nor a unit at 1.0 jump to 1.9.
    EXPECT_FALSE(firmware_for(only_older, Model::Kestavo8, {1, 5}));
    EXPECT_FALSE(firmware_for(only_newer, Model::Kestavo8, {1, 0}));
    EXPECT_FALSE(firmware_for({}, Model::Kestavo8, {1, 0}));
}

TEST(FirmwareOffer, UpgradeImagesCopyTheSet) {
    const auto newer = firmware_for(generated().kestavo8_sets, Model::Kestavo8, {1, 5});
    ASSERT_TRUE(newer);
    const UpgradeImages images = upgrade_images(*newer);
    // The four-iterator form of std::equal also compares the lengths, so a truncated copy fails
    // here.
    EXPECT_TRUE(std::equal(images.xu316.begin(), images.xu316.end(), newer->xu316.begin(),
                           newer->xu316.end()));
    ASSERT_TRUE(images.adsp);
    EXPECT_TRUE(std::equal(images.adsp->begin(), images.adsp->end(), newer->adsp->begin(),
                           newer->adsp->end()));

    const auto older = firmware_for(generated().kestavo8_sets, Model::Kestavo8, {1, 0});
    ASSERT_TRUE(older);
    EXPECT_EQ(upgrade_images(*older).xu316.size(), 217'088u);
    EXPECT_FALSE(upgrade_images(*older).adsp);
}

TEST(RebaseOffer, OnlyAKestavo8WithTheImagesFirstUserSectorIsOffered) {
    const auto& recovery = generated().recovery;
    ASSERT_TRUE(recovery);
    // The sector must match exactly: 0x33000 is accepted, while 0x34000 and 0x32000, one 4096-byte
    // step to either side, are both refused.
    const auto offered = rebase_image_for(recovery, Model::Kestavo8, 0x33000);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->first_user_sector, 0x33000u);
    EXPECT_EQ(offered->image.size(), 204'800u);
    EXPECT_FALSE(rebase_image_for(recovery, Model::Kestavo8, 0x34000));
    EXPECT_FALSE(rebase_image_for(recovery, Model::Kestavo8, 0x32000));
    EXPECT_FALSE(rebase_image_for(recovery, Model::Kestavo4, 0x33000));
    EXPECT_FALSE(rebase_image_for(std::nullopt, Model::Kestavo8, 0x33000));
}

} // namespace
} // namespace dsp_device::capability::firmware
