/*
 * Checks two decoders that need no device. One turns an enumeration record into a model, firmware
 * version and serial number; the other turns the reply bytes of UsbGetMode into a mode and a
 * restart flag. Each test hands in built values and compares the result or the exact error, so
 * neither a bus nor a runtime is involved.
 */
#include "dsp_device/device/identify.h"
#include "dsp_device/device/mode.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

// The high byte of `bcd` is the major version and the upper half of the low byte the minor one, so
// 0x0190 means 1.9 and 0x01A0 means 1.10.
usb::EnumerationRecord kestavo8(std::uint16_t bcd) {
    usb::EnumerationRecord r;
    r.vendor_id = 0xC1AF;
    r.product_id = 0xD598;
    r.device_release = bcd;
    r.serial_number = "0123456789abcdef";
    return r;
}

TEST(Identify, AcceptsAKestavo8UpTo19) {
    const auto id = identify(kestavo8(0x0190));
    ASSERT_TRUE(id) << id.error().to_string();
    EXPECT_EQ(id->model, dsp_protocol::Model::Kestavo8);
    EXPECT_EQ(id->firmware, (dsp_protocol::FwVersion{1, 9}));
    // The sixteen hex digits are eight bytes, 01 first, read as a little-endian number, so the
    // last byte, EF, ends up on top.
    EXPECT_EQ(id->serial_number.value, 0xEFCDAB8967452301u);
    // The low nibble is not part of the version.
    EXPECT_EQ(identify(kestavo8(0x0145))->firmware, (dsp_protocol::FwVersion{1, 4}));
}

TEST(Identify, RefusesWithTheRightError) {
    EXPECT_EQ(identify(kestavo8(0x01A0)).error().to_string(),
              "Kestavo-8 firmware v1.10 exceeds the v1.9 this library supports for that model");
    // Major version 2 is refused as not recognised, not as too new.
    EXPECT_EQ(identify(kestavo8(0x0290)).error(), OpenError(OpenError::NotRecognised{}));

    auto k4 = kestavo8(0x0100);
    k4.product_id = 0xD594;
    EXPECT_EQ(identify(k4).error().to_string(),
              "Kestavo-4 is not a model this build of the library supports");

    auto no_serial = kestavo8(0x0190);
    no_serial.serial_number.reset();
    EXPECT_EQ(identify(no_serial).error(), OpenError(OpenError::NotRecognised{}));

    auto bad_serial = kestavo8(0x0190);
    // Fifteen digits cannot make eight whole bytes.
    bad_serial.serial_number = "0123456789abcde";
    EXPECT_EQ(identify(bad_serial).error(), OpenError(OpenError::NotRecognised{}));

    auto foreign = kestavo8(0x0190);
    foreign.vendor_id = 0x1234;
    EXPECT_EQ(identify(foreign).error(), OpenError(OpenError::NotRecognised{}));
}

TEST(ModeReply, DecodesAndRefusesInOrder) {
    using B = base::Bytes;
    EXPECT_EQ(*decode_mode_reply(B{1, 1}), (ModeReply{1, true}));
    // Bytes after the second are ignored.
    EXPECT_EQ(*decode_mode_reply(B{2, 0, 0xFF}), (ModeReply{2, false}));
    EXPECT_EQ(decode_mode_reply(B{1}).error(), "UsbGetMode expects at least 2 bytes, got 1");
    EXPECT_EQ(decode_mode_reply(B{3, 0}).error(), "unrecognised operating mode byte 3");
    EXPECT_EQ(decode_mode_reply(B{0, 2}).error(), "unrecognised requires_restart byte 2");
    // The mode byte is checked first.
    EXPECT_EQ(decode_mode_reply(B{3, 2}).error(), "unrecognised operating mode byte 3");
}

} // namespace
} // namespace dsp_device::device
