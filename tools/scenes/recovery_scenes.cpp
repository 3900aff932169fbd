// The recovery-mode screen's scenes: the screen for each boot-meta state of
// the settings page, the reflash dialog in progress, and the factory
// reset's comparison, progress and result.
#include "dsp_protocol/crc32.h"
#include "dsp_protocol/flash_dump.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "scene.h"

namespace scenes {
namespace {

using merovane::testing::emulated_recovery_kestavo8;
using merovane::testing::EmulatedApp;
using merovane::testing::EmulatedUnit;
namespace app = merovane::app;
namespace rm = merovane::screen::recovery_mode;
using namespace std::chrono_literals;

// Used both to build the emulated unit and to address messages to it, so the two cannot drift
// apart. It is parsed without a check and must remain a valid serial number.
const std::string serial_text = "0000000000000E5A";

// The meta page at `at`: the settings bytes, then tagged with its CRC or
// left untagged, finished or not.
void write_page(base::Bytes& flash, std::size_t at, bool tagged, bool finished) {
    // Seven bytes, copied to offsets 2 to 8 of the page; the two single bytes set below follow at
    // 9 and 10.
    const std::array<std::uint8_t, 7> settings{40, 2, 1, 1, 6, 1, 7};
    // Clears the whole 256-byte page first, so nothing from earlier contents enters the CRC. The
    // flash must reach at least `at` + 256 bytes, as no bound is checked here.
    std::fill_n(flash.begin() + static_cast<std::ptrdiff_t>(at), 256, std::uint8_t{0});
    std::copy(settings.begin(), settings.end(),
              flash.begin() + static_cast<std::ptrdiff_t>(at + 2));
    flash[at + 9] = 1;  // encoder v2
    flash[at + 10] = 1; // DSP feedback
    if (tagged) {
        // The tag has to be written before the CRC is taken: the sum covers 251 bytes, offsets 0
        // to 250, and the tag is the last of them.
        flash[at + 250] = dsp_protocol::flash::boot_meta_tag;
        const auto crc = dsp_protocol::crc32_ieee(base::ByteSpan(flash).subspan(at, 251));
        // Stores the CRC at offsets 251 to 254, lowest byte first: 0x12345678 would be written as
        // 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            flash[at + 251 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(crc >> (8 * i));
    }
    // The last byte lies outside the CRC's range, so a page can be unfinished and still carry a
    // matching CRC.
    flash[at + 255] = finished ? 0 : 0xFF;
}

enum class Meta { Committed, Legacy, BackupValid, Unfinished, Unreadable };

// The pages are written through the unit's firmware, so the returned unit carries them. `mode`
// goes to the emulated unit as it is; the unreadable scene passes 2, the others keep 1.
EmulatedUnit unit_with(Meta meta, std::uint8_t mode = 1) {
    auto unit = emulated_recovery_kestavo8(serial_text, mode);
    auto& flash = unit.firmware->flash;
    const std::size_t primary = dsp_protocol::flash::primary_boot_meta_page;
    const std::size_t backup = dsp_protocol::flash::backup_boot_meta_page;
    switch (meta) {
    case Meta::Committed:
        write_page(flash, primary, true, true);
        break;
    case Meta::Legacy:
        write_page(flash, primary, false, true);
        break;
    case Meta::BackupValid:
        write_page(flash, primary, true, false);
        // Offset 20 is zero after write_page and becomes 0xFF. It lies past the settings but
        // inside the CRC's range, so the sum breaks while the settings bytes stay as they were.
        flash[primary + 20] ^= 0xFF; // the primary's CRC no longer matches
        write_page(flash, backup, true, true);
        break;
    case Meta::Unfinished:
        // Tagged with a matching CRC, but the last byte stays 0xFF, and no backup page is written.
        write_page(flash, primary, true, false);
        break;
    // Writes neither page: the flash stays as the emulated unit was created.
    case Meta::Unreadable:
        break;
    }
    return unit;
}

// Addresses the unit by `serial_text`, so it reaches just the units that unit_with builds.
app::Message recovery(rm::RecoveryModeMessage m) {
    return merovane::devices::to_unit(
        merovane::devices::DeviceIdentity::physical(*dsp_protocol::parse_serial_number(serial_text),
                                                    dsp_protocol::Model::Kestavo8),
        std::move(m));
}

// The payload is a bare byte whose meaning belongs to the dialog, so `d` and `payload` must come
// from the same dialog, such as Reflash with rm::reflash::start.
app::Message recovery_modal(rm::DialogIndex d, std::uint8_t payload) {
    return recovery(rm::message::Modal{rm::modal_message(d, payload)});
}

// Waits until the application lists the unit in recovery, because the messages that scenes send
// next are addressed to it and their conditions read the first entry of that list.
void open(EmulatedApp& a, const EmulatedUnit& unit) {
    a.plug(unit);
    (void)a.run_until([](const app::AppState& s) { return !s.devices->recovery_units.empty(); });
    a.run_for(100ms);
}

const Register committed{{"recovery-committed", "recovery screen, settings page committed",
                          [](EmulatedApp& a) { open(a, unit_with(Meta::Committed)); }}};
const Register legacy{{"recovery-legacy", "recovery screen, legacy settings page",
                       [](EmulatedApp& a) { open(a, unit_with(Meta::Legacy)); }}};
const Register backup{{"recovery-backup", "recovery screen, settings only in the backup",
                       [](EmulatedApp& a) { open(a, unit_with(Meta::BackupValid)); }}};
const Register unfinished{{"recovery-unfinished", "recovery screen, unfinished settings page",
                           [](EmulatedApp& a) { open(a, unit_with(Meta::Unfinished)); }}};
const Register unreadable{{"recovery-unreadable", "DSP startup failed, settings page unreadable",
                           [](EmulatedApp& a) { open(a, unit_with(Meta::Unreadable, 2)); }}};

const Register reflash{{"recovery-reflash-progress",
                        "the reflash dialog in progress",
                        [](EmulatedApp& a) {
                            open(a, unit_with(Meta::Committed));
                            a.dispatch(recovery(rm::message::OpenReflash{}));
                            a.dispatch(
                                recovery_modal(rm::DialogIndex::Reflash, rm::reflash::start));
                            // Kept short so the picture catches the reflash underway instead of
                            // its end. The `true` below sets `carries_firmware`, giving the
                            // application the generated test firmware.
                            a.run_for(60ms);
                        },
                        {},
                        {},
                        true}};

const Register comparison{
    {"factory-reset-comparison", "the factory reset's comparison", [](EmulatedApp& a) {
         open(a, unit_with(Meta::Legacy));
         // No reset message follows, so the dialog stays at its comparison.
         a.dispatch(recovery(rm::message::OpenFactoryReset{}));
     }}};

// The first step's long name and the time left do not fit side by side:
// the time goes under the step.
const Register first_step{
    {"factory-reset-first-step", "the factory reset at its first step", [](EmulatedApp& a) {
         open(a, unit_with(Meta::Committed));
         a.dispatch(recovery(rm::message::OpenFactoryReset{}));
         a.dispatch(recovery_modal(rm::DialogIndex::FactoryReset, rm::factory_reset::reset));
         // Runs for a fixed short time instead of waiting for a step, so the reset is still at its
         // first one.
         a.run_for(100ms);
     }}};

const Register progress{
    {"factory-reset-progress", "the factory reset at its second step", [](EmulatedApp& a) {
         open(a, unit_with(Meta::Committed));
         a.dispatch(recovery(rm::message::OpenFactoryReset{}));
         a.dispatch(recovery_modal(rm::DialogIndex::FactoryReset, rm::factory_reset::reset));
         (void)a.run_until([](const app::AppState& s) {
             // Taking the first entry is allowed because open() has waited for the list to be
             // filled.
             const auto& u = s.devices->recovery_units.begin()->second;
             // `operation` may be empty or hold another kind of operation; both give a null
             // pointer, and the condition stays false until a factory reset is running.
             const auto* f =
                 u.operation ? std::get_if<rm::operation::FactoryReset>(&*u.operation) : nullptr;
             // Steps count from zero, so 1 is the second step.
             return f && f->run.step == 1;
         });
         a.run_for(100ms);
     }}};

// The failure is sent by the scene as a command result, not produced by the emulated unit. It
// waits for step 2, the third step, so that the failure meets the reset there and not at an
// earlier one.
const Register result{
    {"factory-reset-result", "a factory reset that stopped at profile 2", [](EmulatedApp& a) {
         open(a, unit_with(Meta::Committed));
         a.dispatch(recovery(rm::message::OpenFactoryReset{}));
         a.dispatch(recovery_modal(rm::DialogIndex::FactoryReset, rm::factory_reset::reset));
         (void)a.run_until([](const app::AppState& s) {
             const auto& u = s.devices->recovery_units.begin()->second;
             const auto* f =
                 u.operation ? std::get_if<rm::operation::FactoryReset>(&*u.operation) : nullptr;
             return f && f->run.step == 2;
         });
         // The unit refuses the write: the step fails.
         a.dispatch(
             recovery(rm::message::CommandResult{merovane::screen::normal_mode::outcome::Failed{
                 "the device did not accept the profile"}}));
         // Gives the dialog time to move from progress to the result before it is drawn.
         a.run_for(300ms);
     }}};

} // namespace
} // namespace scenes
