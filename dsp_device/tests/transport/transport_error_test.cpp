/*
 * Checks the fixed text of each transport error and how a finished USB transfer's status becomes
 * one, with the host's own text carried along for i/o errors.
 */
#include "dsp_device/transport/transport_error.h"

#include <gtest/gtest.h>

namespace dsp_device::transport {
namespace {

TEST(TransportError, Texts) {
    EXPECT_EQ(TransportError::disconnected().to_string(), "device disconnected");
    EXPECT_EQ(TransportError::timed_out().to_string(), "transfer timed out");
    EXPECT_EQ(TransportError::stalled().to_string(), "device stalled the request");
    EXPECT_EQ(TransportError::io(IoErrorKind::UnexpectedEof, "early eof").to_string(),
              "usb i/o error: early eof");
}

TEST(TransportError, CompletionStatusesMapAsTheHostReportsThem) {
    usb::TransferResult r;
    // Cancelled reads as a timeout because a transfer that outlives its deadline is ended by
    // cancelling it; the caller sees the cause, not the mechanism.
    r.status = usb::TransferStatus::Cancelled;
    EXPECT_EQ(transport_error_from(r), TransportError::timed_out());
    r.status = usb::TransferStatus::Stalled;
    EXPECT_EQ(transport_error_from(r), TransportError::stalled());
    r.status = usb::TransferStatus::NoDevice;
    EXPECT_EQ(transport_error_from(r), TransportError::disconnected());
    r.status = usb::TransferStatus::Error;
    r.error_text = "Pipe error";
    EXPECT_EQ(transport_error_from(r).to_string(), "usb i/o error: Pipe error");
}

} // namespace
} // namespace dsp_device::transport
