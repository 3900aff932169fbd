/*
 * Carries the calibration traffic between host and unit, one vendor request per function. Writes
 * encode their argument to bytes and pass through `send`, while the two reads use
 * `detail::request_in` and turn the reply into a typed value. Reading the calibration data also
 * records the reply's size in the shared `device.late`, which `effective_calibration_length` then
 * prefers over the capability table. The functions are coroutines holding references, so the
 * device and any record must stay alive until the awaited call finishes.
 */
#include "dsp_device/capability/calibration.h"

#include "base/bytes.h"
#include "op_support.h"

#include <bit>

namespace dsp_device::capability {

using detail::DeviceResult;
using device::DeviceError;

namespace {

// Sends the float's bit pattern, not a rounded integer: 1.0f goes out as the four bytes of
// 0x3F800000.
base::Bytes float_bytes(float value) {
    base::ByteBuilder w;
    w.put<std::uint32_t>(std::bit_cast<std::uint32_t>(value));
    return std::move(w).take();
}

// Takes `data` by value so that the bytes live in this coroutine's frame until the request ends;
// the transport needs its data stage alive that long.
asio::awaitable<DeviceResult<void>> send(const device::Device& device, transport::Request request,
                                         std::uint16_t value, base::Bytes data) {
    co_return co_await detail::request_out(device, request, value, data);
}

} // namespace

// Fields are appended one by one rather than copied from the struct, so compiler padding never
// reaches the wire. The order of the appends is the record's layout, and tables A, B and C all
// share it.
base::Bytes encode_calibration_record(const CalibrationRecord& r) {
    base::ByteBuilder w;
    w.put<std::uint16_t>(r.word);
    w.put<std::uint32_t>(std::bit_cast<std::uint32_t>(r.value));
    for (auto b : r.bytes_a)
        w.put<std::uint8_t>(b);
    w.put<std::uint16_t>(r.word2);
    for (auto b : r.bytes_b)
        w.put<std::uint8_t>(b);
    return std::move(w).take();
}

// Always six bytes, each cast field followed by its plain byte; reordering them changes what is
// sent.
base::Bytes encode_cal_mode_record(const CalModeRecord& r) {
    return {static_cast<std::uint8_t>(r.a), r.x, static_cast<std::uint8_t>(r.b), r.y,
            static_cast<std::uint8_t>(r.c), r.z};
}

asio::awaitable<DeviceResult<CalibrationData>> read_calibration_data(const device::Device& device) {
    BASE_CO_TRY(const auto bytes,
                co_await detail::request_in(device, transport::Request::GetCalibrationData, 0,
                                            dsp_protocol::calibration_data_long_length));
    // Recorded before parsing, so the length is kept even when the decode below fails. The request
    // asks for the long form, and a unit may answer with fewer bytes; the size received is what
    // counts.
    device.late->set_calibration_length(static_cast<std::uint16_t>(bytes.size()));
    auto data = dsp_protocol::parse_calibration_data(bytes);
    if (!data)
        co_return base::Err(DeviceError(DeviceError::Decode{data.error().to_string()}));
    co_return std::move(data).value();
}

// Until a calibration read has stored a length, this falls back to the table's value, for example
// 68 for firmware 1.4 or 100 for 1.9.
std::uint16_t effective_calibration_length(const device::Device& device) {
    return device.late->calibration_length().value_or(device.capabilities.calibration_len);
}

asio::awaitable<DeviceResult<void>> calibration_write_word(const device::Device& device,
                                                           float value) {
    co_return co_await send(device, transport::Request::SetCalibrationWord, 0, float_bytes(value));
}
// The index travels one higher in the request's value field: 0 is sent as 1, and 255 as 256,
// because the sum is computed as an int and does not wrap at eight bits.
asio::awaitable<DeviceResult<void>> calibration_write_indexed(const device::Device& device,
                                                              std::uint8_t index, float value) {
    co_return co_await send(device, transport::Request::SetCalibrationIndexed,
                            static_cast<std::uint16_t>(index + 1), float_bytes(value));
}
asio::awaitable<DeviceResult<void>> calibration_write_table(const device::Device& device,
                                                            const CalibrationRecord& record) {
    co_return co_await send(device, transport::Request::SetCalibrationTable, 0,
                            encode_calibration_record(record));
}
asio::awaitable<DeviceResult<void>> calibration_write_table_b(const device::Device& device,
                                                              const CalibrationRecord& record) {
    co_return co_await send(device, transport::Request::SetCalibrationTableB, 0,
                            encode_calibration_record(record));
}
asio::awaitable<DeviceResult<void>> calibration_write_table_c(const device::Device& device,
                                                              const CalibrationRecord& record) {
    co_return co_await send(device, transport::Request::SetCalibrationTableC, 0,
                            encode_calibration_record(record));
}
asio::awaitable<DeviceResult<void>> calibration_trigger(const device::Device& device) {
    co_return co_await send(device, transport::Request::CalibrationTrigger, 0, {});
}
// The byte goes in the request's value field, so there is no data stage.
asio::awaitable<DeviceResult<void>> calibration_write_value(const device::Device& device,
                                                            std::uint8_t value) {
    co_return co_await send(device, transport::Request::SetCalibrationValue, value, {});
}

asio::awaitable<DeviceResult<void>> calibration_mode_enter(const device::Device& device) {
    // Written in place: g++ 12 sees a fresh builder's first append as an
    // overflow of its empty buffer.
    base::Bytes word(sizeof(std::uint32_t));
    (void)base::ByteWriter(word).write_at<std::uint32_t>(0, cal_mode_arming_word);
    // The buffer is exactly the size of the word written at offset 0, which is why the write's
    // result can be ignored.
    co_return co_await send(device, transport::Request::CalModeEnter, 0, std::move(word));
}
asio::awaitable<DeviceResult<void>> calibration_mode_set(const device::Device& device,
                                                         const CalModeRecord& record) {
    co_return co_await send(device, transport::Request::CalModeSet, 0,
                            encode_cal_mode_record(record));
}
asio::awaitable<DeviceResult<void>> calibration_mode_exit(const device::Device& device) {
    co_return co_await send(device, transport::Request::CalModeExit, 0, {});
}

asio::awaitable<DeviceResult<CalModeState>> read_cal_mode_state(const device::Device& device) {
    BASE_CO_TRY(auto reply,
                co_await detail::request_in(device, transport::Request::CalModeGetState, 0, 12));
    // The exact length is checked before the copy, since the copy takes its count from the reply.
    // An 8-byte answer gives UnexpectedLength{12, 8} and no state.
    if (reply.size() != 12)
        co_return base::Err(DeviceError(DeviceError::UnexpectedLength{12, reply.size()}));
    CalModeState state;
    std::copy(reply.begin(), reply.end(), state.raw.begin());
    co_return state;
}

} // namespace dsp_device::capability
