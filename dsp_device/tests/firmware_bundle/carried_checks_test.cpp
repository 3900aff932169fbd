// The checks every carried image passes before it is offered.
#include "base/log_capture.h"
#include "base/panic.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_protocol/crc32.h"
#include "dsp_protocol/loader_image.h"
#include "editable_images.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace dsp_device::capability::firmware {
namespace {

using testing::EditableImages;
using testing::get_u32;
using testing::OwnedImage;
using testing::put_u32;
using Logical = std::vector<std::uint8_t>;

// These texts are looked up in the log word for word, so they must change together with the
// messages the checks write.
constexpr std::string_view refusal = "carried firmware image failed its check and is not offered";
constexpr std::string_view digest_stop =
    "carried firmware image does not match its recorded SHA-256";

// The text of the first refusal logged for `file`, or "" when none was.
std::string refusal_error(const base::ScopedLogCapture& logs, std::string_view file) {
    for (const auto& e : logs.with_message(refusal)) {
        const auto* name = e.find("file");
        const auto* error = e.find("error");
        // An event lacking either field is passed over; the pointers must be tested before they
        // are dereferenced.
        if (name && error && base::field_text(*name) == file)
            return base::field_text(*error);
    }
    return "";
}

// Turns a panic into an exception so that the test can see its text.
class PanicAsException {
public:
    // set_panic_hook hands back the hook it replaces, which is kept so that the destructor can put
    // it back.
    PanicAsException()
        : previous_(base::set_panic_hook(
              [](std::string_view text) { throw std::runtime_error(std::string(text)); })) {}
    ~PanicAsException() { base::set_panic_hook(std::move(previous_)); }
    // A copy would restore the earlier hook a second time, possibly while another guard is still
    // in use.
    PanicAsException(const PanicAsException&) = delete;
    PanicAsException& operator=(const PanicAsException&) = delete;

private:
    base::PanicHook previous_;
};

// Runs `run` and returns the text of its panic, or \"\" when it returns normally. The guard stands
// outside the try block, so the hook stays in place until the exception has been caught. A
// std::runtime_error thrown by `run` itself would also be taken for a panic.
std::string panic_text(const std::function<void()>& run) {
    const PanicAsException guard;
    try {
        run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The container begins with the loader's length in 32-bit words, then the loader, then its CRC.
// With 0x0A00 words the CRC lies at 4 + 4 * 2560 = 10244. This holds for the exchanged bytes only;
// in the stored form the length word reads differently.
std::size_t loader_crc_offset(const Logical& logical) {
    return 4 + 4 * std::size_t{get_u32(logical, 0)};
}
// The image header follows the four CRC bytes, at 10248 for the same loader.
std::size_t header_base(const Logical& logical) {
    return loader_crc_offset(logical) + 4;
}

// The baseline for the tests below: untouched images give both sets and the recovery image, with
// no refusal logged. The faults in the other tests are therefore what causes their refusals.
TEST(CarriedChecks, TheGeneratedImagesPassAndAreOfferedAsCarried) {
    const base::ScopedLogCapture logs;
    const CarriedImages carried = testing::generated_carried_images();
    const CheckedImages checked = check_carried_images(carried);
    ASSERT_EQ(checked.kestavo8_sets.size(), 2u);
    EXPECT_EQ(checked.kestavo8_sets[0].version, (dsp_protocol::FwVersion{1, 1}));
    EXPECT_EQ(checked.kestavo8_sets[1].version, (dsp_protocol::FwVersion{1, 9}));
    ASSERT_TRUE(checked.recovery);
    // The unit is sent the container exactly as stored, not the scratch copy.
    EXPECT_EQ(checked.recovery->image.data(), carried.recovery->bytes.data());
    EXPECT_EQ(checked.recovery->image.size(), 0x32000u);
    EXPECT_EQ(checked.recovery->first_user_sector, 0x33000u);
    EXPECT_TRUE(logs.with_message(refusal).empty());
}

// The CRC handed on with the recovery image must be that of the unswapped loader, although the
// image itself is offered in its stored, swapped form. It is checked both by computing it and by
// reading the word in place.
TEST(CarriedChecks, TheLoaderCrcIsReadFromTheExchangedCopy) {
    const CarriedImages carried = testing::generated_carried_images();
    const auto checked = check_carried_images(carried).recovery;
    ASSERT_TRUE(checked);
    const Logical stored(carried.recovery->bytes.begin(), carried.recovery->bytes.end());
    const Logical logical = exchange_nibbles_copy(stored);
    const std::size_t at = loader_crc_offset(logical);
    // The word the loader's CRC is: computed here over the exchanged loader.
    EXPECT_EQ(checked->loader_crc,
              dsp_protocol::crc32_zero_prefixed(std::span(logical).subspan(0, at)));
    EXPECT_EQ(checked->loader_crc, get_u32(logical, at));
    // Shows that the swap matters: the same offset in the stored bytes holds another value.
    EXPECT_NE(checked->loader_crc, get_u32(stored, at));
}

// One way to damage the recovery container. `edit` works on the unswapped bytes, where the layout
// offsets hold, and `error` is the exact text the refusal must log.
struct RecoveryFault {
    std::string name;
    std::function<void(Logical&)> edit;
    std::string error;
};

TEST(CarriedChecks, ARecoveryContainerThatFailsItsLayoutIsNotOffered) {
    // The last two rows sit on either side of a limit in the 204800-byte container. A length of
    // 0xC7FF words is 204796 bytes and puts the CRC at 204800, just past the end. With 0xC7FE the
    // CRC fits in the last four bytes, but the header would then begin at 204800, where nothing is
    // left.
    const std::vector<RecoveryFault> faults{
        {"loader byte", [](Logical& l) { l[100] ^= 0x01; }, "the loader CRC does not match"},
        {"loader CRC word", [](Logical& l) { l[loader_crc_offset(l)] ^= 0x80; },
         "the loader CRC does not match"},
        {"header byte", [](Logical& l) { l[header_base(l) + 200] ^= 0x10; },
         "the image header CRC does not match"},
        {"image byte", [](Logical& l) { l[l.size() - 8] ^= 0x04; }, "the image CRC does not match"},
        {"image size past the end",
         [](Logical& l) {
             // The header CRC still matches, so only the image verdict fails.
             const std::size_t base = header_base(l);
             // The size is counted from the header base, so this value ends four bytes past the
             // container. It must be written before the header CRC is made, because that CRC
             // covers offsets 12 to 255 of the header and the size is at 16.
             put_u32(l, base + 16, static_cast<std::uint32_t>(l.size() - base + 4));
             put_u32(l, base + 4,
                     dsp_protocol::crc32_zero_prefixed(std::span(l).subspan(base + 12, 244)));
         },
         "the image CRC does not match"},
        {"image tag", [](Logical& l) { put_u32(l, header_base(l), 0x0CA7FA12); },
         "NoImageTag { base: " + std::to_string(8 + 4 * 0x0A00) + ", found: 212335122 }"},
        {"loader length", [](Logical& l) { put_u32(l, 0, 0xC7FF); },
         "LoaderCrcOutOfRange { size_words: 51199, size_bytes: 204796, len: 204800 }"},
        {"no room for the header", [](Logical& l) { put_u32(l, 0, 0xC7FE); },
         "NoRoomForHeader { base: 204800 }"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Fresh images for each row keep one fault from adding to the next.
        EditableImages images;
        images.recovery.edit_logical(fault.edit);
        // The build vetted these very bytes: only the layout check can catch them.
        images.recovery.record_digest();
        const base::ScopedLogCapture logs;
        const CheckedImages checked = check_carried_images(images.view());
        EXPECT_FALSE(checked.recovery);
        // The lookup must also cope with an absent recovery image and offer nothing, even for the
        // right model and sector.
        EXPECT_FALSE(rebase_image_for(checked.recovery, dsp_protocol::Model::Kestavo8, 0x33000));
        EXPECT_EQ(refusal_error(logs, "recovery.bin"), fault.error);
        // The upgrade sets do not depend on the recovery image.
        EXPECT_EQ(checked.kestavo8_sets.size(), 2u);
    }
}

TEST(CarriedChecks, TheGeneratedContainerIsStoredSwapped) {
    // Unswapped, the stored container has no loader layout: the check must
    // exchange the halves back, or every real container would be refused.
    const CarriedImages carried = testing::generated_carried_images();
    const auto as_stored = dsp_protocol::check_loader_image(carried.recovery->bytes);
    // The swapped length word may point outside the container or merely to a wrong place, so
    // either a failed check or a CRC mismatch will do.
    EXPECT_TRUE(!as_stored || !as_stored->loader_crc_matches);
}

// One image given a wrong size, with what must still be offered. `image` returns a reference so
// that the edit reaches the set under test, and `delta` is the number of bytes added or, when
// negative, cut.
struct SizeFault {
    std::string name;
    std::function<OwnedImage&(EditableImages&)> image;
    long delta;
    std::vector<dsp_protocol::FwVersion> offered;
    bool recovery_offered;
};

// An upgrade set is offered whole or not at all, and each set stands on its own: a wrong size in a
// 1.9 image leaves 1.1 and the recovery image on offer. A wrong recovery size costs neither set.
TEST(CarriedChecks, AnImageOfAnotherSizeIsNotOfferedNorIsItsSet) {
    using V = dsp_protocol::FwVersion;
    const std::vector<SizeFault> faults{
        {"1.1 XU316 short",
         [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_1_xu316; },
         -1,
         {V{1, 9}},
         true},
        {"1.9 XU316 long",
         [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_9_xu316; },
         +4096,
         {V{1, 1}},
         true},
        {"1.9 ADSP long",
         [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_9_adsp; },
         +1,
         {V{1, 1}},
         true},
        {"recovery long",
         [](EditableImages& i) -> OwnedImage& { return i.recovery; },
         +1,
         {V{1, 1}, V{1, 9}},
         false},
        {"recovery short",
         [](EditableImages& i) -> OwnedImage& { return i.recovery; },
         -4096,
         {V{1, 1}, V{1, 9}},
         false},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        EditableImages images;
        OwnedImage& image = fault.image(images);
        const std::size_t expected = image.bytes.size();
        // The sum is done in signed arithmetic because `delta` can be negative; added bytes are
        // zero.
        image.bytes.resize(static_cast<std::size_t>(static_cast<long>(expected) + fault.delta), 0);
        // With the digest made again for the new bytes, the size is the only thing wrong.
        image.record_digest();
        const base::ScopedLogCapture logs;
        const CheckedImages checked = check_carried_images(images.view());
        std::vector<V> offered;
        for (const auto& set : checked.kestavo8_sets)
            offered.push_back(set.version);
        EXPECT_EQ(offered, fault.offered);
        EXPECT_EQ(checked.recovery.has_value(), fault.recovery_offered);
        EXPECT_EQ(refusal_error(logs, image.file_name), std::to_string(image.bytes.size()) +
                                                            " bytes, expected " +
                                                            std::to_string(expected));
    }
}

// A unit on 1.5 needs the 1.9 set, and when that is broken it is offered nothing, not the older
// 1.1. A unit on 1.0 still gets its 1.1 step.
TEST(CarriedChecks, AUnitWhoseStepFailedItsCheckIsOfferedNothing) {
    EditableImages images;
    images.kestavo8_1_9_adsp.bytes.pop_back();
    images.kestavo8_1_9_adsp.record_digest();
    const base::ScopedLogCapture logs;
    const CheckedImages checked = check_carried_images(images.view());
    EXPECT_FALSE(firmware_for(checked.kestavo8_sets, dsp_protocol::Model::Kestavo8, {1, 5}));
    EXPECT_TRUE(firmware_for(checked.kestavo8_sets, dsp_protocol::Model::Kestavo8, {1, 0}));
    // The XU316 half of the broken set is named too, so the log explains the gap.
    EXPECT_EQ(refusal_error(logs, "kestavo8-1.9-xu316.bin"),
              "the other image of its set is not offered");
}

TEST(CarriedChecks, UpgradeImagesAreOpaqueBeyondTheirSizeAndDigest) {
    // The upgrade images' contents are the unit's business: bytes the build
    // vetted are offered whatever they hold.
    EditableImages images;
    // Filling in place keeps the size, which is still checked.
    std::fill(images.kestavo8_1_9_xu316.bytes.begin(), images.kestavo8_1_9_xu316.bytes.end(), 0xFF);
    images.kestavo8_1_9_xu316.record_digest();
    const CheckedImages checked = check_carried_images(images.view());
    ASSERT_EQ(checked.kestavo8_sets.size(), 2u);
    EXPECT_EQ(checked.kestavo8_sets[1].xu316[0], 0xFF);
}

// A digest mismatch is treated more severely than a bad size or layout: those withhold the image
// and go on, while this one panics.
TEST(CarriedChecks, BytesThatDoNotMatchTheirRecordedDigestStopTheProgram) {
    const std::vector<std::pair<std::string, std::function<OwnedImage&(EditableImages&)>>> cases{
        {"1.1 XU316", [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_1_xu316; }},
        {"1.9 XU316", [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_9_xu316; }},
        {"1.9 ADSP", [](EditableImages& i) -> OwnedImage& { return i.kestavo8_1_9_adsp; }},
        {"recovery", [](EditableImages& i) -> OwnedImage& { return i.recovery; }},
    };
    for (const auto& [name, pick] : cases) {
        SCOPED_TRACE(name);
        EditableImages images;
        // One flipped bit leaves the size as it was, so only the digest can tell.
        pick(images).bytes[1000] ^= 0x01; // digest left as recorded
        const base::ScopedLogCapture logs;
        EXPECT_EQ(panic_text([&] { (void)check_carried_images(images.view()); }), digest_stop);
        const auto stops = logs.with_message(digest_stop);
        // The panic ends the check at the first mismatch, and the file is named in the log event
        // because the panic text does not carry it.
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(base::field_text(*stops[0].find("file")), pick(images).file_name);
    }
}

// Having no images is a normal state, not a refusal, so nothing at all may be logged.
TEST(CarriedChecks, AnEmptyTableOffersNothing) {
    const base::ScopedLogCapture logs;
    const CheckedImages checked = check_carried_images({});
    EXPECT_TRUE(checked.kestavo8_sets.empty());
    EXPECT_FALSE(checked.recovery);
    EXPECT_TRUE(logs.events().empty());
}

} // namespace
} // namespace dsp_device::capability::firmware
