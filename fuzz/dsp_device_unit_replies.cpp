// The replies a unit sends to the reads of calibration data, the
// calibration-mode state, the signal generator's state and the settings page,
// from an emulated unit that answers with the input's bytes. Each read either
// decodes or fails with a device error; nothing may crash or read out of
// bounds.
//
// Input: byte 0 picks the firmware (and so the widening of the settings
// page), byte 1 the settings page's reply length and byte 2 its overview
// byte; the rest is cut into the three raw replies by bytes 3 and 4.
#include "base/async/runtime.h"
#include "dsp_device/capability/calibration.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/capability/siggen.h"
#include "dsp_device/device/device.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/transport/constants.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace dsp_device;

constexpr dsp_protocol::FwVersion firmwares[] = {{1, 1}, {1, 5}, {1, 7}, {1, 9}};

base::Bytes take(const std::uint8_t*& at, const std::uint8_t* end, std::size_t n) {
    n = std::min<std::size_t>(n, static_cast<std::size_t>(end - at));
    base::Bytes out(at, at + n);
    at += n;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const auto firmware = firmwares[data[0] % 4];
    auto bus = std::make_shared<emulator::Bus>();
    auto unit = emulator::Unit::kestavo8(firmware);
    auto fw = emulator::install_firmware(*unit);
    fw->settings_reply_len = data[1] % 16;
    fw->overview_raw = data[2];
    const std::uint8_t* at = data + 5;
    const std::uint8_t* end = data + size;
    fw->calibration = take(at, end, data[3] % 128);
    fw->cal_mode_state = take(at, end, data[4] % 32);
    fw->siggen_state = take(at, end, static_cast<std::size_t>(end - at));

    const auto record = bus->plug(unit);
    device::Device device;
    device.capabilities = capability::capabilities_for(dsp_protocol::Model::Kestavo8, firmware);
    device.serial_number = *dsp_protocol::parse_serial_number("0123456789ABCDEF");
    device.firmware = firmware;
    device.link_speed = usb::UsbSpeed::High;
    auto opened = bus->open_interface(record, transport::configurator_interface);
    if (!opened)
        __builtin_trap();
    device.interface = std::move(*opened);

    base::Runtime rt{base::RuntimeOptions{.clock = base::ClockKind::Virtual}};
    (void)rt.block_on(capability::read_calibration_data(device));
    (void)rt.block_on(capability::read_cal_mode_state(device));
    (void)rt.block_on(capability::siggen_read_state(device));
    (void)rt.block_on(capability::read_settings_page(device));
    return 0;
}
