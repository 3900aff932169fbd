/*
 * Holds device facts that are learned late, behind one mutex. Getters return copies, so no
 * reference escapes the lock. Each call locks by itself, so a read followed by a set is not one
 * atomic step.
 */
#include "dsp_device/device/device.h"

#include <fmt/format.h>

namespace dsp_device::device {

CalibrationModeState LateStates::calibration_mode() const {
    std::lock_guard lock(mutex_);
    return calibration_mode_;
}

void LateStates::set_calibration_mode(CalibrationModeState state) {
    std::lock_guard lock(mutex_);
    calibration_mode_ = state;
}

std::optional<std::optional<BootMetaVersion>> LateStates::boot_meta_version() const {
    std::lock_guard lock(mutex_);
    return boot_meta_version_;
}

// Storing an empty version still fills the outer optional, so boot_meta_version() then reports
// "looked, found none" instead of "not looked yet".
void LateStates::set_boot_meta_version(std::optional<BootMetaVersion> version) {
    std::lock_guard lock(mutex_);
    boot_meta_version_ = version;
}

std::optional<std::uint16_t> LateStates::calibration_length() const {
    std::lock_guard lock(mutex_);
    return calibration_length_;
}

void LateStates::set_calibration_length(std::uint16_t length) {
    std::lock_guard lock(mutex_);
    calibration_length_ = length;
}

std::string debug_text(const dsp_protocol::FactoryFingerprint& f) {
    return fmt::format("FactoryFingerprint {{ size: {}, crc: {}, first_user_sector: {} }}", f.size,
                       f.crc, f.first_user_sector);
}

} // namespace dsp_device::device
