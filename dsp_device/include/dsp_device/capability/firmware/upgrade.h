// The firmware upgrade: the four procedures a unit's capabilities choose
// among, and the status polls, request loop and streaming they (and the
// recovery image update) share. Everything runs on the unit's device task,
// one transfer at a time; the only shared object is the progress channel,
// which these operations write. Failures are one DeviceError; an upgrade that
// fails after its begin sends nothing further. The device must outlive the
// operation.
#pragma once

#include "base/async/clock.h"
#include "base/bytes.h"
#include "base/result.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_protocol/upgrade_status.h"

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dsp_device::capability::firmware {

// A half is streamed in pieces of this size, so that progress is published
// after each piece and a stalled transfer shows within one piece time-out.
inline constexpr std::size_t STREAM_CHUNK = 32768;
inline constexpr std::chrono::seconds stream_piece_timeout{15};

inline constexpr std::chrono::milliseconds upgrade_poll_interval{100};
// How long the request loop lets the unit stay in one state for one half:
// receiving and committing are quick, preparing may erase flash.
inline constexpr std::chrono::seconds request_loop_busy_limit{30};
inline constexpr std::chrono::seconds request_loop_limit{120};
// Failed polls in a row the request loop logs and polls past.
inline constexpr int tolerated_failed_polls = 3;

// The prepared procedure's waits.
inline constexpr std::chrono::seconds ready_for_data_limit{120};
inline constexpr std::chrono::seconds committed_limit{30};
inline constexpr std::chrono::seconds prepared_bulk_timeout{15};

// The legacy and combined procedures erase while the begin request and the
// image transfer are in flight, hence the long time-outs.
inline constexpr std::chrono::seconds long_begin_timeout{60};
inline constexpr std::chrono::seconds long_bulk_timeout{60};
inline constexpr std::chrono::seconds restart_pause{2};

inline constexpr std::size_t announce_block = 512;
inline constexpr std::size_t sector_block = 4096;

// What the status polls of one transfer share: the attempt the first status
// carried (later statuses of another attempt are no progress), and the last
// logged state (and half, in the request loop) so that only changes are logged.
struct UpgradeTracker {
    std::optional<std::uint8_t> first_attempt;
    std::optional<dsp_protocol::UpgradeState> logged_state;
    std::optional<dsp_protocol::ImageHalf> logged_half;
};

// Decides, for a ReadyForData or Committed status of the transfer's attempt,
// whether the request loop returns it (true) or keeps polling.
using RequestEnd = std::function<bool(const dsp_protocol::UpgradeStatus&)>;

// One status read (0x22, 8 bytes, 5 s). Transport, or Decode with the
// decoder's text.
[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::UpgradeStatus, device::DeviceError>>
read_upgrade_status(const device::Device& device);

// Polls every 100 ms until the unit reports `target` in the first attempt
// seen. No retry: a failed read is returned at once. UpgradeFailed for a
// Failed status of that attempt; UpgradeTimedOut once `limit` of pauses has
// passed. Logs each new state (target dsp_device::capability::firmware).
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
wait_upgrade_status(const device::Device& device, base::Duration limit,
                    dsp_protocol::UpgradeState target, std::optional<std::uint8_t>& first_attempt,
                    std::optional<dsp_protocol::UpgradeState>& logged_state);

// The request loop: polls until `end` accepts a status of the transfer's
// attempt, publishing Preparing, Committing, Committed and Failed on the way.
// Three failed polls in a row are logged and polled past; the fourth is
// returned. A Failed status is UpgradeFailed (kind Upgrade) or
// RecoveryImageFailed (kind Rebase); staying 30 s (receiving, committing) or
// 120 s (otherwise) in one state for one half is UpgradeTimedOut or
// RecoveryImageTimedOut. Only the pauses count towards the limits. Logs
// target dsp_device::capability::firmware::v2.
[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::UpgradeStatus, device::DeviceError>>
await_upgrade_request(const device::Device& device, UpgradeTracker& tracker,
                      ProgressSender& progress, dsp_protocol::UpgradeKind kind, RequestEnd end);

// Streams one half in STREAM_CHUNK pieces (15 s each), publishing Streaming
// before the first piece and after every piece. Transport on any failure.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
stream_image(const device::Device& device, base::ByteSpan image, dsp_protocol::ImageHalf half,
             ProgressSender& progress);

// A copy of `bytes` extended with zeros to the next multiple of `block`
// (unchanged when already a multiple; empty stays empty). `block` > 0.
[[nodiscard]] std::vector<std::uint8_t> pad_image(base::ByteSpan bytes, std::size_t block);

// Writes new firmware with the procedure the unit's capabilities select:
// announced, prepared, legacy (no ADSP image) or combined. ReducedUsbSpeed
// below high speed and NoCombinedUpgrade for an ADSP image the unit cannot
// take, both before anything is sent. Only the announced procedure publishes
// phases; the sender is dropped when the upgrade ends.
[[nodiscard]] asio::awaitable<base::Result<RestartKind, device::DeviceError>>
upgrade_firmware(const device::Device& device, ProgressSender progress,
                 const UpgradeImages& images);

} // namespace dsp_device::capability::firmware
