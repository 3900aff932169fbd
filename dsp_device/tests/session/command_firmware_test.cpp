/*
 * Runs whole upgrade and rebase commands against the emulated unit and checks the events they
 * send, the reply and the bytes the unit ends up with. The successful runs prepare the unit with
 * announce(), pass images made by pattern() to by_event(), and split the events into progress
 * phases and the closing reply with progress_then(). Without transfer latency phases may coalesce,
 * so those tests check order through in_order_within(); with latency the full list must match. The
 * refusal tests check that neither a transfer nor a progress event takes place.
 */
#include "command_fixture.h"
#include "dsp_device/capability/firmware/upgrade.h"

#include <algorithm>
#include <vector>

namespace dsp_device::session_test {
namespace {

using namespace capability::firmware;
using device::DeviceError;
using dsp_protocol::ImageHalf;

// The i >> 9 term makes neighbouring 512-byte blocks differ. i * 31 alone repeats every 256 bytes,
// so all blocks would be equal and a swapped or repeated block would go unnoticed. With seed 1,
// block 0 starts with 1 and block 1, at i = 512, starts with 2, because 512 * 31 is a multiple of
// 256. The blocks themselves repeat after 256 of them, or 128 KiB.
base::Bytes pattern(std::size_t length, std::uint8_t seed) {
    base::Bytes b(length);
    for (std::size_t i = 0; i < length; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 9));
    return b;
}

class FirmwareCommands : public CommandFixture {
protected:
    // The unit takes announced upgrades and the recovery image update.
    void announce() {
        device.capabilities.upgrade_status = true;
        device.capabilities.announced_upgrade = true;
        device.capabilities.rebase = true;
        // The fingerprint, the unit's own summary and the image of a rebase must name the same
        // first user sector; AFailedRebaseIsAnsweredWithItsError changes only the image's.
        device.factory_fingerprint =
            dsp_protocol::FactoryFingerprint{0x3C800, 0x9B7A01E3, first_user_sector};
        unit->state().summary.factory_first_user_sector = first_user_sector;
        fw->upgrade.loader_crc = loader_crc;
        // SetUp() built the context before these changes, so the changed device has to be assigned
        // to it, or the command would run with the old capabilities.
        context->unit = device;
    }

    // The progress events before the outcome, which must come last.
    static std::vector<UpgradePhase> progress_then(const std::vector<SessionEvent>& events,
                                                   const event::CommandCompleted** completed) {
        std::vector<UpgradePhase> phases;
        EXPECT_FALSE(events.empty());
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge number on an
        // empty list.
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            const auto* p = unit_event<event::UpgradeProgress>(events[i]);
            EXPECT_NE(p, nullptr) << "event " << i << " is " << event_name(events[i]);
            if (p)
                phases.push_back(p->progress);
        }
        *completed = events.empty() ? nullptr : unit_event<event::CommandCompleted>(events.back());
        // The completed pointer points into the caller's events, so that vector must outlive it.
        // It is null when there are no events or the last one is not a completion, which is why
        // callers assert on it first.
        return phases;
    }

    static constexpr std::uint32_t first_user_sector = 0x33000;
    static constexpr std::uint32_t loader_crc = 0x1234ABCD;
};

// Whether `seen` is an in-order selection of `published`.
bool in_order_within(const std::vector<UpgradePhase>& seen,
                     const std::vector<UpgradePhase>& published) {
    // Walks both lists once. For published A, B, C and seen A, C, the index goes to 1 after A,
    // skips B, matches C and ends at 3. For seen C, A it is already 3 when A is looked up, so the
    // answer is false. An empty selection counts as in order.
    std::size_t at = 0;
    for (const auto& p : seen) {
        while (at < published.size() && !(published[at] == p))
            ++at;
        if (at == published.size())
            return false;
        // Steps past the match so that one published entry can't account for two seen ones.
        ++at;
    }
    return true;
}

TEST_F(FirmwareCommands, AnUpgradeForwardsItsPhasesBeforeTheReply) {
    announce();
    UpgradeImages images;
    images.xu316 = pattern(200000, 1);
    images.adsp = pattern(92224, 2);
    auto events = by_event(command::Upgrade{images}, 77);

    const event::CommandCompleted* completed = nullptr;
    const auto phases = progress_then(events, &completed);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 77u);
    ASSERT_TRUE(std::holds_alternative<result::Upgraded>(completed->result));
    EXPECT_FALSE(std::get<result::Upgraded>(completed->result).needs_power_cycle);

    ASSERT_FALSE(phases.empty());
    // No later phase can replace Committed, so it has to arrive even when earlier ones coalesce.
    EXPECT_EQ(phases.back(), UpgradePhase(phase::Committed{}));
    const std::vector<UpgradePhase> milestones{phase::Announced{},
                                               phase::Preparing{ImageHalf::Adsp},
                                               phase::Committing{ImageHalf::Adsp},
                                               phase::Preparing{ImageHalf::Xu316},
                                               phase::Committing{ImageHalf::Xu316},
                                               phase::Committed{}};
    // Phases published between two of the task's waits coalesce into the
    // latest (the emulated unit answers at once, so the announcement does);
    // what arrives is in order, and the phases the unit is polled in arrive.
    std::vector<UpgradePhase> without_streaming;
    // The milestones hold no Streaming entries, so one left in would fail the order check.
    for (const auto& p : phases)
        if (!std::holds_alternative<phase::Streaming>(p))
            without_streaming.push_back(p);
    EXPECT_TRUE(in_order_within(without_streaming, milestones));
    // Announced and Preparing of the XU316 half are not required here, since either may be
    // replaced by a later phase before it is forwarded.
    for (const auto& polled : {UpgradePhase(phase::Preparing{ImageHalf::Adsp}),
                               UpgradePhase(phase::Committing{ImageHalf::Adsp}),
                               UpgradePhase(phase::Committing{ImageHalf::Xu316})})
        EXPECT_NE(std::find(phases.begin(), phases.end(), polled), phases.end());
    // 92224 bytes are 180 blocks of 512 and 64 bytes more, yet the ADSP half must arrive at its
    // exact length, without padding.
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
}

// The phases a stream of `total` bytes publishes, one per 32 KiB chunk.
void add_streaming(std::vector<UpgradePhase>& phases, ImageHalf half, std::uint32_t total) {
    // For 92224 bytes this gives 0, 32768 and 65536, and the line after the loop adds 92224, so
    // four phases. None of the totals used here is a multiple of 32768, so the closing phase
    // differs from the last one of the loop.
    for (std::uint32_t sent = 0; sent <= total; sent += 32768)
        phases.push_back(phase::Streaming{half, sent, total});
    phases.push_back(phase::Streaming{half, total, total});
}

TEST_F(FirmwareCommands, WithTransferLatencyEveryPhaseOfAnUpgradeReachesTheStream) {
    // As a real unit, the emulated one now answers each transfer after a
    // while, so no two phases are published between the same two waits.
    bus->set_transfer_latency(
        emulator::TransferLatency{rt.executor(), std::chrono::milliseconds(1)});
    announce();
    UpgradeImages images;
    // 200000 bytes are 390 blocks of 512 and 320 bytes more, so the stream is rounded up to 391
    // blocks, the 200192 bytes expected below.
    images.xu316 = pattern(200000, 1);
    images.adsp = pattern(92224, 2);
    auto events = by_event(command::Upgrade{images}, 78);

    const event::CommandCompleted* completed = nullptr;
    const auto phases = progress_then(events, &completed);
    ASSERT_NE(completed, nullptr);
    ASSERT_TRUE(std::holds_alternative<result::Upgraded>(completed->result));
    std::vector<UpgradePhase> published{phase::Announced{}, phase::Preparing{ImageHalf::Adsp}};
    add_streaming(published, ImageHalf::Adsp, 92224);
    published.push_back(phase::Committing{ImageHalf::Adsp});
    published.push_back(phase::Preparing{ImageHalf::Xu316});
    // The XU316 half goes out padded to whole 512-byte blocks.
    add_streaming(published, ImageHalf::Xu316, 200192);
    published.push_back(phase::Committing{ImageHalf::Xu316});
    published.push_back(phase::Committed{});
    // That makes 18 phases: four streaming ones for the ADSP half, eight for the XU316 half and
    // six others. by_event() drains only after the command has ended, so these and the reply must
    // fit into the 32 places of the event channel.
    EXPECT_EQ(phases, published);
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
}

TEST_F(FirmwareCommands, WithTransferLatencyEveryPhaseOfARebaseReachesTheStream) {
    bus->set_transfer_latency(
        emulator::TransferLatency{rt.executor(), std::chrono::milliseconds(1)});
    announce();
    const auto container = pattern(0x32000, 9);
    auto events = by_event(command::Rebase{RebaseImage{container, first_user_sector, loader_crc}});
    const event::CommandCompleted* completed = nullptr;
    const auto phases = progress_then(events, &completed);
    ASSERT_NE(completed, nullptr);
    EXPECT_TRUE(std::holds_alternative<result::Rebased>(completed->result));
    std::vector<UpgradePhase> published{phase::Announced{}, phase::Preparing{ImageHalf::Factory}};
    // 0x32000 is 204800 bytes: seven phases from 0 to 196608 and the closing one.
    add_streaming(published, ImageHalf::Factory, 0x32000);
    published.push_back(phase::Committing{ImageHalf::Factory});
    published.push_back(phase::Committed{});
    EXPECT_EQ(phases, published);
    EXPECT_EQ(fw->upgrade.factory, container);
}

TEST_F(FirmwareCommands, AnUpgradeRefusedBeforeItsBeginSendsNoProgress) {
    // Replugs the unit at full speed. The context from SetUp() belongs to the earlier device, so
    // it is built again here with a new event channel.
    open(dsp_protocol::FwVersion{1, 9}, usb::UsbSpeed::Full);
    auto channel = base::mpsc::channel<SessionEvent>(32);
    event_rx = std::move(channel.receiver);
    context.emplace(
        TaskContext{device, device.serial_number, std::move(channel.sender), {}, true, {}});
    UpgradeImages images;
    images.xu316 = pattern(4096, 1);
    const auto answer = oneshot(command::Upgrade{images});
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<result::Failed>(*answer));
    EXPECT_EQ(std::get<result::Failed>(*answer).error, DeviceError(DeviceError::ReducedUsbSpeed{}));
    // The failure travels through the one-shot reply, so any event found here would be stray
    // progress.
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(FirmwareCommands, ARebaseForwardsItsPhasesBeforeRebased) {
    announce();
    const auto container = pattern(0x32000, 9);
    const RebaseImage image{container, first_user_sector, loader_crc};
    auto events = by_event(command::Rebase{image}, 5);

    const event::CommandCompleted* completed = nullptr;
    const auto phases = progress_then(events, &completed);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 5u);
    EXPECT_TRUE(std::holds_alternative<result::Rebased>(completed->result));
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), UpgradePhase(phase::Committed{}));
    // The full list serves only as the order to compare with: no latency is set, so some of these
    // phases may never be forwarded.
    std::vector<UpgradePhase> published{phase::Announced{}, phase::Preparing{ImageHalf::Factory}};
    for (std::uint32_t sent = 0; sent <= 0x32000; sent += 32768)
        published.push_back(phase::Streaming{ImageHalf::Factory, sent, 0x32000});
    published.push_back(phase::Streaming{ImageHalf::Factory, 0x32000, 0x32000});
    published.push_back(phase::Committing{ImageHalf::Factory});
    published.push_back(phase::Committed{});
    EXPECT_TRUE(in_order_within(phases, published));
    EXPECT_EQ(fw->upgrade.factory, container);
}

TEST_F(FirmwareCommands, AFailedRebaseIsAnsweredWithItsError) {
    announce();
    const auto container = pattern(0x32000, 9);
    // Built for another first user sector than the unit's.
    const RebaseImage image{container, 0x40000, loader_crc};
    // Container and loader CRC are those of the rebase that succeeds, so the sector alone causes
    // the refusal.
    const auto answer = oneshot(command::Rebase{image});
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<result::Failed>(*answer));
    EXPECT_NE(
        std::get<result::Failed>(*answer).error.get_if<DeviceError::RecoveryImageSectorMismatch>(),
        nullptr);
    // The mismatch must be found from what the host already holds, before the unit is contacted.
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_TRUE(drain().empty());
}

} // namespace
} // namespace dsp_device::session_test
