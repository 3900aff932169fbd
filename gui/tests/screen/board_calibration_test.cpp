/*
 * Checks that a raw calibration record decodes into typed values and that those values survive the
 * path to the board page's text. A helper builds a record with a different number in each integer
 * slot, so a swapped or shifted channel shows up in the comparison.
 */
#include "gui/screen/normal_mode/board_calibration.h"

#include <bit>
#include <gtest/gtest.h>

namespace merovane::screen::normal_mode {
namespace {

dsp_device::capability::CalibrationData record(bool long_form) {
    dsp_device::capability::CalibrationData d;
    d.header = std::bit_cast<std::uint32_t>(2.125F);
    for (std::size_t i = 0; i < 8; ++i) {
        d.h2[i] = static_cast<std::uint16_t>(0xFFFF - i); // -1, -2, ... when signed
        d.h3[i] = static_cast<std::uint16_t>(100 + i);
        d.thd_n[i] = static_cast<std::int16_t>(-1100 - static_cast<int>(i));
        d.dnr[i] = static_cast<std::uint16_t>(1200 + i);
    }
    // The short form leaves full_scale unset. In the long form slot 2 is deliberately 0, which the
    // page prints as "never measured".
    if (long_form)
        d.full_scale = std::array<float, 8>{1.5F, 2.0F, 0.0F, 3.0F, 4.0F, 5.0F, 6.0F, 7.0F};
    return d;
}

TEST(BoardCalibration, BothFormsCarryTheDomainVoltageOnlyTheLongOneChannelVoltages) {
    for (bool long_form : {false, true}) {
        const auto c = board_calibration_from(record(long_form));
        EXPECT_FLOAT_EQ(c.domain_0_full_scale, 2.125F);
        EXPECT_EQ(c.per_channel_full_scale, long_form);
        EXPECT_FLOAT_EQ(c.full_scale[0], long_form ? 1.5F : 0.0F);
        EXPECT_EQ(c.h2[0], -1);
        EXPECT_EQ(c.h2[7], -8);
        EXPECT_EQ(c.h3[7], 107);
        EXPECT_EQ(c.thd_n[3], -1103);
        EXPECT_EQ(c.dnr[7], 1207);
    }
}

// The third row should read slot 2: 0xFFFF - 2 is -3 when signed, H3 is 100 + 2, and -1102 and
// 1202 are tenths of a dB.
TEST(BoardCalibration, ChannelsOfTheBoardPageReadTheirStaggeredSlot) {
    const auto page = telemetry::board_page(
        telemetry::connect_diagnostics_from(dsp_protocol::ConnectSummary{},
                                            board_calibration_from(record(true))),
        dsp_protocol::Model::Kestavo8);
    // Output 2 lives in calibration slot 2 on the eight-output board.
    ASSERT_GE(page.calibration_rows.size(), 3U);
    EXPECT_EQ(page.calibration_rows[0].value[0].text, "2.125 V");
    EXPECT_EQ(page.calibration_rows[2].value[0].text,
              "H2 -3   H3 102   THD+N -110.2 dB   DNR 120.2 dB   FS never measured");
}

} // namespace
} // namespace merovane::screen::normal_mode
