// Device: one opened unit, the handle every device operation works on.
#pragma once

#include "base/enum_text.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/self_reset.h"
#include "dsp_device/device/factory_release.h"
#include "dsp_device/transport/transport.h"
#include "dsp_device/usb/speed.h"
#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "dsp_protocol/upgrade_status.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace dsp_device::device {

// Whether the unit's calibration mode can be entered, as the device load's
// probe found it.
enum class CalibrationModeState : std::uint8_t { NotYetKnown, Absent, Present };
inline constexpr std::array<base::EnumText<CalibrationModeState>, 3> calibration_mode_state_texts =
    {{
        {CalibrationModeState::NotYetKnown, "not yet known"},
        {CalibrationModeState::Absent, "absent"},
        {CalibrationModeState::Present, "present"},
    }};
static_assert(base::tabled_in_order(calibration_mode_state_texts, CalibrationModeState::Present));
[[nodiscard]] constexpr std::string_view to_string(CalibrationModeState state) {
    return base::text_in(calibration_mode_state_texts, state);
}

// The boot meta version pair read from the unit's flash.
struct BootMetaVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(BootMetaVersion, BootMetaVersion) = default;
};

// The three states of an opened unit that are written after the open, each
// under one lock. Thread-safe.
class LateStates {
public:
    [[nodiscard]] CalibrationModeState calibration_mode() const;
    void set_calibration_mode(CalibrationModeState state);

    // Outer nullopt: not yet known; inner nullopt: the unit has none.
    [[nodiscard]] std::optional<std::optional<BootMetaVersion>> boot_meta_version() const;
    void set_boot_meta_version(std::optional<BootMetaVersion> version);

    // The length of the last calibration record read; when present it takes
    // the place of the capabilities' calibration_len.
    [[nodiscard]] std::optional<std::uint16_t> calibration_length() const;
    void set_calibration_length(std::uint16_t length);

private:
    mutable std::mutex mutex_;
    CalibrationModeState calibration_mode_ = CalibrationModeState::NotYetKnown;
    std::optional<std::optional<BootMetaVersion>> boot_meta_version_;
    std::optional<std::uint16_t> calibration_length_;
};

// Everything but the late states is fixed at open. Copies share the claimed
// interface and the late states; the interface is released when the last
// holder (a copy, or an operation in flight) drops it.
struct Device {
    capability::Capabilities capabilities; // after the connect summary's feature bits
    std::optional<dsp_protocol::FactoryFingerprint> factory_fingerprint;
    dsp_protocol::SerialNumber serial_number;
    // The known release whose fingerprint matched; static storage.
    const FactoryRelease* factory_release = nullptr;
    std::optional<dsp_protocol::UpgradeStatus> upgrade_status;
    std::optional<capability::SelfResetRecord> self_reset;
    dsp_protocol::FwVersion firmware;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    bool requires_restart = false; // false when the unit is not asked
    std::uint8_t mode_byte = 0;    // 0 when the unit is not asked
    std::optional<usb::UsbSpeed> link_speed;
    transport::InterfaceHandle interface;
    std::shared_ptr<LateStates> late = std::make_shared<LateStates>();
};

// "FactoryFingerprint { size: 241664, crc: 2608464355, first_user_sector: 64 }".
[[nodiscard]] std::string debug_text(const dsp_protocol::FactoryFingerprint& fingerprint);

} // namespace dsp_device::device
