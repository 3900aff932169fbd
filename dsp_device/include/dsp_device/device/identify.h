// Identifying a unit from its enumeration record alone, before any I/O.
#pragma once

#include "base/result.h"
#include "dsp_device/device/open_error.h"
#include "dsp_device/usb/enumeration_record.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

namespace dsp_device::device {

// The newest firmware this build knows for the Kestavo-8.
inline constexpr dsp_protocol::FwVersion newest_kestavo8_firmware{1, 9};

struct Identity {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::FwVersion firmware;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// Accepts a Kestavo-8 with a readable serial number on firmware 1.x no newer
// than 1.9. Fails with NotRecognised (wrong ids, serial missing or unreadable,
// major not 1), UnsupportedModel (a Kestavo-4: this build opens only the
// Kestavo-8) or FirmwareTooNew. Pure.
[[nodiscard]] base::Result<Identity, OpenError> identify(const usb::EnumerationRecord& record);

} // namespace dsp_device::device
