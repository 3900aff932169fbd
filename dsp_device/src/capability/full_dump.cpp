/*
 * Reads the device's full dump, draws a yes-or-no answer from a few of its bytes, and resets the
 * device. The dump is a long transfer, so inspect_full_dump tries the cheap checks first and keeps
 * what it finds in device.late for later calls. reset_device consults the upgrade status before it
 * sends anything.
 */
#include "dsp_device/capability/full_dump.h"

#include "base/async/time.h"
#include "base/log.h"
#include "dsp_protocol/upgrade_status.h"
#include "op_support.h"

#include <fmt/format.h>

namespace dsp_device::capability {

using detail::DeviceResult;
using device::DeviceError;

namespace {
constexpr std::string_view reset_target = "dsp_device::capability::reset";
constexpr std::size_t boot_meta_head = 0x3FF00;
constexpr std::size_t boot_meta_finish = 0x3FFFF;
} // namespace

asio::awaitable<DeviceResult<base::Bytes>> read_full_dump(const device::Device& device) {
    // The one-byte reply only acknowledges the request.
    BASE_CO_TRY(co_await detail::request_in(device, transport::Request::GetFullDump, 0, 1));
    auto dump = co_await transport::bulk_read(device.interface, full_dump_size, full_dump_timeout);
    if (!dump)
        co_return base::Err(DeviceError(std::move(dump).error()));
    // inspect_full_dump indexes the result at fixed offsets up to 0x3FFFF without a bounds check
    // and relies on this exact length.
    if (dump->size() != full_dump_size)
        co_return base::Err(DeviceError(DeviceError::Decode{
            fmt::format("dump length {}, expected {}", dump->size(), full_dump_size)}));
    co_return std::move(dump).value();
}

asio::awaitable<bool> inspect_full_dump(const Capabilities& capabilities,
                                        const device::Device& device) {
    if (capabilities.calibration_table_c)
        co_return true;
    if (device.model != dsp_protocol::Model::Kestavo8)
        co_return false;
    if (device.firmware != dsp_protocol::FwVersion{1, 6})
        co_return false;
    // The outer optional tells whether the dump was already looked at, the inner one whether it
    // held a version.
    auto known = device.late->boot_meta_version();
    if (!known) {
        std::optional<device::BootMetaVersion> version;
        if (device.capabilities.full_dump) {
            auto dump = co_await read_full_dump(device);
            if (dump) {
                const auto& b = *dump;
                // The version counts only when the finish byte is zero and the head pair is not 0,
                // 0. Head bytes 1 and 6 with a zero finish byte give version {1, 6}.
                if (b[boot_meta_finish] == 0 &&
                    (b[boot_meta_head] != 0 || b[boot_meta_head + 1] != 0))
                    version = device::BootMetaVersion{b[boot_meta_head], b[boot_meta_head + 1]};
            }
        }
        // A failed read or a missing version is stored too, as an empty inner value, so the dump
        // is not requested again on the next call.
        device.late->set_boot_meta_version(version);
        known = version;
    }
    co_return *known == std::optional(device::BootMetaVersion{1, 6});
}

asio::awaitable<DeviceResult<void>> reset_device(const device::Device& device) {
    // Only a decoded Failed state blocks the reset. An unreadable or undecodable status is logged
    // and the reset goes ahead.
    if (device.capabilities.upgrade_status) {
        auto reply =
            co_await detail::request_in(device, transport::Request::GetFirmwareUpgradeStatus, 0, 8);
        if (!reply) {
            base::warn(reset_target, "could not read the firmware upgrade status before a reset",
                       base::field("error", reply.error().to_string()));
        } else if (auto status = dsp_protocol::decode_upgrade_status(*reply); !status) {
            base::warn(reset_target, "could not decode the firmware upgrade status before a reset",
                       base::field("error", status.error()));
        } else if (status->state == dsp_protocol::UpgradeState::Failed) {
            co_return base::Err(DeviceError(DeviceError::UpgradeUnfinished{}));
        }
    }
    int retries_left = reset_retries;
    for (;;) {
        auto sent = co_await detail::request_out(device, transport::Request::Reset, 0);
        if (sent)
            co_return sent;
        const auto* t = sent.error().get_if<DeviceError::Transport>();
        // A stall is the one failure worth repeating; any other error returns at once. With
        // reset_retries at 3, up to four requests would go out.
        if (!t || !t->is_stalled())
            co_return sent;
        if (retries_left == 0)
            co_return base::Err(DeviceError(DeviceError::RestartRefused{}));
        --retries_left;
        co_await base::sleep(reset_retry_pause);
    }
}

} // namespace dsp_device::capability
