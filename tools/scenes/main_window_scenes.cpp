// The main window's scenes: the demo pop-up of the welcome panel, the
// application dialogs, and the quit question over an edited demo unit.
#include "dsp_device/session/session_event.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/vocabulary/modal_message.h"
#include "scene.h"

namespace scenes {
namespace {

using merovane::testing::EmulatedApp;
namespace app = merovane::app;
namespace nm = merovane::screen::normal_mode;
using dsp_protocol::Model;

// Leaves a demo unit whose first profile has been renamed, which is the change the closing and
// quitting scenes ask about. The unit is created first because the edit is addressed to it by the
// same model.
void edited_demo(EmulatedApp& a) {
    a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
    a.dispatch(merovane::devices::to_unit(
        merovane::devices::DeviceIdentity::demo(Model::Kestavo8),
        nm::NormalModeMessage(nm::message::Editor{nm::profile_view::Edit{
            dsp_protocol::ProfileId::iter()[0],
            merovane::screen::editor::profile_edit::Profile{
                merovane::screen::editor::settings_edit::Name{"Living room"}}}})));
}

// With no window or sizes given, this scene and those below are drawn in the main window at 1024 x
// 768 and 600 x 600.
const Register demo_menu{
    {"demo-popup", "the welcome panel's \"New...\" pop-up open",
     [](EmulatedApp& a) { (void)a.user().click(ui::testing::key("demo-device-button")); }}};

const Register preferences{{"dialog-preferences", "Application Preferences", [](EmulatedApp& a) {
                                a.dispatch(app::AppMenu{app::menu::Preferences{}});
                            }}};

const Register caution{{"dialog-caution", "the safety Caution", [](EmulatedApp& a) {
                            a.dispatch(app::AppMenu{app::menu::SafetyInformation{}});
                        }}};

const Register licences{
    {"dialog-licences", "the Third-Party Licenses, reached from About", [](EmulatedApp& a) {
         // About must be open first, since ShowLicenses is a message to that dialog.
         a.dispatch(app::ShowAbout{});
         a.dispatch(app::BoxedMessage<app::Modal>(
             app::Modal{app::modal_message::About{app::about_message::ShowLicenses{}}}));
     }}};

const Register device_modified{
    {"dialog-device-modified", "closing an edited demo unit", [](EmulatedApp& a) {
         edited_demo(a);
         // Closes the same model that edited_demo created, after the edit, so there is a change to
         // ask about.
         a.dispatch(app::DeviceSelector{app::selector::CloseDemo{Model::Kestavo8}});
         let_toasts_settle(a);
     }}};

const Register problem{
    {"dialog-connection-problem", "a unit held by another program", [](EmulatedApp& a) {
         namespace session = dsp_device::session;
         // The failed opening is dispatched as a ready-made event, so the scene needs no emulated
         // unit. The interface claimed by another program is the error it carries.
         session::SessionEvent e{session::event::OpenFailed{
             dsp_device::device::OpenError::InterfaceClaimed{}, std::nullopt,
             dsp_protocol::SerialNumber{0xC3}, Model::Kestavo8}};
         a.dispatch(app::Session{std::make_shared<const session::SessionEvent>(std::move(e))});
         let_toasts_settle(a);
     }}};

const Register in_progress{
    {"dialog-update-in-progress", "a unit that attaches in the middle of a firmware upgrade",
     [](EmulatedApp& a) {
         // The unit is put into the middle of its upgrade before it is plugged in, so the
         // application finds it that way at first contact. State and stuck_in name the same stage,
         // Receiving.
         auto unit = merovane::testing::emulated_kestavo8("00000000000000D4");
         auto& upgrade = unit.firmware->upgrade;
         upgrade.active = true;
         upgrade.state = dsp_protocol::UpgradeState::Receiving;
         upgrade.stuck_in = dsp_protocol::UpgradeState::Receiving;
         // Attaching takes a while to reach the dialog, so the scene runs until a modal is set,
         // for at most five seconds.
         a.plug(unit);
         (void)a.run_until([](const app::AppState& s) { return s.modal.has_value(); },
                           std::chrono::seconds(5));
         let_toasts_settle(a);
     }}};

const Register quit{{"quit-question", "quitting with an edited demo unit", [](EmulatedApp& a) {
                         edited_demo(a);
                         // Quit comes after the edit, as the question concerns the edited unit.
                         a.dispatch(app::AppMenu{app::menu::Quit{}});
                         let_toasts_settle(a);
                     }}};

} // namespace
} // namespace scenes
