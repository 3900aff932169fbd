// The unit's vendor requests (bRequest of every control transfer), named
// once. The numbers are the unit's own; the emulator and the tests keep
// their own literals so that they stay an independent check of this table.
#pragma once

#include <cstdint>

namespace dsp_device::transport {

enum class Request : std::uint8_t {
    GetMode = 0x01,
    GetProfile = 0x02,
    SetProfile = 0x03,
    ReloadProfile = 0x04,
    BeginLegacyUpgrade = 0x05,
    BeginFirmwareUpgrade = 0x06,
    SetCalibrationWord = 0x07,
    SetCalibrationTable = 0x08,
    CalibrationTrigger = 0x09,
    SetCalibrationValue = 0x0A,
    SetDisplayTimeout = 0x0B,
    SetDisplayBrightness = 0x0C,
    SetVolume = 0x0D,
    SetActiveProfile = 0x0E,
    SetAudioSource = 0x0F,
    SetCalibrationTableB = 0x10,
    GetSettingsPage = 0x11,
    GetCalibrationData = 0x13,
    GetPollData = 0x15,
    SetFullScaleVoltage = 0x16,
    SetVolumeMode = 0x17,
    SetMute = 0x18,
    RestoreSettings = 0x19,
    CommitFirmwareUpgrade = 0x1A,
    GetConnectSummary = 0x1C,
    Reset = 0x1D,
    SetCalibrationIndexed = 0x1E,
    SetCalibrationTableC = 0x1F,
    SetOverviewMode = 0x21,
    GetFirmwareUpgradeStatus = 0x22,
    StartRebase = 0x23,
    AnnounceUpgradeHalf = 0x24,
    SiggenArm = 0xB0,
    SiggenStop = 0xB1,
    SiggenPlay = 0xB2,
    SiggenGetState = 0xB3,
    CalModeEnter = 0xC0,
    CalModeExit = 0xC1,
    CalModeSet = 0xC2,
    CalModeGetState = 0xC3,
    GetSelfResetRecord = 0xF0,
    GetFullDump = 0xFF,
};

// The byte sent as bRequest.
[[nodiscard]] constexpr std::uint8_t code(Request request) {
    return static_cast<std::uint8_t>(request);
}

} // namespace dsp_device::transport
