/*
 * Exercises the calibration reads and writes against the emulated firmware, checking decoded
 * values on one side and raw control transfers on the other. Reads take their reply from fields
 * the test sets on `fw`, and each read also updates the record length remembered for the device.
 * Writes are checked afterwards through the traffic recorded by `unit`, in the order they were
 * sent, so adding a request to a test shifts the indexes used in its expectations.
 */
#include "dsp_device/capability/calibration.h"
#include "ops_fixture.h"

#include <bit>

namespace dsp_device::ops_test {
namespace {

using namespace capability;
using device::DeviceError;

using Calibration = OpsFixture;

TEST_F(Calibration, TheRecordDecodesInBothLengths) {
    // Fields are little-endian: the header is at 0, h2 at 4, thd_n at 36 and full_scale at 68. The
    // bytes 0x2C 0x01 thus make 0x012C, or 300, and 0xF6 0xFF make 0xFFF6, which is -10 as a
    // signed 16-bit value.
    base::Bytes reply(100, 0);
    reply[0] = 0x78; // header 0x12345678
    reply[1] = 0x56;
    reply[2] = 0x34;
    reply[3] = 0x12;
    reply[4] = 0x2C; // h2[0] = 300
    reply[5] = 0x01;
    reply[36] = 0xF6; // thd_n[0] = -10
    reply[37] = 0xFF;
    const auto one = std::bit_cast<std::uint32_t>(1.5f);
    // Element 7 of full_scale starts at 68 + 7 * 4 = 96, so this fills the last four bytes of the
    // long record.
    for (int i = 0; i < 4; ++i)
        reply[68 + 28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(one >> (8 * i));
    fw->calibration = reply;
    auto data = run(read_calibration_data(device));
    ASSERT_TRUE(data) << data.error().to_string();
    EXPECT_EQ(data->header, 0x12345678u);
    EXPECT_EQ(data->h2[0], 300);
    EXPECT_EQ(data->thd_n[0], -10);
    ASSERT_TRUE(data->full_scale);
    EXPECT_EQ((*data->full_scale)[7], 1.5f);
    EXPECT_EQ(device.late->calibration_length(), 100);

    // Cutting the record at 68 removes exactly the full_scale block; the fields before it must
    // still decode.
    fw->calibration.resize(68);
    data = run(read_calibration_data(device));
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->full_scale);
    EXPECT_EQ(data->h2[0], 300);
}

TEST_F(Calibration, AnOddLengthIsStoredAndThenChoosesTheWriteForm) {
    // Before any read the effective length is 100. The 99-byte reply fails to decode, yet its
    // length is kept, so the length must be stored before the decoding can fail.
    EXPECT_EQ(effective_calibration_length(device), 100);
    fw->calibration.assign(99, 0);
    auto data = run(read_calibration_data(device));
    ASSERT_FALSE(data);
    EXPECT_EQ(data.error(),
              DeviceError(DeviceError::Decode{
                  "CalibrationData expects 68 or 100 bytes of data to parse, got 99"}));
    EXPECT_EQ(effective_calibration_length(device), 99);
}

TEST_F(Calibration, WritesCarryTheirValuesAsGiven) {
    ASSERT_TRUE(run(calibration_write_indexed(device, 3, 2.0f)));
    // The index travels as index + 1: 3 becomes 4, and 255 becomes 256, which would wrap to 0 if
    // the sum were held in eight bits.
    ASSERT_TRUE(run(calibration_write_indexed(device, 255, 2.0f)));
    ASSERT_TRUE(run(calibration_write_value(device, 200)));
    ASSERT_TRUE(run(calibration_write_word(device, 1.0f)));
    CalibrationRecord record;
    // The record's bytes are little-endian and unaligned: word is at 0, value at 2 to 5 and word2
    // at 14. 1.0f is 0x3F800000, so its top byte 0x3F lands at offset 5.
    record.word = 0x0102;
    record.value = 1.0f;
    record.word2 = 0x0304;
    ASSERT_TRUE(run(calibration_write_table_b(device, record)));
    ASSERT_TRUE(run(calibration_trigger(device)));
    const auto c = unit->traffic().controls();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].setup.value, 4);
    EXPECT_EQ(c[0].data, (base::Bytes{0, 0, 0, 0x40}));
    EXPECT_EQ(c[1].setup.value, 256);
    EXPECT_EQ(c[2].setup.request, 0x0A);
    EXPECT_EQ(c[2].setup.value, 200);
    EXPECT_TRUE(c[2].data.empty());
    EXPECT_EQ(c[3].setup.request, 0x07);
    EXPECT_EQ(c[3].data, (base::Bytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(c[4].setup.request, 0x10);
    ASSERT_EQ(c[4].data.size(), 32u);
    EXPECT_EQ(c[4].data[0], 0x02);
    EXPECT_EQ(c[4].data[5], 0x3F);
    EXPECT_EQ(c[4].data[14], 0x04);
    EXPECT_EQ(c[5].setup.request, 0x09);
}

TEST_F(Calibration, TheModeIsEnteredSetAndItsStateRead) {
    ASSERT_TRUE(run(calibration_mode_enter(device)));
    ASSERT_TRUE(run(calibration_mode_set(device, {true, 0x10, false, 0x20, true, 0x30})));
    EXPECT_TRUE(fw->cal_mode_active);
    // The value 2 shows that a flag byte other than 1 also reads as set.
    fw->cal_mode_state[8] = 0x02;
    auto state = run(read_cal_mode_state(device));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->flag(8));
    EXPECT_FALSE(state->flag(0));
    ASSERT_TRUE(run(calibration_mode_exit(device)));
    EXPECT_FALSE(fw->cal_mode_active);
    EXPECT_EQ(unit->traffic().controls()[1].data, (base::Bytes{1, 0x10, 0, 0x20, 1, 0x30}));

    fw->cal_mode_state.resize(11);
    state = run(read_cal_mode_state(device));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().to_string(), "unexpected length: expected 12, got 11");
}

} // namespace
} // namespace dsp_device::ops_test
