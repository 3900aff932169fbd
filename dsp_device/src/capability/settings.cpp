/*
 * Changes, reads and restores the device's global settings. apply_setting drives a change: it
 * checks the range, builds the request, sends it, then reads the settings back and compares them.
 * All reads go through read_settings_page, which hides the difference between the page lengths
 * that firmware versions send. A successful request alone is not taken as proof that a value was
 * stored, so both apply_setting and restore_settings look at what the device reports afterwards.
 */
#include "dsp_device/capability/settings.h"

#include "base/overloaded.h"
#include "base/panic.h"
#include "op_support.h"

#include <fmt/format.h>

namespace dsp_device::capability {

using base::Overloaded;
using detail::DeviceResult;
using device::DeviceError;
using dsp_protocol::GlobalSettings;
using dsp_protocol::SettingsByte;

namespace {
std::uint16_t flag(bool b) {
    return b ? 1 : 0;
}
} // namespace

// Each alternative has its own handler and there is no catch-all, so a new setting type fails to
// compile until it gets a kind here.
SettingKind kind_of(const Setting& s) {
    return std::visit(Overloaded{
                          [](setting::DisplayBrightness) { return SettingKind::DisplayBrightness; },
                          [](setting::DisplayTimeout) { return SettingKind::DisplayTimeout; },
                          [](setting::FullScaleVoltage) { return SettingKind::FullScaleVoltage; },
                          [](setting::VolumeMode) { return SettingKind::VolumeMode; },
                          [](setting::Volume) { return SettingKind::Volume; },
                          [](setting::ActiveProfile) { return SettingKind::ActiveProfile; },
                          [](setting::AudioSource) { return SettingKind::AudioSource; },
                          [](setting::Mute) { return SettingKind::Mute; },
                          [](setting::OverviewMode) { return SettingKind::OverviewMode; },
                      },
                      s);
}

// Maps a setting to its request code and 16-bit value without checking the range. apply_setting
// runs check_setting first.
SettingRequest setting_request(const Setting& s, const Capabilities& caps) {
    return std::visit(
        Overloaded{
            [](setting::DisplayBrightness v) {
                return SettingRequest{transport::Request::SetDisplayBrightness, v.value};
            },
            [](setting::DisplayTimeout v) {
                return SettingRequest{transport::Request::SetDisplayTimeout, v.value};
            },
            [](setting::FullScaleVoltage v) {
                return SettingRequest{transport::Request::SetFullScaleVoltage, v.value};
            },
            [](setting::VolumeMode v) {
                return SettingRequest{transport::Request::SetVolumeMode, flag(v.value)};
            },
            [&](setting::Volume v) {
                // The combined form packs the level into the high byte and the mute flag into the
                // low byte: level 40, muted, gives 40 * 256 + 1 = 10241. Without it only the level
                // is sent, so the confirmation of a Volume setting then also depends on the mute
                // state the device already had.
                if (caps.combined_volume)
                    return SettingRequest{
                        transport::Request::SetVolume,
                        static_cast<std::uint16_t>(v.level * 256 + flag(v.muted))};
                return SettingRequest{transport::Request::SetVolume, v.level};
            },
            [](setting::ActiveProfile v) {
                return SettingRequest{transport::Request::SetActiveProfile, v.value};
            },
            [](setting::AudioSource v) {
                return SettingRequest{transport::Request::SetAudioSource, v.value};
            },
            [](setting::Mute v) {
                return SettingRequest{transport::Request::SetMute, flag(v.value)};
            },
            [](setting::OverviewMode v) {
                return SettingRequest{transport::Request::SetOverviewMode, flag(v.value)};
            },
        },
        s);
}

// Tests byte-valued settings against the protocol's own limits, so an out-of-range value is
// refused with a message before any traffic. The catch-all also accepts new alternatives silently;
// one with a limited range needs a handler of its own.
base::Result<void, std::string> check_setting(const Setting& s) {
    using R = base::Result<void, std::string>;
    return std::visit(
        Overloaded{
            [](setting::DisplayBrightness v) {
                return dsp_protocol::check_settings_byte(SettingsByte::DisplayBrightness, v.value);
            },
            [](setting::DisplayTimeout v) {
                return dsp_protocol::check_settings_byte(SettingsByte::DisplayTimeout, v.value);
            },
            [](setting::FullScaleVoltage v) {
                return dsp_protocol::check_settings_byte(SettingsByte::FullScaleVoltage, v.value);
            },
            [](setting::ActiveProfile v) {
                return dsp_protocol::check_settings_byte(SettingsByte::ActiveProfile, v.value);
            },
            [](setting::AudioSource v) {
                return dsp_protocol::check_settings_byte(SettingsByte::AudioSource, v.value);
            },
            // Booleans and the volume level are always in range.
            [](auto) { return R{}; },
        },
        s);
}

namespace {

// Mute depends on its own capability alone. Every other setting needs all three settings
// capabilities together.
bool requires_flags(const Capabilities& caps, const Setting& s) {
    if (std::holds_alternative<setting::Mute>(s))
        return caps.mute_request;
    return caps.settings_a && caps.settings_b && caps.settings_c;
}

// Compares the one value that was set with the settings read afterwards. An overview mode that the
// device did not report counts as a mismatch.
bool read_back_matches(const Setting& s, const GlobalSettings& g,
                       const std::optional<bool>& overview) {
    return std::visit(
        Overloaded{
            [&](setting::DisplayBrightness v) { return g.display_brightness == v.value; },
            [&](setting::DisplayTimeout v) { return g.display_timeout == v.value; },
            [&](setting::FullScaleVoltage v) { return g.full_scale_voltage == v.value; },
            [&](setting::VolumeMode v) { return g.volume_mode == flag(v.value); },
            [&](setting::Volume v) { return g.volume == v.level && g.muted == v.muted; },
            [&](setting::ActiveProfile v) { return g.active_profile.value() == v.value; },
            [&](setting::AudioSource v) { return g.audio_source == v.value; },
            [&](setting::Mute v) { return g.muted == v.value; },
            [&](setting::OverviewMode v) { return overview.has_value() && *overview == v.value; },
        },
        s);
}

} // namespace

// Success means that the request and the read-back both went through, not that the value took
// effect. Callers must look at confirmed for that; settings holds what the device reported.
asio::awaitable<DeviceResult<SettingApplied>> apply_setting(const device::Device& device,
                                                            Setting s) {
    // A precondition, not a device error: the caller must have established support, and breaking
    // that rule panics.
    if (!requires_flags(device.capabilities, s))
        base::panic("checked by supports()");
    if (auto checked = check_setting(s); !checked)
        co_return base::Err(DeviceError(DeviceError::RefusedParameters{checked.error()}));
    const auto req = setting_request(s, device.capabilities);
    BASE_CO_TRY(co_await detail::request_out(device, req.request, req.value));
    SettingApplied applied;
    // The overview mode lies outside GlobalSettings, so confirming it needs the whole page.
    if (std::holds_alternative<setting::OverviewMode>(s)) {
        BASE_CO_TRY(auto page, co_await read_settings_page(device));
        applied.settings = page.settings;
        applied.confirmed = read_back_matches(s, page.settings, page.overview_mode);
    } else {
        BASE_CO_TRY(auto settings, co_await read_settings(device));
        applied.settings = settings;
        // Passing no overview value is fine here, because only the OverviewMode handler looks at
        // it.
        applied.confirmed = read_back_matches(s, settings, std::nullopt);
    }
    co_return applied;
}

// Normalises the page to the full block layout, parses the block, then takes the overview byte
// that may follow it. page_len must be the length that was requested, since it selects the layout.
base::Result<SettingsPage, std::string> decode_settings_page(base::ByteSpan reply,
                                                             std::uint16_t page_len) {
    base::Bytes page(reply.begin(), reply.end());
    // Older firmware sends bytes 1 to 7 of the block; the row says so, not
    // the reply's length.
    if (page_len == 7) {
        // One zero in front moves reply bytes 0 to 6 to their block positions 1 to 7, and two
        // zeros fill the tail. A seven-byte reply becomes ten bytes.
        page.insert(page.begin(), 0);
        page.push_back(0);
        page.push_back(0);
    }
    // The smaller length keeps the span inside a short reply and leaves any overview byte out of
    // the block.
    const auto block_len = std::min(page.size(), dsp_protocol::global_settings_length);
    auto settings = dsp_protocol::parse_global_settings(base::ByteSpan(page.data(), block_len));
    if (!settings)
        return base::Err(std::move(settings).error());
    SettingsPage out{*settings, std::nullopt};
    // Without this extra byte overview_mode stays empty, which means not reported rather than off.
    if (page.size() > dsp_protocol::global_settings_length) {
        const auto byte = page[dsp_protocol::global_settings_length];
        if (byte > 1)
            return base::Err(fmt::format("overview mode byte {} is neither 0 nor 1", byte));
        out.overview_mode = byte == 1;
    }
    return out;
}

asio::awaitable<DeviceResult<SettingsPage>> read_settings_page(const device::Device& device) {
    // The same length goes into the request and the decoder; if the two differed, the reply could
    // be read with the wrong layout.
    const auto page_len = device.capabilities.settings_page_len;
    BASE_CO_TRY(auto reply, co_await detail::request_in(device, transport::Request::GetSettingsPage,
                                                        0, page_len));
    auto page = decode_settings_page(reply, page_len);
    if (!page)
        co_return base::Err(DeviceError(DeviceError::Decode{std::move(page).error()}));
    co_return std::move(page).value();
}

asio::awaitable<DeviceResult<GlobalSettings>> read_settings(const device::Device& device) {
    BASE_CO_TRY(auto page, co_await read_settings_page(device));
    co_return page.settings;
}

// Sends the restore block, then reads the settings again, because the device can accept the
// request and still keep its old values. On success the caller gets the settings as read back.
asio::awaitable<DeviceResult<GlobalSettings>> restore_settings(const device::Device& device) {
    // request_out takes a span, so this copy has to live in the coroutine until the request has
    // finished.
    const base::Bytes block(restore_block.begin(), restore_block.end());
    BASE_CO_TRY(
        co_await detail::request_out(device, transport::Request::RestoreSettings, 0, block));
    BASE_CO_TRY(const auto g, co_await read_settings(device));
    // The fields must stand in the byte order of restore_block, as the arrays are compared
    // position by position. The mute state is not part of the comparison.
    const std::array<std::uint8_t, 7> back{g.volume,
                                           g.active_profile.value(),
                                           g.audio_source,
                                           g.volume_mode,
                                           g.display_brightness,
                                           g.display_timeout,
                                           g.full_scale_voltage};
    if (back != restore_block)
        co_return base::Err(DeviceError(DeviceError::SettingsRestoreDeclined{}));
    co_return g;
}

} // namespace dsp_device::capability
