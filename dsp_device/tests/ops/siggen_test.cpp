/*
 * Checks the signal generator calls down to the exact bytes on the wire, in the two forms the
 * firmware can speak. The siggen_v2 capability selects the 14-byte wide form, which carries
 * frequency and level as numbers, or the 7-byte narrow one, which has only a code for the level. A
 * step the chosen form cannot express is refused before a transfer is made. Where a step does go
 * out, arming comes first and so takes index 0 of the recorded controls.
 */
#include "dsp_device/capability/siggen.h"
#include "ops_fixture.h"

namespace dsp_device::ops_test {
namespace {

using namespace capability;
using device::DeviceError;

const std::string old_text =
    "this firmware's signal generator has only full-scale and -60 dBFS levels and no arbitrary "
    "frequency; it predates Tarvik ae18c4e and wants reflashing";

class Siggen : public OpsFixture {
protected:
    // A unit with the older, narrow generator.
    void open_narrow() {
        open();
        // Capability, firmware behaviour and the 17-byte state must change together, and after
        // open(), which sets up a fresh unit.
        device.capabilities.siggen_v2 = false;
        fw->siggen_v2 = false;
        fw->siggen_state.assign(17, 0);
    }
};

TEST_F(Siggen, AWideStepIsSentAsGivenAndReadBack) {
    ASSERT_TRUE(run(siggen_arm(device)));
    SiggenStep step;
    step.frequency = 997000;
    step.level = 0x20000000;
    step.frequency_mode = 2;
    step.rate = 1;
    step.channels = 2;
    ASSERT_TRUE(run(siggen_play(device, step)));
    const auto c = unit->traffic().controls();
    EXPECT_EQ(c[0].data, (base::Bytes{0x53, 0x49, 0x47, 0x4E}));
    // Frequency and level are little-endian: 997000 is 0x000F3688 and goes out as 88 36 0F 00.
    EXPECT_EQ(c[1].data, (base::Bytes{1, 1, 2, 0, 2, 0, 0x88, 0x36, 0x0F, 0, 0, 0, 0, 0x20}));
    auto state = run(siggen_read_state(device));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->enabled);
    EXPECT_EQ(state->frequency, 997000u);
    EXPECT_EQ(state->level, 0x20000000u);
    EXPECT_EQ(state->actual_rate, 192000u);
    EXPECT_EQ(state->channels, 2);
    ASSERT_TRUE(run(siggen_stop(device)));
    EXPECT_FALSE(run(siggen_read_state(device))->enabled);
}

TEST_F(Siggen, RefusalsSendNothing) {
    SiggenStep jtest;
    jtest.waveform = 1;
    jtest.level = siggen_minus_60_dbfs;
    auto played = run(siggen_play(device, jtest));
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error(), DeviceError(DeviceError::RefusedParameters{
                                  "a J-Test waveform is only defined at full scale"}));
    open_narrow();
    played = run(siggen_play(device, jtest)); // the J-Test check comes first
    EXPECT_EQ(played.error(), DeviceError(DeviceError::RefusedParameters{
                                  "a J-Test waveform is only defined at full scale"}));
    SiggenStep half;
    half.level = 0x20000000;
    SiggenStep arbitrary;
    arbitrary.frequency_mode = 2;
    for (const auto& s : {half, arbitrary}) {
        played = run(siggen_play(device, s));
        ASSERT_FALSE(played);
        EXPECT_EQ(played.error(), DeviceError(DeviceError::RefusedParameters{old_text}));
    }
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Siggen, TheNarrowFormCarriesLevelCodes) {
    open_narrow();
    ASSERT_TRUE(run(siggen_arm(device)));
    SiggenStep step;
    step.frequency_mode = 1;
    ASSERT_TRUE(run(siggen_play(device, step)));
    step.level = siggen_minus_60_dbfs;
    step.waveform = 0;
    ASSERT_TRUE(run(siggen_play(device, step)));
    const auto c = unit->traffic().controls();
    EXPECT_EQ(c[1].data, (base::Bytes{1, 0, 1, 0, 0, 0, 0}));
    // Only the fifth byte differs: full scale is code 0 and -60 dBFS code 1.
    EXPECT_EQ(c[2].data, (base::Bytes{1, 0, 1, 0, 1, 0, 0}));
    auto state = run(siggen_read_state(device));
    ASSERT_TRUE(state) << state.error().to_string();
    EXPECT_EQ(state->level, siggen_minus_60_dbfs);
    EXPECT_EQ(unit->traffic().controls().back().setup.length, 17);

    // Byte 5 of the state reply is the level code; 2 has no wide level to be turned into.
    fw->siggen_state[5] = 2;
    state = run(siggen_read_state(device));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error(),
              DeviceError(DeviceError::Decode{
                  "signal generator reported level 2, which the narrow wire has no value for"}));
}

TEST_F(Siggen, AStateReplyOfTheWrongLengthIsRefused) {
    // The capability still says wide, so 20 bytes are expected; 17 would be a valid narrow length,
    // but the form is not guessed from the length.
    fw->siggen_state.resize(17);
    auto state = run(siggen_read_state(device));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().to_string(), "unexpected length: expected 20, got 17");
}

} // namespace
} // namespace dsp_device::ops_test
