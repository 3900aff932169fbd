/*
 * Pins the exact user-facing text of each device error. Every case builds one error alternative,
 * converts it to DeviceError and compares the whole string, so any change of wording shows up
 * here. Besides fixed sentences, the cases cover texts with embedded values, failure codes that
 * select a description and remedy, and an optional value that may be absent.
 */
#include "dsp_device/device/device_error.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

using E = DeviceError;

// Taking DeviceError by value lets callers pass a transport error or a single alternative and have
// it converted implicitly.
std::string text(DeviceError e) {
    return e.to_string();
}

TEST(DeviceError, FixedTexts) {
    EXPECT_EQ(text(transport::TransportError::stalled()), "device stalled the request");
    // The text shows the message given with the error, not the name of its kind.
    EXPECT_EQ(
        text(transport::TransportError::io(transport::IoErrorKind::UnexpectedEof, "early eof")),
        "usb i/o error: early eof");
    EXPECT_EQ(text(E::Decode{"connect summary version 2, expected 1"}),
              "could not decode device response: connect summary version 2, expected 1");
    // The expected length comes first and the received one second; swapping them would still
    // compile.
    EXPECT_EQ(text(E::UnexpectedLength{20, 17}), "unexpected length: expected 20, got 17");
    EXPECT_EQ(text(E::RefusedParameters{"level above 0 dBFS"}),
              "parameters the device would refuse: level above 0 dBFS");
    // The nested sequence error supplies the part after the colon, so this also depends on that
    // type's own text.
    EXPECT_EQ(text(E::RefusedSequence{SequenceError{SequenceError::NoSteps{}}}),
              "sequence the device would refuse: a sequence must carry at least one step");
    EXPECT_EQ(text(E::NoCombinedUpgrade{}),
              "device firmware predates the combined upgrade path and cannot receive an ADSP "
              "image");
    EXPECT_EQ(text(E::SettingsRestoreDeclined{}),
              "device declined the settings restore: the settings read back are not the "
              "defaults");
    EXPECT_EQ(text(E::ReducedUsbSpeed{}),
              "the DSP is connected at reduced USB speed - plug it directly into the computer "
              "with a different cable or port, not through a hub");
    EXPECT_EQ(text(E::UpgradeRefused{}),
              "the firmware upgrade did not start - the device refused it and is unchanged; it "
              "is safe to try again");
    EXPECT_EQ(text(E::UpgradeTimedOut{}),
              "the device did not confirm the firmware upgrade's progress in time");
    EXPECT_EQ(text(E::RestartRefused{}),
              "the device would not restart - it may still be writing to flash, or a previous "
              "firmware upgrade may need to be retried first");
    EXPECT_EQ(text(E::UpgradeUnfinished{}),
              "the last firmware upgrade did not finish - the DSP is still running its previous "
              "firmware; do not power off, retry the upgrade from Merovane");
    EXPECT_EQ(text(E::RecoveryImageRefused{}),
              "the DSP refused the recovery image update - nothing was changed");
    EXPECT_EQ(text(E::RecoveryImageTimedOut{}),
              "the DSP did not confirm the recovery image update's progress in time - keep it "
              "powered");
    // 5000 is one full 4096-byte sector plus 904 bytes, so it cannot be written as whole sectors.
    EXPECT_EQ(text(E::RecoveryImageSize{5000}),
              "the recovery image is 5000 bytes, not a whole number of 4096-byte sectors; "
              "nothing was changed");
    // The profile named is the one whose read failed first, not the one this error is reported
    // for.
    EXPECT_EQ(text(E::NotRead{*dsp_protocol::ProfileId::from_byte(3)}),
              "not read: the read of Profile 3 failed first, and the reads queued behind it "
              "were abandoned");
}

TEST(DeviceError, UpgradeFailureDescriptionsAndRemedies) {
    // Code 11 changes the remedy as well as the description: the user is told to retry the
    // recovery image update, where code 3 says to retry the upgrade.
    EXPECT_EQ(text(E::UpgradeFailed{11}),
              "the firmware upgrade failed - an upgrade was refused because a recovery-image "
              "update is pending; retry that first - the DSP is still running its previous "
              "firmware; do not power off, retry the recovery image update from Merovane");
    EXPECT_EQ(text(E::UpgradeFailed{3}),
              "the firmware upgrade failed - the erase failed or timed out - the DSP is still "
              "running its previous firmware; do not power off, retry the upgrade from Merovane");
    // Codes without a description of their own, zero included, share one generic phrase and keep
    // the ordinary upgrade remedy.
    for (std::uint8_t code : {0, 12}) {
        EXPECT_EQ(text(E::UpgradeFailed{code}),
                  "the firmware upgrade failed - an unrecognised failure - the DSP is still "
                  "running its previous firmware; do not power off, retry the upgrade from "
                  "Merovane");
    }
    // A failed recovery image update uses the same generic phrase for code 0, but its advice
    // differs: keep the unit powered and try again, with no mention of previous firmware still
    // running.
    EXPECT_EQ(text(E::RecoveryImageFailed{0}),
              "the recovery image update failed - an unrecognised failure - keep the DSP "
              "powered and try again");
}

TEST(DeviceError, SectorMismatchShowsHexOrNone) {
    // The first number is the sector the image was made for and the second is what the unit
    // reports. Both print in hex, so 64 reads as 0x40 and 128 as 0x80, while a missing second
    // value reads "none" rather than zero.
    EXPECT_EQ(text(E::RecoveryImageSectorMismatch{64, std::nullopt}),
              "the recovery image is for a unit whose first user sector is 0x40, but this unit "
              "reports none; nothing was changed");
    EXPECT_EQ(text(E::RecoveryImageSectorMismatch{64, 128}),
              "the recovery image is for a unit whose first user sector is 0x40, but this unit "
              "reports 0x80; nothing was changed");
}

} // namespace
} // namespace dsp_device::device
