/*
 * Opens a unit in a fixed order: identify the record, claim the interface, fill the Device with
 * the capabilities of its model and firmware, then question the unit over control transfers. The
 * order of the questions matters, because the connect summary can change the capabilities that
 * decide what is asked after it. A failure to identify, claim or read the mode ends the open; the
 * other questions leave their fields empty instead. The exported readers at the end work on a unit
 * that is already open and return their errors to the caller.
 */
#include "dsp_device/device/open_device.h"

#include "base/async/blocking.h"
#include "base/log.h"
#include "dsp_device/device/identify.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/request.h"

namespace dsp_device::device {
namespace {

constexpr std::string_view open_log_target = "dsp_device::device";

// The open reads the longest summary; the device load reads 97 bytes.
constexpr std::uint16_t open_summary_length = 113;
constexpr std::uint16_t load_summary_length = 97;

// An unreported speed is logged as plain information, since it proves nothing about the link; only
// a known speed below High warns. The comparison relies on the UsbSpeed enumerators running from
// slow to fast.
void log_link_speed(const Identity& id, std::optional<usb::UsbSpeed> speed) {
    const auto serial = dsp_protocol::format_serial_number(id.serial_number);
    if (!speed)
        base::info(open_log_target, "device connected; link speed not reported",
                   base::field("serial_number", serial));
    else if (*speed < usb::UsbSpeed::High)
        base::warn(open_log_target, "device connected below USB high speed",
                   base::field("speed", usb::to_string(*speed)),
                   base::field("serial_number", serial));
    else
        base::info(open_log_target, "device connected",
                   base::field("speed", usb::to_string(*speed)),
                   base::field("serial_number", serial));
}

// A busy interface gets its own error, so a caller can tell it from a transport fault, and the
// host's text is dropped there. Access becomes PermissionDenied and the remaining kinds become
// Other, both with the text kept.
OpenError claim_error(const usb::HostError& error) {
    if (error.kind == usb::HostErrorKind::Busy)
        return OpenError(OpenError::InterfaceClaimed{});
    if (error.kind == usb::HostErrorKind::Access)
        return OpenError(
            transport::TransportError::io(transport::IoErrorKind::PermissionDenied, error.text));
    return OpenError(transport::TransportError::io(transport::IoErrorKind::Other, error.text));
}

// A failed read ends as nullopt, so this question cannot stop the open. Errors other than a stall
// reach the debug log only.
asio::awaitable<std::optional<capability::SelfResetRecord>>
read_self_reset(const transport::InterfaceHandle& interface) {
    auto reply = co_await transport::control_in(
        interface, transport::code(transport::Request::GetSelfResetRecord), 0,
        capability::self_reset_record_length, transport::control_timeout);
    if (!reply) {
        // Firmware that does not know the request stalls it: nothing to say.
        if (!reply.error().is_stalled())
            base::debug("dsp_device::capability::self_reset",
                        "UsbGetSelfResetRecord failed at open; reading it as no record",
                        base::field("error", reply.error().to_string()));
        co_return std::nullopt;
    }
    co_return capability::decode_self_reset_record(*reply);
}

// What the open keeps of its connect summary.
struct SummaryFacts {
    // Each of the two is tested on its own in question(). Both are empty when the summary could
    // not be read or decoded.
    std::optional<dsp_protocol::FeatureBits> feature_bits;
    std::optional<dsp_protocol::FactoryFingerprint> factory_fingerprint;
};

// A failed transfer and an undecodable reply both give empty facts after a warning, which leaves
// the capabilities as model and firmware set them.
asio::awaitable<SummaryFacts> read_open_summary(const transport::InterfaceHandle& interface) {
    auto reply = co_await transport::control_in(
        interface, transport::code(transport::Request::GetConnectSummary), 0, open_summary_length,
        transport::control_timeout);
    if (!reply) {
        base::warn(open_log_target, "could not read the connect summary at open",
                   base::field("error", reply.error().to_string()));
        co_return SummaryFacts{};
    }
    auto summary = dsp_protocol::parse_connect_summary(*reply);
    if (!summary) {
        base::warn(open_log_target, "could not decode the connect summary at open",
                   base::field("error", summary.error().to_string()));
        co_return SummaryFacts{};
    }
    co_return SummaryFacts{summary->feature_bits, summary->factory_fingerprint};
}

// The serial number serves the log line alone. A failed read or decode warns and gives nullopt,
// and the open goes on.
asio::awaitable<std::optional<dsp_protocol::UpgradeStatus>>
read_open_upgrade_status(const transport::InterfaceHandle& interface, const std::string& serial) {
    auto reply = co_await transport::control_in(
        interface, transport::code(transport::Request::GetFirmwareUpgradeStatus), 0,
        dsp_protocol::upgrade_status_length, transport::control_timeout);
    if (!reply) {
        base::warn(open_log_target, "could not read the firmware upgrade status at open",
                   base::field("error", reply.error().to_string()));
        co_return std::nullopt;
    }
    auto status = dsp_protocol::decode_upgrade_status(*reply);
    if (!status) {
        base::warn(open_log_target, "could not decode the firmware upgrade status at open",
                   base::field("error", status.error()));
        co_return std::nullopt;
    }
    base::info(open_log_target, "firmware upgrade status at connect",
               base::field("serial_number", serial),
               base::field("state", dsp_protocol::to_string(status->state)),
               base::field("reason", status->reason),
               base::field("kind", dsp_protocol::to_string(status->kind)));
    co_return *status;
}

// Asks for exactly the two bytes that decode_mode_reply() needs. A failed transfer keeps its
// transport cause, while a reply that arrived but makes no sense becomes ModeDecode with the
// decoder's text.
asio::awaitable<base::Result<ModeReply, OpenError>>
read_mode_reply(const transport::InterfaceHandle& interface) {
    auto reply = co_await transport::control_in(
        interface, transport::code(transport::Request::GetMode), 0, 2, transport::control_timeout);
    if (!reply)
        co_return base::Err(OpenError(std::move(reply).error()));
    auto mode = decode_mode_reply(*reply);
    if (!mode)
        co_return base::Err(OpenError(OpenError::ModeDecode{std::move(mode).error()}));
    co_return *mode;
}

// Opening the interface can block, so it runs through spawn_blocking and does not hold up other
// coroutines. The lambda has its own copies of host and record, so the worker does not depend on
// this coroutine's frame.
asio::awaitable<base::Result<transport::InterfaceHandle, OpenError>>
claim(std::shared_ptr<usb::UsbHost> host, usb::EnumerationRecord record) {
    // Named first: g++ 12 destroys a capturing temporary inside co_await twice.
    auto open_and_claim = [host, record] {
        return host->open_interface(record, transport::configurator_interface);
    };
    auto opened = co_await base::spawn_blocking(std::move(open_and_claim));
    if (!opened)
        co_return base::Err(claim_error(opened.error()));
    co_return std::move(opened).value();
}

// The questions after the claim; only the mode query can fail the open.
asio::awaitable<base::Result<void, OpenError>> question(Device& device) {
    const std::string serial = dsp_protocol::format_serial_number(device.serial_number);
    if (device.capabilities.mode_query) {
        // A failure here leaves question() at once, so none of the later questions is asked.
        BASE_CO_TRY(auto mode, co_await read_mode_reply(device.interface));
        device.mode_byte = mode.mode;
        device.requires_restart = mode.requires_restart;
    }

    // Asked without a capability gate: firmware that lacks the request answers with a stall, which
    // reads as no record.
    device.self_reset = co_await read_self_reset(device.interface);

    // Stays empty when the unit offers no connect summary, and both branches below are then
    // skipped.
    SummaryFacts summary;
    if (device.capabilities.connect_summary)
        summary = co_await read_open_summary(device.interface);
    // Must come before the upgrade status check below, which has to see the capabilities with the
    // unit's own feature bits applied.
    if (summary.feature_bits)
        device.capabilities =
            capability::apply_feature_bits(device.capabilities, *summary.feature_bits);
    if (summary.factory_fingerprint) {
        const auto& f = *summary.factory_fingerprint;
        device.factory_fingerprint = f;
        // The release can stay empty while the fingerprint is set, namely when no known release
        // matches; the log line below then says "none".
        device.factory_release = match_factory_release(f.size, f.crc, f.first_user_sector);
    }

    if (device.capabilities.upgrade_status)
        device.upgrade_status = co_await read_open_upgrade_status(device.interface, serial);

    if (device.factory_fingerprint)
        base::info(open_log_target, "factory image fingerprint at connect",
                   base::field("serial_number", serial),
                   base::field("fingerprint", debug_text(*device.factory_fingerprint)),
                   base::field("release", device.factory_release ? device.factory_release->name
                                                                 : std::string_view("none")));
    co_return base::Result<void, OpenError>();
}

} // namespace

// The handle is taken by value, so the coroutine holds its own for the length of the transfer.
asio::awaitable<base::Result<ModeReply, OpenError>>
read_mode(transport::InterfaceHandle interface) {
    co_return co_await read_mode_reply(interface);
}

// Unlike the reading at open, both a failed transfer and an undecodable reply go back to the
// caller. The device is held by reference and must outlive the awaitable.
asio::awaitable<base::Result<dsp_protocol::ConnectSummary, DeviceError>>
read_connect_summary(const Device& device) {
    auto reply = co_await transport::control_in(
        device.interface, transport::code(transport::Request::GetConnectSummary), 0,
        load_summary_length, transport::control_timeout);
    if (!reply)
        co_return base::Err(DeviceError(std::move(reply).error()));
    auto summary = dsp_protocol::parse_connect_summary(*reply);
    if (!summary)
        co_return base::Err(DeviceError(DeviceError::Decode{summary.error().to_string()}));
    co_return std::move(summary).value();
}

// The device is held by reference here too, so it must stay alive until the drain has finished.
asio::awaitable<void> drain_stale_bulk_in(const Device& device) {
    co_await transport::drain_stale_bulk_in(device.interface, device.serial_number);
}

asio::awaitable<base::Result<Device, OpenError>> open_device(std::shared_ptr<usb::UsbHost> host,
                                                             usb::EnumerationRecord record) {
    // Runs before the claim, so a unit that is not recognised or not supported is never claimed.
    BASE_CO_TRY(const Identity id, identify(record));
    log_link_speed(id, record.speed);

    Device device;
    BASE_CO_TRY(device.interface, co_await claim(std::move(host), record));
    // Capabilities and serial number must be set before question(), whose gates and log lines read
    // them.
    device.capabilities = capability::capabilities_for(id.model, id.firmware);
    device.serial_number = id.serial_number;
    device.firmware = id.firmware;
    device.model = id.model;
    device.link_speed = record.speed;
    // On failure the device, and with it the claimed interface, is dropped.
    BASE_CO_TRY(co_await question(device));
    co_return device;
}

} // namespace dsp_device::device
