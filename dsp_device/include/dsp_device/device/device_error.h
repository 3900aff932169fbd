// DeviceError: the one failure of every device operation, with the texts the
// user sees (in notices and dialogs, and as the log field `error`).
#pragma once

#include "dsp_device/device/sequence_error.h"
#include "dsp_device/transport/transport_error.h"
#include "dsp_protocol/types/profile_id.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace dsp_device::device {

// Owns its data; moved, never shared, from the operation to the caller.
struct DeviceError {
    // A failed transfer, unchanged: its text is the transport's own.
    using Transport = transport::TransportError;
    // A reply the matching decoder refused, with the decoder's text.
    struct Decode {
        // Not only parser messages: a full flash dump of the wrong length is reported here as
        // text, not as UnexpectedLength.
        std::string text;
        friend bool operator==(const Decode&, const Decode&) = default;
    };
    // Counts bytes in either direction: a reply of the wrong length, or a profile image that is
    // not one slot long, refused before sending.
    struct UnexpectedLength {
        std::uint64_t expected = 0;
        std::uint64_t got = 0;
        friend bool operator==(UnexpectedLength, UnexpectedLength) = default;
    };
    struct RefusedParameters {
        std::string text;
        friend bool operator==(const RefusedParameters&, const RefusedParameters&) = default;
    };
    struct RefusedSequence {
        SequenceError error;
        friend bool operator==(const RefusedSequence&, const RefusedSequence&) = default;
    };
    struct NoCombinedUpgrade {
        friend bool operator==(NoCombinedUpgrade, NoCombinedUpgrade) = default;
    };
    // Comes after the defaults were sent, so some of the seven fields may already have changed.
    struct SettingsRestoreDeclined {
        friend bool operator==(SettingsRestoreDeclined, SettingsRestoreDeclined) = default;
    };
    struct ReducedUsbSpeed {
        friend bool operator==(ReducedUsbSpeed, ReducedUsbSpeed) = default;
    };
    struct UpgradeRefused {
        friend bool operator==(UpgradeRefused, UpgradeRefused) = default;
    };
    struct UpgradeFailed {
        std::uint8_t failure = 0; // the unit's failure code
        friend bool operator==(UpgradeFailed, UpgradeFailed) = default;
    };
    // Only the pauses between polls count: a 120 s limit at 100 ms is 1200 pauses, and the time
    // spent in the reads comes on top.
    struct UpgradeTimedOut {
        friend bool operator==(UpgradeTimedOut, UpgradeTimedOut) = default;
    };
    // Reached after 21 stalls, with 20 pauses of 250 ms, 5 s in all, between them.
    struct RestartRefused {
        friend bool operator==(RestartRefused, RestartRefused) = default;
    };
    struct UpgradeUnfinished {
        friend bool operator==(UpgradeUnfinished, UpgradeUnfinished) = default;
    };
    // Covers both a missing rebase capability and a stalled start; the factory image is untouched
    // in either case.
    struct RecoveryImageRefused {
        friend bool operator==(RecoveryImageRefused, RecoveryImageRefused) = default;
    };
    struct RecoveryImageSectorMismatch {
        std::uint32_t image_sector = 0;
        std::optional<std::uint32_t> unit_sector;
        friend bool operator==(RecoveryImageSectorMismatch, RecoveryImageSectorMismatch) = default;
    };
    struct RecoveryImageFailed {
        std::uint8_t failure = 0;
        friend bool operator==(RecoveryImageFailed, RecoveryImageFailed) = default;
    };
    struct RecoveryImageTimedOut {
        friend bool operator==(RecoveryImageTimedOut, RecoveryImageTimedOut) = default;
    };
    // Raised unless the length is a multiple of 4096: 200704 bytes (49 sectors) pass, 200705 do
    // not.
    struct RecoveryImageSize {
        std::uint64_t bytes = 0;
        friend bool operator==(RecoveryImageSize, RecoveryImageSize) = default;
    };
    struct NotRead {
        dsp_protocol::ProfileId slot;
        friend bool operator==(NotRead, NotRead) = default;
    };

    using Variant =
        std::variant<Transport, Decode, UnexpectedLength, RefusedParameters, RefusedSequence,
                     NoCombinedUpgrade, SettingsRestoreDeclined, ReducedUsbSpeed, UpgradeRefused,
                     UpgradeFailed, UpgradeTimedOut, RestartRefused, UpgradeUnfinished,
                     RecoveryImageRefused, RecoveryImageSectorMismatch, RecoveryImageFailed,
                     RecoveryImageTimedOut, RecoveryImageSize, NotRead>;

    // Implicit, so an operation can return a bare alternative. Without the constraint, copying a
    // non-const DeviceError would pick this template over the copy constructor.
    template <class V>
    requires std::is_constructible_v<Variant, V&&> DeviceError(V&& v) : error(std::forward<V>(v)) {}

    // The display text of the variant; there is no other rendering.
    [[nodiscard]] std::string to_string() const;

    // Null when another alternative is held. The pointer refers into this object, so it must not
    // outlive it.
    template <class V>
    [[nodiscard]] const V* get_if() const {
        return std::get_if<V>(&error);
    }

    // The alternative counts as well as its data: UpgradeFailed and RecoveryImageFailed with the
    // same code are unequal.
    friend bool operator==(const DeviceError&, const DeviceError&) = default;

    Variant error;
};

} // namespace dsp_device::device
