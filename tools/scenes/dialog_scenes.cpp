// The dialogs of a demo Kestavo-8 in normal mode, of About and of the update
// dialog: those a message reaches are opened by it; the progress dialogs,
// the save checks and the reset-required kinds are drawn by their real
// views from the demo unit's state with the operation or prompt set.
#include "dsp_protocol/global_settings.h"
#include "gui/app/app_dialogs.h"
#include "gui/app/view_helpers.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui/self_update/hand_off.h"
#include "gui/self_update/version.h"
#include "gui/self_update/version_check.h"
#include "gui/vocabulary/modal_message.h"
#include "scene.h"

namespace scenes {
namespace {

using merovane::testing::emulated_kestavo8;
using merovane::testing::EmulatedApp;
namespace app = merovane::app;
namespace nm = merovane::screen::normal_mode;
namespace modal = merovane::screen::modal;
namespace self_update = merovane::self_update;
using dsp_protocol::Model;
using DeviceIdentity = merovane::devices::DeviceIdentity;
using namespace std::chrono_literals;

// The key under which the demo unit is found. Messages are addressed with it and the drawn dialogs
// look up their state by it, so it must name the same model as new_demo.
const DeviceIdentity demo8_id = DeviceIdentity::demo(Model::Kestavo8);

app::Message demo8_message(nm::NormalModeMessage m) {
    return merovane::devices::to_unit(demo8_id, std::move(m));
}

// Has to come before any message to demo8_id and before a view made by drawn(), as both need the
// unit to exist.
void new_demo(EmulatedApp& a) {
    a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
}

// A demo Kestavo-8 with the control `kind` pressed.
std::function<void(EmulatedApp&)> demo_with(nm::ControlsKind kind, std::uint8_t argument = 0) {
    // The values are captured by copy because the scene runs long after this function has
    // returned.
    return [kind, argument](EmulatedApp& a) {
        new_demo(a);
        a.dispatch(demo8_message(nm::message::Controls{{kind, argument, {}}}));
    };
}

// A fixed instant in place of the clock, so that a progress dialog shows the same position on
// every run.
const nm::Instant started = nm::Instant{} + std::chrono::hours(1);

// The demo unit's dialog, drawn by the normal-mode dialog view from its
// state as `set` leaves it, at 2 s into any operation.
std::function<ui::Element<app::Message>(const app::AppState&)>
drawn(std::function<void(nm::DeviceState&)> set) {
    // The view works on a copy of the unit's state. The app itself never enters the operation, so
    // nothing in it can advance or close the dialog while the picture is taken.
    return [set = std::move(set)](const app::AppState& s) {
        // The lookup is dereferenced unchecked, so the scene must have created the demo unit
        // first; drawn_scene sees to that.
        nm::DeviceState unit = *nm::device_map_get(s.devices->units, demo8_id);
        set(unit);
        // The dialog's messages are wrapped twice, first as a normal-mode message and then with
        // the unit's key, to give the app::Message type a scene's view must have.
        return app::map_element_with_key(
            modal::normal_mode_modal_view(*unit.modal, unit, started + 2s)
                .map([](nm::NormalModeModalMessage m) {
                    return nm::NormalModeMessage(nm::message::Modal{std::move(m)});
                }),
            demo8_id);
    };
}

Scene drawn_scene(std::string name, std::string description,
                  std::function<void(nm::DeviceState&)> set) {
    // new_demo is the only step; everything particular to the scene is in `set`, which is applied
    // when the view is drawn.
    return {std::move(name), std::move(description), new_demo, {}, {},
            false,           drawn(std::move(set))};
}

const Register device_settings{{"dialog-device-settings", "Device Settings on a demo Kestavo-8",
                                demo_with(nm::ControlsKind::OpenDeviceSettings)}};

const Register volume_help{{"dialog-device-settings-volume-help",
                            "Device Settings with the volume mode's help shown",
                            [](EmulatedApp& a) {
                                // The returned function is called at once to open the dialog,
                                // because the help button can be hovered only when it is on
                                // screen.
                                demo_with(nm::ControlsKind::OpenDeviceSettings)(a);
                                (void)a.user().hover(ui::testing::key("volume-mode-help"));
                                // The hover alone is not the end of the scene: 800 ms of app time
                                // follow, so that help shown after a delay is in the picture.
                                a.run_for(std::chrono::milliseconds(800));
                            }}};

const Register firmware{{"dialog-firmware", "the Firmware dialog of a demo Kestavo-8",
                         demo_with(nm::ControlsKind::OpenFirmwareUpgrade)}};

const Register confirm{
    {"dialog-confirm-upgrade", "the Upgrade Firmware confirmation", [](EmulatedApp& a) {
         // The firmware dialog must be open first, since the message that follows is one sent from
         // inside it.
         demo_with(nm::ControlsKind::OpenFirmwareUpgrade)(a);
         a.dispatch(
             demo8_message(nm::message::Modal{nm::modal_message::FirmwareUpgrade{false, {1, 9}}}));
     }}};

// The argument 1 goes along with the control press and selects the profile to copy from.
const Register copy{{"dialog-copy-profile", "Copy Profile from Profile 1",
                     demo_with(nm::ControlsKind::OpenCopyProfile, 1)}};

const Register generator_dialog{{"dialog-signal-generator", "the Signal Generator as it opens",
                                 demo_with(nm::ControlsKind::OpenSignalGenerator)}};

const Register j_test{{"dialog-signal-generator-jtest",
                       "the Signal Generator with a J-Test at 96 kHz", [](EmulatedApp& a) {
                           demo_with(nm::ControlsKind::OpenSignalGenerator)(a);
                           // Changes the first setting of the open generator, as a user's choice
                           // in the dialog would, so the generator must already be open.
                           a.dispatch(
                               demo8_message(nm::message::Modal{nm::modal_message::SignalGenerator{
                                   nm::modal_message::SignalGeneratorKind::Setter0, 1}}));
                       }}};

const Register standby{{"dialog-standby", "a demo unit reporting standby", [](EmulatedApp& a) {
                            new_demo(a);
                            // Settings with only the standby flag changed, delivered as a change
                            // reported by the unit. The dialog comes from that report and not from
                            // a pressed control.
                            dsp_protocol::GlobalSettings g;
                            g.in_standby = true;
                            a.dispatch(demo8_message(nm::message::SettingsChanged{g}));
                        }}};

// Fixed host details, so that the About picture does not depend on the machine that draws it. The
// memory is 32 × 2^30 bytes, or 32 GiB, and the used memory 150 × 2^20 bytes, or 150 MiB.
ui::SystemInfo host() {
    ui::SystemInfo info;
    info.os = "Debian GNU/Linux 12 (bookworm)";
    info.kernel = "linux 6.1.0-18-amd64";
    info.cpu = "AMD Ryzen 7 5800X 8-Core Processor";
    info.memory_bytes = 34'359'738'368ULL;
    info.used_memory_bytes = 157'286'400ULL;
    info.os_name = "Debian GNU/Linux";
    info.os_version = "12 (bookworm)";
    info.cpu_cores = 8;
    info.graphics_adapter = "Advanced Micro Devices, Inc. [AMD/ATI] Navi 22 (amdgpu)";
    info.graphics_backend = "Qt raster";
    return info;
}

const Register about{{"dialog-about", "About with two emulated units", [](EmulatedApp& a) {
                          a.plug(emulated_kestavo8("00000000000000A1"));
                          a.plug(emulated_kestavo8("00000000000000B2"));
                          (void)a.run_until([](const app::AppState& s) {
                              // Both the units and their notices must have arrived, so that About
                              // lists two units and no late toast changes the picture.
                              return s.devices->units.size() >= 2 && s.toasts.size() >= 2;
                          });
                          a.dispatch(app::ShowAbout{host()});
                      }}};

// Needs no waiting, because nothing is plugged in.
const Register about_none{{"dialog-about-no-unit", "About with no unit attached",
                           [](EmulatedApp& a) { a.dispatch(app::ShowAbout{host()}); }}};

// The update dialog with a newer release found and nothing downloaded.
std::function<ui::Element<app::Message>(const app::AppState&)>
update_dialog(self_update::InstallMethod method, self_update::DownloadState download = {}) {
    // Builds the dialog's state from nothing instead of running a check, so the scene needs no
    // network and leaves the app's own state alone. Both arguments are copied into the view, which
    // is called later.
    return [method, download](const app::AppState& s) {
        self_update::UpdateDialogState d;
        d.install_method = method;
        // The found release is fixed at 26.10.0. The address is dereferenced without a test, so
        // the literal has to stay one that parses.
        d.check = self_update::check_state::Checked{
            self_update::VersionResponse{
                {26, 10, 0}, *self_update::parse_absolute_url("https://example.com/download")},
            download};
        // The app's own modal view draws the dialog, and its messages are wrapped back into
        // app::Message so the element fits a scene.
        return modal::app_modal_view(
                   app::modal::ApplicationUpdate{app::Boxed<self_update::UpdateDialogState>(d)}, s)
            .map([](app::ModalMessage m) {
                return app::Message(app::BoxedMessage<app::Modal>(app::Modal{std::move(m)}));
            });
    };
}

// The update dialog after a check that gave `check`.
std::function<ui::Element<app::Message>(const app::AppState&)>
update_dialog_checked(self_update::UpdateCheckState check) {
    // Takes the whole outcome of a check, so it can show failures as well, and leaves the install
    // method at its default. Use update_dialog where the install method matters.
    return [check](const app::AppState& s) {
        self_update::UpdateDialogState d;
        d.check = check;
        return modal::app_modal_view(
                   app::modal::ApplicationUpdate{app::Boxed<self_update::UpdateDialogState>(d)}, s)
            .map([](app::ModalMessage m) {
                return app::Message(app::BoxedMessage<app::Modal>(app::Modal{std::move(m)}));
            });
    };
}

// No steps are needed: the view supplies the dialog over an app in its starting state. The text is
// the app's own constant, so the picture follows any change in its wording.
const Register update_failed{{"dialog-update-check-failed",
                              "the update check could not reach the service",
                              [](EmulatedApp&) {},
                              {},
                              {},
                              false,
                              update_dialog_checked(self_update::check_state::CheckFailed{
                                  std::string(merovane::self_update::connection_failed)})}};
// Differs from the scene above only in the failure text, again taken from the app's constant.
const Register update_not_configured{{"dialog-update-not-configured",
                                      "the update check of a build without release hosts",
                                      [](EmulatedApp&) {},
                                      {},
                                      {},
                                      false,
                                      update_dialog_checked(self_update::check_state::CheckFailed{
                                          std::string(merovane::self_update::not_configured)})}};
// The found version is parsed from the running one, so the two stay equal through version changes
// and the scene never turns into an offer of a newer release. That text must parse, as the result
// is dereferenced while the scene is being registered.
const Register update_up_to_date{
    {"dialog-update-up-to-date",
     "the newest release is the one running",
     [](EmulatedApp&) {},
     {},
     {},
     false,
     update_dialog_checked(self_update::check_state::Checked{
         self_update::VersionResponse{
             *merovane::self_update::parse_version(merovane::self_update::running_version_text),
             *self_update::parse_absolute_url("https://example.com/download")},
         {}})}};

// This scene and the next offer the same release with nothing downloaded; only the install method
// differs, and with it what the dialog can offer.
const Register update_apt{{"dialog-update-apt",
                           "a newer release for an apt install",
                           [](EmulatedApp&) {},
                           {},
                           {},
                           false,
                           update_dialog(self_update::InstallMethod::Apt)}};
const Register update_web{{"dialog-update-website",
                           "a newer release for a self-managed install",
                           [](EmulatedApp&) {},
                           {},
                           {},
                           false,
                           update_dialog(self_update::InstallMethod::SelfManaged)}};
// The progress is held at 0.4 and no download runs, so the picture does not depend on timing.
const Register update_download{{"dialog-update-downloading",
                                "a download of the newer release underway",
                                [](EmulatedApp&) {},
                                {},
                                {},
                                false,
                                update_dialog(self_update::InstallMethod::SelfManaged,
                                              self_update::download_state::Downloading{0.4F})}};

// Unlike the download state, this one is given no progress value.
const Register update_installing{{"dialog-update-installing",
                                  "the downloaded update being installed",
                                  [](EmulatedApp&) {},
                                  {},
                                  {},
                                  false,
                                  update_dialog(self_update::InstallMethod::SelfManaged,
                                                self_update::download_state::Installing{})}};
// The reason is given here as text, so the failure can be drawn on any platform without an install
// being tried.
const Register update_install_failed{
    {"dialog-update-install-failed",
     "an update that could not be installed",
     [](EmulatedApp&) {},
     {},
     {},
     false,
     update_dialog(
         self_update::InstallMethod::SelfManaged,
         self_update::download_state::Failed{"Merovane cannot update itself on this platform"})}};

// The busy state supplies the progress and the modal selects the dialog, so both have to be set.
// Drawn 2 s after the start, a save planned for 4 s is halfway through its time.
const Register saving{drawn_scene("dialog-saving", "a profile being saved", [](nm::DeviceState& u) {
    u.busy = nm::BusyState{nm::busy::Saving{nm::TimedProgress::started(started, 4s)}, {}};
    u.modal = nm::dialog::SavingProfile{};
})};

// The same 2 s are a third of the 6 s planned here, so this dialog stands at an earlier point than
// the saving one.
const Register repairing{
    drawn_scene("dialog-repairing", "a damaged slot being repaired", [](nm::DeviceState& u) {
        u.busy = nm::BusyState{nm::busy::Repairing{nm::TimedProgress::started(started, 6s)}, {}};
        u.modal = nm::dialog::RepairingProfile{};
    })};

const Register upgrading{
    drawn_scene("dialog-upgrade-progress", "a firmware upgrade sending its controller image",
                [](nm::DeviceState& u) {
                    // This progress follows the phases reported by the upgrade and not a planned
                    // duration. The bar is told of the two halves before it is given a phase, so
                    // that the phase is placed with both in mind.
                    nm::PhaseDriven driven;
                    driven.bar.two_half = true;
                    // 120,000 of 200,704 bytes is about 60 percent of this image, not of the whole
                    // upgrade, which has two halves.
                    driven.bar.apply(dsp_device::capability::firmware::phase::Streaming{
                        dsp_protocol::ImageHalf::Xu316, 120'000, 200'704});
                    u.busy = nm::BusyState{nm::busy::Upgrading{driven}, {}};
                    u.modal = nm::dialog::UpgradeInstalled{};
                })};

const Register finishing{drawn_scene(
    "dialog-upgrade-finishing", "the step that finishes an earlier update, begun at connect",
    [](nm::DeviceState& u) {
        // Shares its dialog with the upgrade above; the kind of busy state tells the two apart.
        // Both flags are set before the phase is applied, and the phase stands at 30,000 of
        // 100,000 bytes, or 30 percent of the image.
        nm::busy::Rebasing rebasing;
        rebasing.bar.single_image = true;
        rebasing.bar.two_half = true;
        rebasing.bar.apply(dsp_device::capability::firmware::phase::Streaming{
            dsp_protocol::ImageHalf::Factory, 30'000, 100'000});
        u.busy = nm::BusyState{rebasing, {}};
        u.modal = nm::dialog::UpgradeInstalled{};
    })};

const Register upgrade_failed{
    drawn_scene("dialog-upgrade-failed", "a firmware upgrade that failed", [](nm::DeviceState& u) {
        // Sets an outcome and no busy state. The same dialog then has a result to report where the
        // two scenes above have progress.
        u.last_upgrade_outcome =
            nm::OperationOutcome::failure("the unit stopped answering during the upgrade");
        u.modal = nm::dialog::UpgradeInstalled{};
    })};

const Register unstable{drawn_scene(
    "dialog-unstable-filters", "a save stopped by 14 unstable sections", [](nm::DeviceState& u) {
        nm::dialog::UnstableFilters d;
        // The remainders vary the entries so the list does not repeat one line: the first seven
        // are inputs, the other seven outputs. For i = 8 the values are 3, 0, 0, Output and
        // 1.000248; the last value runs from 1.0 to 1.000403.
        for (std::uint64_t i = 0; i < 14; ++i)
            d.sections.push_back({dsp::EqFilterSource{i % 5}, i % 4, i % 2,
                                  i < 7 ? dsp::ChannelSide::Input : dsp::ChannelSide::Output,
                                  1.0 + static_cast<double>(i) * 3.1e-5});
        u.modal = d;
    })};

// This dialog carries no data of its own, so setting the modal is enough.
const Register unapplied{
    drawn_scene("dialog-unapplied-changes", "a save with typed but unapplied filter values",
                [](nm::DeviceState& u) { u.modal = nm::dialog::UnappliedChanges{}; })};

const Register too_large{drawn_scene(
    "dialog-profile-too-large", "a profile too heavy for the FIR accelerator",
    [](nm::DeviceState& u) {
        // Engine, cycles, budget and rate, set by hand and not computed from a profile: 1,500,000
        // cycles against 1,000,000 is half as much again as allowed.
        u.modal = nm::dialog::ProfileTooLarge{{"fira", 1.5e6, 1'000'000, dsp::SampleRate::Sr96}};
    })};

// One row of the table below: the scene's name, the kind of dialog, and the flag that is passed on
// with the kind.
struct Kind {
    const char* name;
    modal::ResetRequired kind;
    bool flag;
};
// Each row becomes one scene, so a new kind needs only a new row. The names must differ from those
// of the other scenes if a scene is to be picked by name.
constexpr Kind kinds[] = {
    {"reset-restart-pending", modal::ResetRequired::RestartPending, false},
    {"reset-restart-required", modal::ResetRequired::RestartRequired, true},
    {"reset-upgrade-failed", modal::ResetRequired::UpgradeFailed, false},
    {"reset-upgrade-interrupted", modal::ResetRequired::UpgradeInterrupted, false},
    {"reset-update-not-finished", modal::ResetRequired::UpdateNotFinished, true},
    {"reset-update-not-finished-running", modal::ResetRequired::UpdateNotFinishedDeviceRunning,
     false},
    {"reset-firmware-upgrade-needed", modal::ResetRequired::FirmwareUpgradeNeeded, false},
    {"reset-update-in-progress", modal::ResetRequired::UpdateInProgress, false},
};

// The lambda is called on the spot while the program's static objects are initialised. The bool
// exists only to give the loop a place to run at namespace scope; its value carries no
// information.
const bool reset_kinds = [] {
    for (const auto& k : kinds)
        registry().push_back(drawn_scene(
            k.name, std::string("the reset-required dialog: ") + std::string(debug_text(k.kind)),
            [k](nm::DeviceState& u) {
                // The row is captured by value, and the kind and flag are read from that copy when
                // the dialog is drawn, after the loop has ended.
                u.modal = nm::dialog::ResetRequired{{k.kind, k.flag}};
            }));
    return true;
}();

} // namespace
} // namespace scenes
