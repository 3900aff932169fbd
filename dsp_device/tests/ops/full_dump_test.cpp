/*
 * Checks reading a unit's whole flash, deciding whether a unit is eligible for that read, and
 * resetting a unit, all against emulated firmware. A test sets up fw, unit or device, runs an
 * operation to its end, then compares the result with the recorded USB traffic. open() replaces
 * unit, fw and device, so flash contents, faults and capabilities must be set after it. Time is
 * virtual, so the 15 s and 750 ms waits are measured without really passing.
 */
#include "base/log_capture.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/emulator/fault.h"
#include "ops_fixture.h"

namespace dsp_device::ops_test {
namespace {

using namespace capability;
using namespace std::chrono_literals;
using device::DeviceError;

using FullDump = OpsFixture;

TEST_F(FullDump, TheWholeFlashArrivesInOneRead) {
    fw->flash.assign(full_dump_size, 0);
    // The i >> 12 term makes neighbouring 4096-byte blocks differ, so a block read twice or out of
    // place shows up: i * 7 alone stores 0 at both 0 and 4096, while the sum stores 0 and 1.
    for (std::size_t i = 0; i < fw->flash.size(); ++i)
        fw->flash[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    auto dump = run(read_full_dump(device));
    ASSERT_TRUE(dump) << dump.error().to_string();
    EXPECT_EQ(*dump, fw->flash);
    EXPECT_EQ(unit->traffic().controls()[0].setup.bytes(),
              (std::array<std::uint8_t, 8>{0xC1, 0xFF, 0, 0, 2, 0, 1, 0}));
}

TEST_F(FullDump, ADumpThatEndsEarlyIsATransportFailure) {
    fw->dump_length = 1048576;
    auto [dump, took] = timed(read_full_dump(device));
    ASSERT_FALSE(dump);
    EXPECT_TRUE(dump.error().get_if<DeviceError::Transport>()->is_timed_out());
    EXPECT_GE(took, 15s);
}

class Inspect : public OpsFixture {
protected:
    void open_16(std::uint8_t a, std::uint8_t b, std::uint8_t finish) {
        open({1, 6});
        fw->flash.assign(full_dump_size, 0xFF);
        fw->flash[0x3FF00] = a;
        fw->flash[0x3FF01] = b;
        fw->flash[0x3FFFF] = finish;
    }
    std::size_t dumps() const {
        std::size_t n = 0;
        for (auto r : unit->traffic().requests())
            n += r == 0xFF;
        return n;
    }
};

TEST_F(Inspect, EligibleWithTheCapabilityOrTheFinishedBootMetaVersion) {
    // 1.9 has table C: eligible, nothing read.
    EXPECT_TRUE(run(inspect_full_dump(device.capabilities, device)));
    open({1, 4});
    EXPECT_FALSE(run(inspect_full_dump(device.capabilities, device)));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);

    struct Case {
        std::uint8_t a, b, finish;
        bool eligible;
    };
    // Eligibility needs the two version bytes to be 1, 6 and the finish byte to be 0; the last
    // three cases each break one of these conditions.
    for (const auto& c : {Case{1, 6, 0, true}, Case{1, 6, 0xFF, false}, Case{0, 0, 0, false},
                          Case{1, 7, 0, false}}) {
        open_16(c.a, c.b, c.finish);
        EXPECT_EQ(run(inspect_full_dump(device.capabilities, device)), c.eligible);
        // The second inspection reuses the first result.
        EXPECT_EQ(run(inspect_full_dump(device.capabilities, device)), c.eligible);
        EXPECT_EQ(dumps(), 1u);
    }
}

TEST_F(Inspect, AFailedDumpIsCachedAsNotEligible) {
    open_16(1, 6, 0);
    // Only the first dump request stalls. A second one would get through and find eligible
    // contents, so the second false shows that the failure was kept.
    unit->add_fault(emulator::on_nth_request(0xFF, 1, emulator::fault::Stall{}));
    EXPECT_FALSE(run(inspect_full_dump(device.capabilities, device)));
    EXPECT_FALSE(run(inspect_full_dump(device.capabilities, device)));
    EXPECT_EQ(dumps(), 1u);
}

using Reset = OpsFixture;

TEST_F(Reset, StallsAreRetriedTheExactNumberOfTimes) {
    fw->reset_stalls = 3;
    auto [reset, took] = timed(reset_device(device));
    ASSERT_TRUE(reset) << reset.error().to_string();
    EXPECT_EQ(fw->restarts, 1u);
    // Three stalls cost three waits of 250 ms, and the fourth request is accepted.
    EXPECT_EQ(took, 750ms);
    const auto r = requests();
    EXPECT_EQ(std::count(r.begin(), r.end(), 0x1D), 4);

    unit->traffic().clear();
    fw->reset_stalls = 1000;
    auto refused = run(reset_device(device));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), DeviceError(DeviceError::RestartRefused{}));
    const auto r2 = requests();
    // The first request plus 20 retries, after which the stall is reported as RestartRefused.
    EXPECT_EQ(std::count(r2.begin(), r2.end(), 0x1D), 21);
}

TEST_F(Reset, AFailedUpgradeBlocksTheResetAndOtherFailuresEndIt) {
    device.capabilities.upgrade_status = true;
    unit->state().upgrade_status = {6, 3, 0, 0, 0, 0, 1, 0}; // Failed
    auto reset = run(reset_device(device));
    ASSERT_FALSE(reset);
    EXPECT_EQ(reset.error(), DeviceError(DeviceError::UpgradeUnfinished{}));
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x22}));

    // An unreadable status is logged and the reset goes on.
    unit->traffic().clear();
    // Three bytes, where the readable status above has eight.
    unit->state().upgrade_status = {0, 0, 0};
    base::ScopedLogCapture logs;
    EXPECT_TRUE(run(reset_device(device)));
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x22, 0x1D}));

    unit->traffic().clear();
    unit->add_fault(emulator::on_request(0x1D, emulator::fault::Timeout{}));
    reset = run(reset_device(device));
    ASSERT_FALSE(reset);
    EXPECT_TRUE(reset.error().get_if<DeviceError::Transport>()->is_timed_out());
    // A timeout is not retried as a stall is: 0x1D appears once.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x22, 0x1D}));
}

} // namespace
} // namespace dsp_device::ops_test
