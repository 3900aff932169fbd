// The application core's scenes: the start screen, a demo unit, the device
// selector with units, a unit that opens with its reset-required dialog.
#include "gui/devices/devices.h"
#include "scene.h"

namespace scenes {
namespace {

using merovane::testing::emulated_kestavo8;
using merovane::testing::EmulatedApp;
namespace app = merovane::app;
using dsp_protocol::Model;

// Waits for a toast per unit as well as the unit itself, since a notice that arrived later could
// still cover the picture.
bool loaded(const app::AppState& s, std::size_t units) {
    return s.devices->units.size() >= units && s.toasts.size() >= units;
}

// The empty step leaves the app as it starts.
const Register start{{"start", "the start screen, no unit", [](EmulatedApp&) {}}};

const Register demo8{{"demo-kestavo8", "a demo Kestavo-8 selected", [](EmulatedApp& a) {
                          a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
                          let_toasts_settle(a);
                      }}};

const Register selector{
    {"selector-open", "two emulated units and a demo unit, the selector open", [](EmulatedApp& a) {
         // The units are plugged in with B2 ahead of A1, and both must be loaded before the demo
         // unit is added.
         a.plug(emulated_kestavo8("00000000000000B2"));
         a.plug(emulated_kestavo8("00000000000000A1"));
         (void)a.run_until([](const app::AppState& s) { return loaded(s, 2); });
         a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
         // The connect and demo notices would lie over the pop-up.
         a.run_for(std::chrono::seconds(6));
         (void)a.user().click(ui::testing::key("device-selector-button"));
     }}};

const Register reset{{"reset-required", "a unit that holds a restart pending", [](EmulatedApp& a) {
                          auto unit = emulated_kestavo8("00000000000000C3");
                          // The flag is set in the emulated unit before it is plugged in, so the
                          // app learns of the pending restart from the unit, as it would from a
                          // real one.
                          unit.unit->state().requires_restart = true;
                          a.plug(unit);
                          (void)a.run_until(
                              [](const app::AppState& s) { return !s.devices->units.empty(); });
                          // The wait above ends as soon as the unit is listed, so the app runs on
                          // a little to handle what follows.
                          a.run_for(std::chrono::milliseconds(200));
                          let_toasts_settle(a);
                      }}};

} // namespace
} // namespace scenes
