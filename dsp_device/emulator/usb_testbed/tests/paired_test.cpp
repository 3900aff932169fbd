// The device layer's operations run once on the emulated bus and once
// through libusb on the test bed: the unit sees the same traffic on both.
#include "base/async/watch.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/capability/profiles.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/firmware.h"
#include "dsp_device/emulator/personality.h"
#include "dsp_device/emulator/telemetry.h"
#include "dsp_device/session/poll_telemetry.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "testbed_fixture.h"

#include <functional>
#include <sstream>

namespace dsp_device::capability::firmware::testing {
// Embedded by the test-only firmware library.
CarriedImages generated_carried_images();
} // namespace dsp_device::capability::firmware::testing

namespace dsp_device::usb_testbed::testing {
namespace {

using emulator::TrafficEntry;
using emulator::Unit;

// What the operations do with the opened unit, checking their results.
using Scenario = std::function<void(base::Runtime&, const device::Device&,
                                    const std::shared_ptr<emulator::FirmwareState>&)>;

// Bytes go through int because a stream would print them as characters, so the setup packet
// appears in decimal. Of the data just the length is given, which keeps the message for a large
// transfer short.
std::string describe(const TrafficEntry& e) {
    std::ostringstream out;
    out << "#" << e.number << " kind " << int(e.kind) << " setup";
    for (const auto b : e.setup.bytes())
        out << " " << int(b);
    out << " endpoint " << int(e.endpoint) << " requested " << e.requested << " data "
        << e.data.size() << " bytes, status " << int(e.status) << (e.completed ? "" : " pending");
    return out.str();
}

// Every field must agree, including the entry's number and its completion. The data is compared
// byte for byte, whereas describe shows its length.
bool same(const TrafficEntry& a, const TrafficEntry& b) {
    return a.kind == b.kind && a.number == b.number && a.setup == b.setup &&
           a.endpoint == b.endpoint && a.requested == b.requested && a.data == b.data &&
           a.status == b.status && a.completed == b.completed;
}

// A Kestavo-8 1.9.
std::shared_ptr<Unit> current_unit() {
    return Unit::kestavo8({1, 9});
}

// One operation to run on both buses. The unit comes from a factory, not as a finished object,
// because each run needs a fresh one; cases that name no factory get a Kestavo-8 1.9.
struct Case {
    const char* name;
    Scenario run;
    std::function<std::shared_ptr<Unit>()> make_unit = current_unit;
};
// GoogleTest finds this by argument lookup and prints the case's name as the parameter's value;
// without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Runs the same scenario on two buses, each time with a new unit set up alike, so that a
// difference in the logs comes from the path to the unit and not from its state.
class Paired : public OnTheTestbed, public ::testing::WithParamInterface<Case> {
protected:
    std::vector<TrafficEntry> on_the_emulated_bus() {
        // This run has a runtime of its own on a virtual clock, while the libusb run uses the
        // fixture's.
        base::Runtime virtual_rt{base::virtual_clock()};
        auto bus = std::make_shared<emulator::Bus>();
        auto unit = GetParam().make_unit();
        auto fw = emulator::install_firmware(*unit);
        emulator::install_telemetry(*unit, fw);
        return run_scenario(virtual_rt, bus, bus->plug(unit), unit, fw);
    }
    std::vector<TrafficEntry> through_libusb() {
        auto unit = GetParam().make_unit();
        auto fw = emulator::install_firmware(*unit);
        emulator::install_telemetry(*unit, fw);
        // Here the record has to be found through libusb's listing; the emulated bus returns it
        // straight from plug.
        const auto record = listed(testbed->plug(unit));
        if (!record) {
            ADD_FAILURE() << "the unit is not listed";
            return {};
        }
        return run_scenario(rt, host, *record, unit, fw);
    }

private:
    // Both paths meet here, so opening and operation are the same code for each. The log is not
    // cleared after opening, which makes the opening requests part of the comparison.
    static std::vector<TrafficEntry>
    run_scenario(base::Runtime& on, const std::shared_ptr<usb::UsbHost>& bus,
                 const usb::EnumerationRecord& record, const std::shared_ptr<Unit>& unit,
                 const std::shared_ptr<emulator::FirmwareState>& fw) {
        auto opened = on.block_on(device::open_device(bus, record));
        if (!opened || !*opened) {
            ADD_FAILURE() << "the unit does not open";
            return {};
        }
        // An ASSERT that fails inside the scenario leaves just the scenario; the log is still
        // returned and compared.
        GetParam().run(on, **opened, fw);
        // The log is taken while the device is still open, so what closing it may add is not
        // compared.
        return unit->traffic().entries();
    }
};

TEST_P(Paired, TheUnitSeesTheSameTrafficThroughLibusbAsOnTheEmulatedBus) {
    const auto emulated = on_the_emulated_bus();
    const auto real = through_libusb();
    // Two empty logs would agree, so a run that recorded nothing must not pass.
    ASSERT_FALSE(emulated.empty());
    // Compares the part both logs have and stops at the first difference, since one extra or
    // missing transfer would put all later ones out of step.
    for (std::size_t i = 0; i < std::min(emulated.size(), real.size()); ++i)
        if (!same(emulated[i], real[i])) {
            ADD_FAILURE() << "transfer " << i
                          << " differs:\n  emulated bus: " << describe(emulated[i])
                          << "\n  libusb:       " << describe(real[i]);
            break;
        }
    // Catches a log that merely continues the other: with 12 entries against 10, the first ten can
    // all match and the sizes still differ.
    EXPECT_EQ(emulated.size(), real.size());
}

// Takes off the outer result, which tells whether the task ended properly. The operation's own
// result is left for the caller to check.
template <class T>
T finished(base::Result<T, base::JoinError> r) {
    EXPECT_TRUE(r) << "the operation ran to its end";
    return std::move(r).value();
}

// The list counts from zero, so this is the second profile, which the firmware state keeps in
// slots[1].
const dsp_protocol::ProfileId slot2 = dsp_protocol::ProfileId::iter()[1];

// A Kestavo-8 1.8 that takes announced upgrades and installs 1.9.
std::shared_ptr<Unit> upgradable_unit() {
    auto personality = emulator::kestavo8_personality({1, 8});
    personality.answers_upgrade_status = true;
    personality.summary_length = 113;
    emulator::UnitIdentity identity;
    // Copied from the personality so that the release number in the unit's identity agrees with
    // its 1.8 firmware.
    identity.device_release = personality.device_release;
    auto unit = std::make_shared<Unit>(identity, personality);
    unit->state().summary.feature_bits = 0b0011;
    return unit;
}

void poll_telemetry(base::Runtime& rt, const device::Device& device,
                    const std::shared_ptr<emulator::FirmwareState>& fw) {
    // The receiving end stays in `events` until the function returns, so the channel keeps its
    // receiver while the polls run.
    auto events = base::mpsc::channel<session::SessionEvent>(64);
    session::TaskContext context{
        .unit = device, .serial_number = device.serial_number, .events = std::move(events.sender)};
    // One state is carried through all five polls, which is why its count of successful polls can
    // be checked against 5 at the end.
    session::PollState state;
    for (int tick = 0; tick < 5; ++tick) {
        auto frame = finished(rt.block_on(session::poll_telemetry(context, state)));
        ASSERT_TRUE(frame) << "poll " << tick << " is answered";
        EXPECT_EQ(frame->record->global_settings, fw->settings);
    }
    EXPECT_EQ(state.health.successful_polls, 5u);
}

void upgrade_the_firmware(base::Runtime& rt, const device::Device& device,
                          const std::shared_ptr<emulator::FirmwareState>& fw) {
    namespace firmware = capability::firmware;
    // Tells the emulated unit which version it has once the upgrade is through; it has to be set
    // before the upgrade starts.
    fw->upgrade.installs = dsp_protocol::FwVersion{1, 9};
    const auto checked =
        firmware::check_carried_images(firmware::testing::generated_carried_images());
    // The choice depends on the version read when the device was opened, so this case needs the
    // 1.8 unit from upgradable_unit. With no bundle to offer there would be nothing to dereference
    // below.
    const auto bundle = firmware::firmware_for(checked.kestavo8_sets, dsp_protocol::Model::Kestavo8,
                                               device.firmware);
    ASSERT_TRUE(bundle) << "the test firmware offers 1.9 to a 1.8 unit";
    const auto images = firmware::upgrade_images(*bundle);
    auto progress = base::watch::channel<firmware::ProgressValue>(std::nullopt);
    auto upgraded = finished(
        rt.block_on(firmware::upgrade_firmware(device, std::move(progress.sender), images)));
    ASSERT_TRUE(upgraded) << upgraded.error().to_string();
    ASSERT_TRUE(images.adsp);
    // Compares what the unit received with the image that was sent, so a lost or reordered piece
    // shows even when the upgrade reports success.
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
}

// The names given here become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    DeviceOperations, Paired,
    ::testing::Values(
        Case{"OpenAndIdentify",
             [](auto&, const auto& device, const auto&) {
                 EXPECT_EQ(device.firmware, (dsp_protocol::FwVersion{1, 9}));
             }},
        Case{"ReadTheFourProfiles",
             [](base::Runtime& rt, const device::Device& device, const auto& fw) {
                 for (std::size_t i = 0; i < 4; ++i) {
                     auto read = finished(rt.block_on(
                         capability::read_profile(device, dsp_protocol::ProfileId::iter()[i])));
                     ASSERT_TRUE(read) << read.error().to_string();
                     // Checked against the emulated firmware's own slot, so a read that returned
                     // the wrong profile would fail here if the slots differ.
                     EXPECT_EQ(*read, fw->slots[i]);
                 }
             }},
        Case{"SaveOneProfile",
             [](base::Runtime& rt, const device::Device& device, const auto& fw) {
                 auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
                 // Makes the profile differ from the defaults, so finding it in the slot shows
                 // that this save put it there.
                 profile.outputs[0].eq_filters.clear();
                 auto saved =
                     finished(rt.block_on(capability::write_profile(device, slot2, profile)));
                 ASSERT_TRUE(saved) << saved.error().to_string();
                 // The slot holds the stored bytes, so they are parsed again before being compared
                 // with the profile that was sent. Index 1 is the slot that slot2 names.
                 auto stored =
                     dsp_protocol::parse_profile(fw->slots[1], dsp_protocol::Model::Kestavo8);
                 ASSERT_TRUE(stored);
                 EXPECT_EQ(*stored, profile);
             }},
        Case{"ChangeASetting",
             [](base::Runtime& rt, const device::Device& device, const auto&) {
                 auto applied = finished(rt.block_on(
                     capability::apply_setting(device, capability::setting::Volume{true, 40})));
                 ASSERT_TRUE(applied) << applied.error().to_string();
                 EXPECT_TRUE(applied->confirmed);
             }},
        Case{"FullDump",
             [](base::Runtime& rt, const device::Device& device, const auto& fw) {
                 fw->flash.assign(capability::full_dump_size, 0);
                 // The first term alone repeats every 256 bytes; the second adds one for each
                 // 4096-byte block, so a block read from the wrong place does not match. Byte 0 is
                 // 0, byte 1 is 7, and byte 4096 is 1, because 4096 * 7 is a multiple of 256.
                 for (std::size_t i = 0; i < fw->flash.size(); ++i)
                     fw->flash[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
                 auto dump = finished(rt.block_on(capability::read_full_dump(device)));
                 ASSERT_TRUE(dump) << dump.error().to_string();
                 EXPECT_EQ(*dump, fw->flash);
             }},
        Case{"PollTelemetry", poll_telemetry},
        Case{"UpgradeTheFirmwareWithTheTestFirmware", upgrade_the_firmware, upgradable_unit}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace dsp_device::usb_testbed::testing
