/*
 * Fetches the firmware upgrade status in one fixed-length request and decodes the reply.
 */
#include "../upgrade_support.h"

namespace dsp_device::capability::firmware {

asio::awaitable<base::Result<dsp_protocol::UpgradeStatus, device::DeviceError>>
read_upgrade_status(const device::Device& device) {
    BASE_CO_TRY(auto reply, co_await capability::detail::request_in(
                                device, transport::Request::GetFirmwareUpgradeStatus, 0,
                                static_cast<std::uint16_t>(dsp_protocol::upgrade_status_length)));
    auto status = dsp_protocol::decode_upgrade_status(reply);
    // A reply that arrived but does not parse becomes Decode, so callers can tell it from a failed
    // transfer.
    if (!status)
        co_return base::Err(device::DeviceError(device::DeviceError::Decode{status.error()}));
    co_return *status;
}

} // namespace dsp_device::capability::firmware
