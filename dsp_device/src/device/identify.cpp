/*
 * Turns a USB enumeration record into model, serial number and firmware version, or into the
 * reason the open is refused, using only the fields of the record.
 */
#include "dsp_device/device/identify.h"

namespace dsp_device::device {

base::Result<Identity, OpenError> identify(const usb::EnumerationRecord& record) {
    using dsp_protocol::Model;
    const auto model = dsp_protocol::model_from_usb_ids(record.vendor_id, record.product_id);
    if (!model || !record.serial_number)
        return base::Err(OpenError(OpenError::NotRecognised{}));
    const auto serial = dsp_protocol::parse_serial_number(*record.serial_number);
    if (!serial || (record.device_release >> 8) != 1)
        return base::Err(OpenError(OpenError::NotRecognised{}));
    const auto firmware = dsp_protocol::fw_version_from_bcd_device(record.device_release);
    if (*model == Model::Kestavo4)
        return base::Err(OpenError(OpenError::UnsupportedModel{*model}));
    // The high byte is 1 by now, so release 0x019F passes and 0x01A0 is refused as too new.
    if ((record.device_release & 0xFF) > 0x9F)
        return base::Err(
            OpenError(OpenError::FirmwareTooNew{*model, firmware, newest_kestavo8_firmware}));
    return Identity{*model, *serial, firmware};
}

} // namespace dsp_device::device
