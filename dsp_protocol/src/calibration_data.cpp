#include "dsp_protocol/calibration_data.h"

#include <bit>
#include <fmt/format.h>

namespace dsp_protocol {

namespace {

// header, then four tables of eight 16-bit values, then eight floats.
static_assert(calibration_data_short_length == 4 + 4 * 8 * 2);
static_assert(calibration_data_long_length == calibration_data_short_length + 8 * 4);

// The length is checked before decoding, so an out-of-bounds read here
// means the layout below and the lengths above disagree.
template <class T>
base::Result<void, CalibrationDataLength> read_into(base::ByteReader& r, T& out,
                                                    std::size_t received) {
    auto v = r.read<T>();
    if (!v)
        return base::Err(CalibrationDataLength{received});
    out = *v;
    return {};
}

} // namespace

std::string CalibrationDataLength::to_string() const {
    return fmt::format("CalibrationData expects {} or {} bytes of data to parse, got {}",
                       calibration_data_short_length, calibration_data_long_length, received);
}

base::Result<CalibrationData, CalibrationDataLength> parse_calibration_data(base::ByteSpan reply) {
    const std::size_t n = reply.size();
    if (n != calibration_data_short_length && n != calibration_data_long_length)
        return base::Err(CalibrationDataLength{n});
    base::ByteReader r(reply);
    CalibrationData data;
    BASE_TRY(read_into(r, data.header, n));
    for (auto& v : data.h2)
        BASE_TRY(read_into(r, v, n));
    for (auto& v : data.h3)
        BASE_TRY(read_into(r, v, n));
    for (auto& v : data.thd_n)
        BASE_TRY(read_into(r, v, n));
    for (auto& v : data.dnr)
        BASE_TRY(read_into(r, v, n));
    if (n == calibration_data_long_length) {
        std::array<float, 8> fs{};
        for (auto& v : fs)
            BASE_TRY(read_into(r, v, n));
        data.full_scale = fs;
    }
    return data;
}

} // namespace dsp_protocol
