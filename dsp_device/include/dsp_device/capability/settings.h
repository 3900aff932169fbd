// Global settings operations: one change of one setting with its read-back,
// the settings-page reads, and the restore to the unit's defaults. Every
// failure is one DeviceError; nothing retries. The device must outlive the
// operation.
#pragma once

#include "base/result.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/transport/request.h"
#include "dsp_protocol/global_settings.h"

#include <array>
#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <variant>

namespace dsp_device::capability {

// One change of one global setting; a small copyable value. The variant's
// index numbers the nine kinds.
namespace setting {
struct DisplayBrightness {
    std::uint8_t value = 0;
};
struct DisplayTimeout {
    std::uint8_t value = 0;
};
struct FullScaleVoltage {
    std::uint8_t value = 0;
};
struct VolumeMode {
    bool value = false;
};
struct Volume {
    bool muted = false;
    std::uint8_t level = 0;
};
struct ActiveProfile {
    std::uint8_t value = 0;
};
struct AudioSource {
    std::uint8_t value = 0;
};
struct Mute {
    bool value = false;
};
struct OverviewMode {
    bool value = false;
};
} // namespace setting

using Setting =
    std::variant<setting::DisplayBrightness, setting::DisplayTimeout, setting::FullScaleVoltage,
                 setting::VolumeMode, setting::Volume, setting::ActiveProfile, setting::AudioSource,
                 setting::Mute, setting::OverviewMode>;

// The kind of the change, for `supports`.
[[nodiscard]] SettingKind kind_of(const Setting& setting);

// The request and wValue the change is sent with on this unit.
struct SettingRequest {
    transport::Request request{};
    std::uint16_t value = 0;
    friend bool operator==(SettingRequest, SettingRequest) = default;
};
[[nodiscard]] SettingRequest setting_request(const Setting& setting,
                                             const Capabilities& capabilities);

// Refuses a value the settings block does not define (the unit would store
// it and every later decode of the block would fail): the block decoder's
// own text for that byte.
[[nodiscard]] base::Result<void, std::string> check_setting(const Setting& setting);

// The decoded settings page: the block and, on pages of 11 bytes, the
// overview mode.
struct SettingsPage {
    dsp_protocol::GlobalSettings settings;
    std::optional<bool> overview_mode;
    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

struct SettingApplied {
    dsp_protocol::GlobalSettings settings; // as read back after the write
    bool confirmed = false;                // the setting read back equals the value written
};

// The unit's defaults, in the order of the 7-byte page: volume, active
// profile, audio source, volume mode, display brightness, display time-out,
// full-scale voltage.
inline constexpr std::array<std::uint8_t, 7> restore_block{60, 1, 0, 0, 12, 3, 10};

// Sends the change and reads the settings back at once. A value the unit did
// not take is not an error (`confirmed` false). The caller has asked
// `supports` for the kind; a kind the unit lacks panics before anything is
// sent. A value outside the block's ranges is RefusedParameters, unsent.
[[nodiscard]] asio::awaitable<base::Result<SettingApplied, device::DeviceError>>
apply_setting(const device::Device& device, Setting setting);

// Decodes a settings page reply asked for with `page_len` bytes. A 7-byte
// page (older firmware) is widened to the block by the capability row, not
// the reply's length: a zero in front, two behind. Refuses (with the Decode
// text) a page that does not decode or an overview byte other than 0 or 1.
[[nodiscard]] base::Result<SettingsPage, std::string> decode_settings_page(base::ByteSpan reply,
                                                                           std::uint16_t page_len);

// Reads the page (at the capability row's length) and decodes it; Decode
// for a refused page.
[[nodiscard]] asio::awaitable<base::Result<SettingsPage, device::DeviceError>>
read_settings_page(const device::Device& device);

[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::GlobalSettings, device::DeviceError>>
read_settings(const device::Device& device);

// Sends the defaults and checks the seven fields read back;
// SettingsRestoreDeclined when any differs (mute, restart-required and
// standby are not compared).
[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::GlobalSettings, device::DeviceError>>
restore_settings(const device::Device& device);

} // namespace dsp_device::capability
