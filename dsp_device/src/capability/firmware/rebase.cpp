/*
 * Sends a recovery image to a unit: checks on the host, a start request, a wait until the unit is
 * ready, the stream, and a wait until it reports the image committed. Nothing is requested of the
 * unit until the host's checks have passed. Both waits poll through await_upgrade_request, which
 * also publishes the phases it sees.
 */
#include "dsp_device/capability/firmware/rebase.h"

#include "upgrade_support.h"

#include <limits>

namespace dsp_device::capability::firmware {

using detail::DeviceResult;
using device::DeviceError;
using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;
using dsp_protocol::UpgradeStatus;

namespace {

// The 12 bytes of the start request: image length, first user sector and the
// loader's CRC word.
base::Bytes rebase_start(const RebaseImage& image) {
    if (image.image.size() > std::numeric_limits<std::uint32_t>::max())
        base::panic("a rebase image is far below 4 GiB");
    base::ByteBuilder w;
    w.put<std::uint32_t>(static_cast<std::uint32_t>(image.image.size()))
        .put<std::uint32_t>(image.first_user_sector)
        .put<std::uint32_t>(image.loader_crc);
    return std::move(w).take();
}

// Returns the first reason not to start, or nothing when the image may be sent.
std::optional<DeviceError> refusal(const device::Device& device, const RebaseImage& image) {
    if (!device.capabilities.rebase)
        return DeviceError(DeviceError::RecoveryImageRefused{});
    const auto size = image.image.size();
    // Zero would pass the remainder test, so it is ruled out by itself; a partial last sector is
    // refused here, not padded.
    if (size == 0 || size % rebase_sector != 0)
        return DeviceError(DeviceError::RecoveryImageSize{size});
    const auto& fingerprint = device.factory_fingerprint;
    // A device without a fingerprint is refused too, and unit_sector then stays empty in the
    // error.
    if (!fingerprint || fingerprint->first_user_sector != image.first_user_sector) {
        DeviceError::RecoveryImageSectorMismatch mismatch{image.first_user_sector, std::nullopt};
        if (fingerprint)
            mismatch.unit_sector = fingerprint->first_user_sector;
        return DeviceError(mismatch);
    }
    if (capability::detail::below_high_speed(device))
        return DeviceError(DeviceError::ReducedUsbSpeed{});
    return std::nullopt;
}

} // namespace

asio::awaitable<DeviceResult<void>> rebase_firmware(const device::Device& device, RebaseImage image,
                                                    ProgressSender progress) {
    if (auto refused = refusal(device, image))
        co_return base::Err(std::move(*refused));
    const auto start = rebase_start(image);
    auto started =
        co_await capability::detail::request_out(device, transport::Request::StartRebase, 0, start);
    if (!started) {
        // A stall is taken as the unit turning the start request down; other errors pass through
        // unchanged.
        const auto* t = started.error().get_if<DeviceError::Transport>();
        if (t && t->is_stalled())
            co_return base::Err(DeviceError(DeviceError::RecoveryImageRefused{}));
        co_return base::Err(std::move(started).error());
    }
    detail::publish(progress, phase::Announced{});

    // One tracker for both waits: the second belongs to the same attempt.
    UpgradeTracker tracker;
    BASE_CO_TRY(const auto asked,
                co_await await_upgrade_request(
                    device, tracker, progress, UpgradeKind::Rebase,
                    [](const UpgradeStatus& s) { return s.state == UpgradeState::ReadyForData; }));
    // The wait ends on readiness alone, whichever half is named, so the half is tested before any
    // byte is streamed.
    if (asked.half != ImageHalf::Factory)
        co_return base::Err(detail::no_image_for(asked.half));
    BASE_CO_TRY(co_await stream_image(device, image.image, ImageHalf::Factory, progress));
    // The end of the stream only means that the last write went through; success is reported once
    // the unit itself says Committed.
    BASE_CO_TRY(co_await await_upgrade_request(
        device, tracker, progress, UpgradeKind::Rebase,
        [](const UpgradeStatus& s) { return s.state == UpgradeState::Committed; }));
    co_return DeviceResult<void>{};
}

} // namespace dsp_device::capability::firmware
