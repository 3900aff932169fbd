// Why one USB transfer failed, with the texts a user sees for it.
#pragma once

#include "base/enum_text.h"
#include "dsp_device/usb/transfer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dsp_device::transport {

// The kind of an I/O error the host layer reported, kept so that callers can
// tell an early end of data from a transfer the host refused.
enum class IoErrorKind : std::uint8_t {
    Other,
    UnexpectedEof, // a bulk read ended before its length ("early eof")
    WriteZero,     // a bulk write made no progress
    EndpointUnavailable,
    PermissionDenied, // the operating system refused to open the device
};

struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string text; // the host layer's own description
    friend bool operator==(const IoError&, const IoError&) = default;
};

// Owned by whoever receives it; moved unchanged into the device errors.
class TransportError {
public:
    // Texts in `transport_error_kind_texts`; an `Io` adds the host layer's.
    enum class Kind : std::uint8_t { Disconnected, TimedOut, Stalled, Io };

    static TransportError disconnected() { return TransportError(Kind::Disconnected, {}); }
    static TransportError timed_out() { return TransportError(Kind::TimedOut, {}); }
    static TransportError stalled() { return TransportError(Kind::Stalled, {}); }
    static TransportError io(IoErrorKind kind, std::string text) {
        return TransportError(Kind::Io, IoError{kind, std::move(text)});
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool is_disconnected() const { return kind_ == Kind::Disconnected; }
    [[nodiscard]] bool is_timed_out() const { return kind_ == Kind::TimedOut; }
    [[nodiscard]] bool is_stalled() const { return kind_ == Kind::Stalled; }
    // The carried I/O error of an `Io`, or nullptr.
    [[nodiscard]] const IoError* io_error() const { return kind_ == Kind::Io ? &io_ : nullptr; }

    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const TransportError&, const TransportError&) = default;

private:
    TransportError(Kind kind, IoError io) : kind_(kind), io_(std::move(io)) {}
    Kind kind_ = Kind::Io;
    IoError io_{}; // meaningful for Io only
};

inline constexpr std::array<base::EnumText<TransportError::Kind>, 4> transport_error_kind_texts = {{
    {TransportError::Kind::Disconnected, "device disconnected"},
    {TransportError::Kind::TimedOut, "transfer timed out"},
    {TransportError::Kind::Stalled, "device stalled the request"},
    {TransportError::Kind::Io, "usb i/o error"},
}};
static_assert(base::tabled_in_order(transport_error_kind_texts, TransportError::Kind::Io));
[[nodiscard]] constexpr std::string_view to_string(TransportError::Kind kind) {
    return base::text_in(transport_error_kind_texts, kind);
}

// Maps a failed completion to its error: cancelled (our own time-outs cancel)
// is `TimedOut`, a stall `Stalled`, a gone device `Disconnected`, anything
// else `Io` with the host's text. Must not be called for `Completed`.
[[nodiscard]] TransportError transport_error_from(const usb::TransferResult& result);

} // namespace dsp_device::transport
