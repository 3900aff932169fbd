/*
 * Maps a USB speed value to a fixed word for display; a value matching none of the five cases
 * yields "Unknown".
 */
#include "dsp_device/usb/speed.h"

namespace dsp_device::usb {

std::string_view speed_name(UsbSpeed speed) {
    switch (speed) {
    case UsbSpeed::Low:
        return "Low";
    case UsbSpeed::Full:
        return "Full";
    case UsbSpeed::High:
        return "High";
    case UsbSpeed::Super:
        return "Super";
    case UsbSpeed::SuperPlus:
        return "SuperPlus";
    }
    return "Unknown";
}

} // namespace dsp_device::usb
