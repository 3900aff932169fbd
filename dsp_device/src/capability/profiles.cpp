/*
 * Moves profile images between host and device. A transfer is a vendor request that carries the
 * slot, followed by a bulk stream of exactly image::size bytes, and that order must hold. The blob
 * functions handle raw bytes, while repair_profile and write_profile add parsing and serialising
 * on top of them.
 */
#include "dsp_device/capability/profiles.h"

#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "op_support.h"

namespace dsp_device::capability {

using detail::DeviceResult;
using device::DeviceError;

asio::awaitable<DeviceResult<base::Bytes>> read_profile_blob(const device::Device& device,
                                                             dsp_protocol::ProfileId slot,
                                                             base::Duration bulk_timeout) {
    // Refused before the request goes out, so the device is not asked for a stream that the link
    // is too slow to carry.
    if (detail::below_high_speed(device))
        co_return base::Err(DeviceError(DeviceError::ReducedUsbSpeed{}));
    // The one-byte reply only acknowledges the request; it may even be empty.
    BASE_CO_TRY(
        co_await detail::request_in(device, transport::Request::GetProfile, slot.value(), 1));
    auto image =
        co_await transport::bulk_read(device.interface, dsp_protocol::image::size, bulk_timeout);
    if (!image)
        co_return base::Err(DeviceError(std::move(image).error()));
    co_return std::move(image).value();
}

asio::awaitable<DeviceResult<base::Bytes>> read_profile(const device::Device& device,
                                                        dsp_protocol::ProfileId slot) {
    co_return co_await read_profile_blob(device, slot, profile_bulk_timeout);
}

// Reads the slot with profile_repair_timeout in place of the usual bulk time-out and returns the
// parsed profile. Nothing is written back here; storing the result is up to the caller.
asio::awaitable<DeviceResult<dsp_protocol::DeviceProfile>>
repair_profile(const device::Device& device, dsp_protocol::ProfileId slot) {
    BASE_CO_TRY(auto image, co_await read_profile_blob(device, slot, profile_repair_timeout));
    auto profile = dsp_protocol::parse_profile(image, device.model);
    if (!profile)
        co_return base::Err(DeviceError(DeviceError::Decode{to_string(profile.error())}));
    co_return std::move(profile).value();
}

asio::awaitable<DeviceResult<void>> write_profile_blob(const device::Device& device,
                                                       dsp_protocol::ProfileId slot,
                                                       base::ByteSpan image) {
    // Both this check and the speed check come before SetProfile, so a refused image causes no
    // traffic at all.
    if (image.size() != dsp_protocol::image::size)
        co_return base::Err(
            DeviceError(DeviceError::UnexpectedLength{dsp_protocol::image::size, image.size()}));
    if (detail::below_high_speed(device))
        co_return base::Err(DeviceError(DeviceError::ReducedUsbSpeed{}));
    // The request carries only the slot; the image follows on the bulk pipe. If the request fails,
    // no bulk data is sent.
    auto announced =
        co_await detail::request_out(device, transport::Request::SetProfile, slot.value());
    if (!announced)
        co_return announced;
    auto written = co_await transport::bulk_write(device.interface, image, profile_bulk_timeout);
    // A failure here comes after the device accepted SetProfile. It is reported without a retry or
    // an undo.
    if (!written)
        co_return base::Err(DeviceError(std::move(written).error()));
    co_return DeviceResult<void>{};
}

asio::awaitable<DeviceResult<void>> write_profile(const device::Device& device,
                                                  dsp_protocol::ProfileId slot,
                                                  const dsp_protocol::DeviceProfile& profile) {
    // The wire format follows what the connected firmware can take, not anything stored in the
    // profile.
    const auto version = device.capabilities.profile_format_v2 ? dsp_protocol::FormatVersion::V2
                                                               : dsp_protocol::FormatVersion::V1;
    auto image = dsp_protocol::serialise_profile(profile, version, device.model);
    if (!image)
        co_return base::Err(
            DeviceError(DeviceError::RefusedParameters{dsp_protocol::to_string(image.error())}));
    // write_profile_blob takes only a span, so the bytes need a named owner that outlives the
    // awaited write.
    const base::Bytes bytes = std::move(image).value();
    co_return co_await write_profile_blob(device, slot, bytes);
}

asio::awaitable<DeviceResult<void>> reload_profile(const device::Device& device,
                                                   dsp_protocol::ProfileId slot) {
    co_return co_await detail::request_out(device, transport::Request::ReloadProfile, slot.value());
}

} // namespace dsp_device::capability
