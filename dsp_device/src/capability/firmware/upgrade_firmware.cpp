/*
 * Writes new firmware to a unit by one of four procedures, which upgrade_firmware selects from the
 * unit's capabilities and the presence of an ADSP image. The three defined here pad the XU316
 * image, begin with its size, write it and then any ADSP image, and finish with a restart where
 * the unit can be asked for one. prepared_upgrade polls the unit's status around the writes, while
 * the other two have no status to poll and use long timeouts. Only the announced procedure is
 * given the progress sender.
 */
#include "base/async/time.h"
#include "dsp_device/transport/transport.h"
#include "upgrade_support.h"

#include <limits>

namespace dsp_device::capability::firmware {

using capability::detail::request_out;
using detail::DeviceResult;
using device::DeviceError;
using dsp_protocol::UpgradeState;

namespace {

// A stalled begin means the unit refused and is unchanged.
DeviceError begin_failure(DeviceError error) {
    // Only a stalled transfer is turned into a refusal; any other error is returned as it came.
    const auto* t = error.get_if<DeviceError::Transport>();
    if (t && t->is_stalled())
        return DeviceError(DeviceError::UpgradeRefused{});
    return error;
}

// The division is exact only for a length already padded to sector_block, so callers pad first. A
// count of 65,535 still fits the 16-bit request value, and 65,536 panics.
std::uint16_t sector_count(std::size_t padded_length) {
    const auto sectors = padded_length / sector_block;
    if (sectors > std::numeric_limits<std::uint16_t>::max())
        base::panic("firmware images are far below the legacy opcode's 65,535-sector ceiling");
    return static_cast<std::uint16_t>(sectors);
}

asio::awaitable<DeviceResult<void>> write_image(const device::Device& device, base::ByteSpan image,
                                                base::Duration timeout) {
    auto written = co_await transport::bulk_write(device.interface, image, timeout);
    if (!written)
        co_return base::Err(DeviceError(std::move(written).error()));
    co_return DeviceResult<void>{};
}

// The legacy and combined procedures end alike: firmware that knows the
// restart request is given a moment to settle and asked to restart.
asio::awaitable<DeviceResult<RestartKind>> close_upgrade(const device::Device& device) {
    // The result tells the caller that the unit cannot be asked to restart and must be
    // power-cycled.
    if (!device.capabilities.upgrade_restart)
        co_return RestartKind::NeedsPowerCycle;
    co_await base::sleep(restart_pause);
    BASE_CO_TRY(co_await request_out(device, transport::Request::CommitFirmwareUpgrade, 0));
    co_return RestartKind::SelfResetting;
}

asio::awaitable<DeviceResult<RestartKind>> prepared_upgrade(const device::Device& device,
                                                            const UpgradeImages& images) {
    std::vector<std::uint8_t> xu316;
    // Presence, not size, picks the begin request: an ADSP image that is present but empty still
    // takes the combined branch and is sent as length 0.
    const bool has_adsp = images.adsp.has_value();
    if (!has_adsp) {
        xu316 = pad_image(images.xu316, sector_block);
        auto begun = co_await request_out(device, transport::Request::BeginLegacyUpgrade,
                                          sector_count(xu316.size()));
        if (!begun)
            co_return base::Err(begin_failure(std::move(begun).error()));
    } else if (device.capabilities.combined_upgrade) {
        // The length sent is the padded one, so it matches the bytes written later. Padding goes
        // to announce_block here, not to the sector_block of the legacy request.
        xu316 = pad_image(images.xu316, announce_block);
        const auto lengths = detail::image_lengths(xu316.size(), images.adsp->size());
        auto begun =
            co_await request_out(device, transport::Request::BeginFirmwareUpgrade, 0, lengths);
        if (!begun)
            co_return base::Err(begin_failure(std::move(begun).error()));
    } else {
        co_return base::Err(DeviceError(DeviceError::NoCombinedUpgrade{}));
    }
    UpgradeTracker tracker;
    // No image data goes out before the unit reports ReadyForData. Both waits are handed the same
    // tracker fields, as they concern one upgrade.
    BASE_CO_TRY(co_await wait_upgrade_status(device, ready_for_data_limit,
                                             UpgradeState::ReadyForData, tracker.first_attempt,
                                             tracker.logged_state));
    BASE_CO_TRY(co_await write_image(device, xu316, prepared_bulk_timeout));
    // An empty ADSP image has nothing to transfer.
    if (has_adsp && !images.adsp->empty()) {
        BASE_CO_TRY(co_await write_image(device, *images.adsp, prepared_bulk_timeout));
    }
    BASE_CO_TRY(co_await wait_upgrade_status(device, committed_limit, UpgradeState::Committed,
                                             tracker.first_attempt, tracker.logged_state));
    // The restart is requested whatever upgrade_restart says, unlike in close_upgrade, and only
    // after the unit reported Committed.
    BASE_CO_TRY(co_await request_out(device, transport::Request::CommitFirmwareUpgrade, 0));
    co_return RestartKind::SelfResetting;
}

asio::awaitable<DeviceResult<RestartKind>> legacy_upgrade(const device::Device& device,
                                                          const UpgradeImages& images) {
    const auto xu316 = pad_image(images.xu316, sector_block);
    // The request value carries the size in sectors, and no byte lengths go with it.
    auto begun = co_await request_out(device, transport::Request::BeginLegacyUpgrade,
                                      sector_count(xu316.size()), {}, long_begin_timeout);
    if (!begun)
        co_return base::Err(begin_failure(std::move(begun).error()));
    BASE_CO_TRY(co_await write_image(device, xu316, long_bulk_timeout));
    co_return co_await close_upgrade(device);
}

asio::awaitable<DeviceResult<RestartKind>> combined_upgrade(const device::Device& device,
                                                            const UpgradeImages& images) {
    const auto xu316 = pad_image(images.xu316, announce_block);
    // Needs an ADSP image to be present: upgrade_firmware has already sent the case without one to
    // legacy_upgrade.
    const auto& adsp = *images.adsp;
    const auto lengths = detail::image_lengths(xu316.size(), adsp.size());
    auto begun = co_await request_out(device, transport::Request::BeginFirmwareUpgrade, 0, lengths,
                                      long_begin_timeout);
    if (!begun)
        co_return base::Err(begin_failure(std::move(begun).error()));
    // XU316 goes first and ADSP second, in the order of the two lengths.
    BASE_CO_TRY(co_await write_image(device, xu316, long_bulk_timeout));
    if (!adsp.empty()) {
        BASE_CO_TRY(co_await write_image(device, adsp, long_bulk_timeout));
    }
    co_return co_await close_upgrade(device);
}

} // namespace

asio::awaitable<DeviceResult<RestartKind>> upgrade_firmware(const device::Device& device,
                                                            ProgressSender progress,
                                                            const UpgradeImages& images) {
    const auto& caps = device.capabilities;
    if (capability::detail::below_high_speed(device))
        co_return base::Err(DeviceError(DeviceError::ReducedUsbSpeed{}));
    // The order of these tests matters: a unit with both announced_upgrade and upgrade_status
    // takes the announced path. prepared_upgrade deals with a missing ADSP image itself, so the
    // ADSP tests below concern only units with neither capability.
    if (caps.announced_upgrade)
        co_return co_await detail::announced_upgrade(device, progress, images);
    if (caps.upgrade_status)
        co_return co_await prepared_upgrade(device, images);
    if (!images.adsp)
        co_return co_await legacy_upgrade(device, images);
    if (caps.combined_upgrade)
        co_return co_await combined_upgrade(device, images);
    co_return base::Err(DeviceError(DeviceError::NoCombinedUpgrade{}));
}

} // namespace dsp_device::capability::firmware
