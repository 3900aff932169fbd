/*
 * Controls the device's signal generator: arm, play, stop and read the state. Two wire layouts
 * exist, chosen by the siggen_v2 capability, and siggen_play and siggen_read_state must agree on
 * them. The wide layout carries the level as a full value, while the narrow one has only a
 * one-byte code for two levels.
 */
#include "dsp_device/capability/siggen.h"

#include "base/bytes.h"
#include "op_support.h"

#include <fmt/format.h>

namespace dsp_device::capability {

using detail::DeviceResult;
using device::DeviceError;

asio::awaitable<DeviceResult<void>> siggen_arm(const device::Device& device) {
    base::ByteBuilder w;
    w.put<std::uint32_t>(siggen_arming_word);
    const auto data = std::move(w).take();
    co_return co_await detail::request_out(device, transport::Request::SiggenArm, 0, data);
}

asio::awaitable<DeviceResult<void>> siggen_play(const device::Device& device, SiggenStep s) {
    // Applies to both layouts, so it is tested before the layout is chosen.
    if (s.waveform != 0 && s.level != siggen_full_scale)
        co_return base::Err(DeviceError(
            DeviceError::RefusedParameters{"a J-Test waveform is only defined at full scale"}));
    base::ByteBuilder w;
    if (device.capabilities.siggen_v2) {
        w.put(s.lead).put(s.rate).put(s.frequency_mode).put(s.fft_length).put(s.channels);
        w.put(s.waveform).put(s.frequency).put(s.level);
    } else {
        // The narrow layout has no frequency field and only two level codes. Refusing here
        // prevents a step from playing differently from what was asked.
        const bool known_level = s.level == siggen_full_scale || s.level == siggen_minus_60_dbfs;
        if (!known_level || s.frequency_mode == 2)
            co_return base::Err(DeviceError(DeviceError::RefusedParameters{
                "this firmware's signal generator has only full-scale and -60 dBFS levels and no "
                "arbitrary frequency; it predates Tarvik ae18c4e and wants reflashing"}));
        const std::uint8_t level_code = s.level == siggen_full_scale ? 0 : 1;
        // The level code sits before the channels here, whereas the wide layout puts the level
        // last.
        w.put(s.lead).put(s.rate).put(s.frequency_mode).put(s.fft_length).put(level_code);
        w.put(s.channels).put(s.waveform);
    }
    const auto data = std::move(w).take();
    co_return co_await detail::request_out(device, transport::Request::SiggenPlay, 0, data);
}

asio::awaitable<DeviceResult<void>> siggen_stop(const device::Device& device) {
    co_return co_await detail::request_out(device, transport::Request::SiggenStop, 0);
}

asio::awaitable<DeviceResult<SiggenState>> siggen_read_state(const device::Device& device) {
    const bool wide = device.capabilities.siggen_v2;
    // Both layouts share bytes 0 to 4 and the words at 8 and 12. At offset 16 the wide one has a
    // four-byte level, ending at 20, and the narrow one a single waveform byte, ending at 17.
    const std::uint16_t length = wide ? 20 : 17;
    BASE_CO_TRY(const auto b,
                co_await detail::request_in(device, transport::Request::SiggenGetState, 0, length));
    // The exact length keeps every fixed index and value() call below within the reply.
    if (b.size() != length)
        co_return base::Err(DeviceError(DeviceError::UnexpectedLength{length, b.size()}));
    base::ByteReader r(b);
    SiggenState st;
    st.armed = b[0] != 0;
    st.enabled = b[1] != 0;
    st.rate = b[2];
    st.frequency_mode = b[3];
    st.fft_length = b[4];
    st.actual_rate = r.u32_at(8).value();
    st.frequency = r.u32_at(12).value();
    if (wide) {
        st.channels = b[5];
        st.host_streaming = b[6] != 0;
        st.waveform = b[7];
        st.level = r.u32_at(16).value();
    } else {
        // Reverses the code siggen_play sends: 0 is full scale, 1 is -60 dBFS.
        if (b[5] > 1)
            co_return base::Err(DeviceError(DeviceError::Decode{fmt::format(
                "signal generator reported level {}, which the narrow wire has no value for",
                b[5])}));
        st.level = b[5] == 0 ? siggen_full_scale : siggen_minus_60_dbfs;
        st.channels = b[6];
        st.host_streaming = b[7] != 0;
        st.waveform = b[16];
    }
    co_return st;
}

} // namespace dsp_device::capability
