/*
 * Runs the upgrade in which the unit asks for each half and the host answers. After the
 * announcement with both lengths, a loop waits for a request, streams the half it names and marks
 * it sent, until the unit reports Committed and is asked to restart. The unit sets the order of
 * the halves; the two sent flags keep a half from being streamed twice and expose a Committed that
 * comes too early.
 */
#include "../upgrade_support.h"
#include "base/log.h"

namespace dsp_device::capability::firmware::detail {

using device::DeviceError;
using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeState;
using dsp_protocol::UpgradeStatus;

namespace {

// The code a unit gives when a pending recovery image update blocks upgrades.
constexpr std::uint8_t rebase_pending_failure = 11;

// Why the unit stalled the announcement, as far as its status tells.
asio::awaitable<DeviceError> refusal(const device::Device& device) {
    // The stall itself carries no reason, so the status is read right after it. If that read fails
    // too, the plain refusal is returned instead of the read error.
    auto status = co_await read_upgrade_status(device);
    if (!status) {
        base::warn(v2_target, "could not read why the device refused the upgrade",
                   base::field("error", status.error().to_string()));
        co_return DeviceError(DeviceError::UpgradeRefused{});
    }
    if (status->reason == rebase_pending_failure) {
        base::error(
            v2_target, "the device refused the upgrade: a recovery image update is pending",
            base::field("reason", dsp_protocol::upgrade_failure_description(status->reason)));
        co_return DeviceError(DeviceError::UpgradeFailed{rebase_pending_failure});
    }
    co_return DeviceError(DeviceError::UpgradeRefused{});
}

} // namespace

asio::awaitable<DeviceResult<RestartKind>> announced_upgrade(const device::Device& device,
                                                             ProgressSender& progress,
                                                             const UpgradeImages& images) {
    const auto xu316 = pad_image(images.xu316, announce_block);
    // An empty ADSP image counts as none: it is announced with length 0, and a request for that
    // half then fails.
    const bool has_adsp = images.adsp && !images.adsp->empty();
    const base::ByteSpan adsp = has_adsp ? base::ByteSpan(*images.adsp) : base::ByteSpan{};
    const auto lengths = image_lengths(xu316.size(), adsp.size());
    auto announced = co_await capability::detail::request_out(
        device, transport::Request::AnnounceUpgradeHalf, 0, lengths);
    if (!announced) {
        const auto* t = announced.error().get_if<DeviceError::Transport>();
        if (t && t->is_stalled())
            co_return base::Err(co_await refusal(device));
        co_return base::Err(std::move(announced).error());
    }
    publish(progress, phase::Announced{});

    UpgradeTracker tracker;
    bool adsp_sent = false;
    bool xu316_sent = false;
    // Captures the flags by reference, so one predicate serves every pass of the loop. A status
    // still naming a half already sent gives false and polling goes on; None and Factory end the
    // wait so that the switch below can reject them.
    const RequestEnd end = [&](const UpgradeStatus& s) {
        if (s.state == UpgradeState::Committed)
            return true;
        if (s.half == ImageHalf::Adsp)
            return !adsp_sent;
        if (s.half == ImageHalf::Xu316)
            return !xu316_sent;
        return true;
    };
    for (;;) {
        BASE_CO_TRY(auto status,
                    co_await await_upgrade_request(device, tracker, progress,
                                                   dsp_protocol::UpgradeKind::Upgrade, end));
        if (status.state == UpgradeState::Committed) {
            // The ADSP half is demanded only when it was announced with bytes to send.
            if (!xu316_sent || (has_adsp && !adsp_sent))
                co_return base::Err(DeviceError(
                    DeviceError::Decode{"the device reported the upgrade committed before "
                                        "receiving every half it was announced with"}));
            BASE_CO_TRY(co_await capability::detail::request_out(
                device, transport::Request::CommitFirmwareUpgrade, 0));
            co_return RestartKind::SelfResetting;
        }
        switch (status.half) {
        case ImageHalf::Adsp: {
            if (!has_adsp)
                co_return base::Err(no_image_for(ImageHalf::Adsp));
            BASE_CO_TRY(co_await stream_image(device, adsp, ImageHalf::Adsp, progress));
            // Set only after the whole half was written, since a failed stream returns first.
            adsp_sent = true;
            break;
        }
        case ImageHalf::Xu316: {
            BASE_CO_TRY(co_await stream_image(device, xu316, ImageHalf::Xu316, progress));
            xu316_sent = true;
            break;
        }
        case ImageHalf::None:
        case ImageHalf::Factory:
            co_return base::Err(no_image_for(status.half));
        }
    }
}

} // namespace dsp_device::capability::firmware::detail
