/*
 * Pins the exact texts that open errors and sequence errors give, one per kind of error. Each
 * error is built directly from its parts and converted with to_string, so the tests cover the
 * wording and the placing of the numbers, not the checks that raise the errors.
 */
#include "dsp_device/device/open_error.h"
#include "dsp_device/device/sequence_error.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

using dsp_protocol::Model;

TEST(OpenError, Texts) {
    EXPECT_EQ(OpenError(OpenError::InterfaceClaimed{}).to_string(),
              "configurator interface is already claimed by another process");
    // The minor version is a plain decimal number: 12 prints as v1.12.
    EXPECT_EQ(OpenError(OpenError::FirmwareTooNew{Model::Kestavo8, {1, 12}, {1, 9}}).to_string(),
              "Kestavo-8 firmware v1.12 exceeds the v1.9 this library supports for that model");
    EXPECT_EQ(OpenError(OpenError::UnsupportedModel{Model::Kestavo4}).to_string(),
              "Kestavo-4 is not a model this build of the library supports");
    EXPECT_EQ(OpenError(OpenError::NotRecognised{}).to_string(),
              "device not recognised as a Kestavo-8 or Kestavo-4");
    EXPECT_EQ(OpenError(OpenError::ModeDecode{"unrecognised operating mode byte 3"}).to_string(),
              "could not decode UsbGetMode response: unrecognised operating mode byte 3");
    // A transport error keeps its own text, whereas a mode decode error gets a prefix.
    EXPECT_EQ(OpenError(transport::TransportError::stalled()).to_string(),
              "device stalled the request");
}

// The numbers are printed as stored: frequencies stay in millihertz, and step indexes are not
// shifted to start at one, so index 0 reads \"step 0\".
TEST(SequenceError, Texts) {
    using S = SequenceError;
    // The parentheses around `S{...}` are needed where the braces hold a comma, because the
    // preprocessor would otherwise split the macro argument there.
    EXPECT_EQ((S{S::NoSteps{}}).to_string(), "a sequence must carry at least one step");
    EXPECT_EQ((S{S::TooManySteps{33}}).to_string(),
              "33 steps exceeds the 32 the version-1 blob can carry");
    EXPECT_EQ((S{S::StartNotBelowEnd{2000, 1000}}).to_string(),
              "f_start (2000 mHz) must be below f_end (1000 mHz)");
    // Half of 1000 samples is 500, so a fade of 600 is too long.
    EXPECT_EQ((S{S::FadeTooLong{600, 1000}}).to_string(),
              "a fade of 600 samples exceeds half the sweep's 1000-sample length");
    EXPECT_EQ((S{S::AllOutputsSentinel{2}}).to_string(),
              "step 2: output channel 0xFF is the all-outputs sentinel, not an index");
    EXPECT_EQ((S{S::RawAllOutputs{0}}).to_string(), "step 0: a Raw step cannot name all outputs");
    EXPECT_EQ((S{S::HighPassNotRaw{1}}).to_string(),
              "step 1: the protective high-pass is for Raw steps only");
    EXPECT_EQ((S{S::RawUnprotectedNeedsAck{4}}).to_string(),
              "step 4: a Raw step without a protective high-pass needs the explicit "
              "raw_unprotected_ack");
}

} // namespace
} // namespace dsp_device::device
