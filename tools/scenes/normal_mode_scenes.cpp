// The normal-mode screen's scenes: demo units of both models on each of
// their profile tabs, tabs with unsaved marks, a profile over the unit's
// limits, a plugged unit, and the menu bar open.
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "scene.h"

#include <QTest>
#include <algorithm>
#include <fmt/format.h>

namespace scenes {
namespace {

using merovane::testing::emulated_kestavo8;
using merovane::testing::EmulatedApp;
namespace app = merovane::app;
namespace nm = merovane::screen::normal_mode;
namespace ed = merovane::screen::editor;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;

// The identity is built from the model alone, so a scene can address its demo unit without keeping
// anything from the NewDemo message. The message is taken by value and moved on, which lets
// callers build it in place.
void send_to_demo(EmulatedApp& a, Model model, nm::NormalModeMessage m) {
    a.dispatch(
        merovane::devices::to_unit(merovane::devices::DeviceIdentity::demo(model), std::move(m)));
}

// The slot travels inside the edit itself, separate from the SelectSlot message that changes tabs,
// so a scene names the profile it changes each time.
void edit_demo_slot(EmulatedApp& a, Model model, ProfileId slot, ed::ProfileEdit e) {
    send_to_demo(a, model, nm::message::Editor{nm::profile_view::Edit{slot, std::move(e)}});
}

// `tab` counts from zero and indexes ProfileId::iter() without a range check, so callers must stay
// inside it; the scenes here pass 0 to 3. NewDemo goes first because the SelectSlot message is
// addressed to the unit it creates.
void demo_on_tab(EmulatedApp& a, Model model, std::size_t tab) {
    a.dispatch(app::DeviceSelector{app::selector::NewDemo{model}});
    send_to_demo(a, model,
                 nm::message::Editor{nm::profile_view::SelectSlot{ProfileId::iter()[tab]}});
}

// One scene per model and tab, at the default window size and at the
// common 1280 x 800.
struct TabScenes {
    // Two models, four tabs and two size choices give 16 scenes. They are pushed straight into the
    // registry because a Register object adds just one scene.
    TabScenes() {
        for (Model model : {Model::Kestavo8, Model::Kestavo4})
            for (std::size_t tab = 0; tab < 4; ++tab) {
                // Whatever is not a Kestavo8 is named kestavo4 here, so a third model in the
                // loop's list needs its own name or its scenes would repeat existing ones.
                const std::string m = model == Model::Kestavo8 ? "kestavo8" : "kestavo4";
                // No sizes are given, so the main window's normal and minimum sizes are drawn. The
                // shown number is one above the index: tab 0 of a Kestavo8 becomes
                // "normal-demo-kestavo8-tab1". The lambda captures by value because it runs after
                // the loop variables are gone.
                registry().push_back(
                    {fmt::format("normal-demo-{}-tab{}", m, tab + 1),
                     fmt::format("a demo {} on profile tab {}", m, tab + 1),
                     [model, tab](EmulatedApp& a) { demo_on_tab(a, model, tab); }});
                // The empty braces fill the `window` field and keep the main window as the one
                // drawn; the pair after them replaces its normal and minimum sizes.
                registry().push_back(
                    {fmt::format("normal-demo-{}-tab{}-1280x800", m, tab + 1),
                     fmt::format("a demo {} on profile tab {} in a 1280 x 800 window", m, tab + 1),
                     [model, tab](EmulatedApp& a) { demo_on_tab(a, model, tab); },
                     {},
                     std::pair{ui::ScreenSize{1280, 800}, ui::ScreenSize{600, 600}}});
            }
    }
};
// Exists for the effect of its constructor. Objects in one source file are initialised from top to
// bottom, so these scenes come before the ones registered below.
const TabScenes tabs;

const Register modified_tabs{
    {"normal-modified-tabs", "unsaved changes on two tabs, one of them shown", [](EmulatedApp& a) {
         const auto one = ProfileId::iter()[0];
         const auto two = ProfileId::iter()[1];
         a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
         edit_demo_slot(a, Model::Kestavo8, one,
                        ed::profile_edit::Profile{ed::settings_edit::Name{"Living room"}});
         // The first profile is edited before this switch and the second after it, so the picture
         // shows the second tab while the first holds its own unsaved change.
         send_to_demo(a, Model::Kestavo8, nm::message::Editor{nm::profile_view::SelectSlot{two}});
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Profile{ed::settings_edit::Name{"Bass"}});
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Output{2, ed::field_edit::Name{"Sub"}});
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Output{2, ed::field_edit::SetLink{true}});
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Output{1, ed::field_edit::ToggleSource{false}});
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Output{
                            2, ed::field_edit::Delay{gui_widget::SpinBoxChange::value(125)}});
         // This edit and the source edit above are toggles: what they leave behind depends on the
         // value the demo profile starts with, unlike the names, link and delay, which are set
         // outright.
         edit_demo_slot(a, Model::Kestavo8, two,
                        ed::profile_edit::Input{0, ed::field_edit::ToggleMute{}});
     }}};

const Register over_limit{
    {"normal-over-limit",
     "a DAC filter shape the Kestavo-8 cannot run: export refused",
     [](EmulatedApp& a) {
         a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
         edit_demo_slot(a, Model::Kestavo8, ProfileId::iter()[0],
                        ed::profile_edit::Profile{ed::settings_edit::DacFilterShape{
                            dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple}});
     },
     {},
     // Tall enough to show the refused button at the foot of the column.
     std::pair{ui::ScreenSize{1280, 800}, ui::ScreenSize{600, 600}}}};

// The window a first start opens (1883 x 849), and the minimum.
const Register default_size{{"normal-demo-kestavo8-default-size",
                             "a demo kestavo8 on profile tab 1 in the window a first start opens",
                             [](EmulatedApp& a) { demo_on_tab(a, Model::Kestavo8, 0); },
                             {},
                             std::pair{ui::ScreenSize{1883, 849}, ui::ScreenSize{600, 600}}}};

// The DAC filter shapes listed whole beside the narrow field, opened by a
// click on it.
const Register dac_shapes_open{{"normal-dac-shape-list-open",
                                "the DAC filter shape list of a demo kestavo8 open",
                                [](EmulatedApp& a) {
                                    demo_on_tab(a, Model::Kestavo8, 0);
                                    // The wait comes before the click, so the toasts are at rest
                                    // and the list is opened last. The click finds the field by
                                    // its shown text and its result is dropped: if the demo's
                                    // starting shape were named differently, the scene would still
                                    // be drawn, with the list closed.
                                    let_toasts_settle(a);
                                    (void)a.user().click(ui::testing::text("Minimum Phase"));
                                },
                                {},
                                std::pair{ui::ScreenSize{1280, 800}, ui::ScreenSize{600, 600}}}};

// A shape the field cuts, named whole beside it after the pointer rested.
const Register dac_shape_named{
    {"normal-dac-shape-named",
     "a cut DAC filter shape named whole by its tooltip",
     [](EmulatedApp& a) {
         demo_on_tab(a, Model::Kestavo8, 0);
         // A long shape name is chosen on purpose: the field has to cut it, or the search below
         // finds nothing to hover.
         edit_demo_slot(a, Model::Kestavo8, ProfileId::iter()[0],
                        ed::profile_edit::Profile{ed::settings_edit::DacFilterShape{
                            dsp_protocol::DacFilterShape::MinimumPhaseSlowRollOffLowDispersion}});
         let_toasts_settle(a);
         // Where the name is cut depends on font and width, so the painted text is matched by its
         // start and its closing dots instead of a fixed string. The full name has no dots and
         // does not match.
         for (const auto& t :
              ui::testing::painted_texts(*a.gui().core().window(a.state().main_window)))
             if (t.text.starts_with("Minimum Phase") && t.text.ends_with("...")) {
                 (void)a.user().hover(ui::testing::text(t.text));
                 // One pointer can rest on one text, so the first match ends the search.
                 break;
             }
         // The pointer has to stay still for a while before the tooltip shows; without this run
         // the picture would be taken too early.
         a.run_for(std::chrono::milliseconds(1100));
     },
     {},
     std::pair{ui::ScreenSize{1280, 800}, ui::ScreenSize{600, 600}}}};

// Shared by the scenes with a plugged unit. One of them parses it and uses the result unchecked,
// so it must remain a valid serial number.
const std::string unit_serial = "00000000000000A1";

const Register unit{
    {"normal-unit-kestavo8", "a plugged Kestavo-8 with its profiles read", [](EmulatedApp& a) {
         a.plug(emulated_kestavo8(unit_serial));
         // A fixed time rather than a condition: the profiles must have been read within these
         // five seconds for the picture to show them.
         a.run_for(std::chrono::seconds(5));
     }}};

const Register unreadable_slot{
    {"normal-unit-unreadable-slot",
     "a plugged Kestavo-8 whose second profile does not decode, shown", [](EmulatedApp& a) {
         // The slot is overwritten before the unit is plugged, so the application's first read
         // already meets the bad image. Index 1 is the second profile, the same one selected
         // below.
         auto unit = emulated_kestavo8(unit_serial);
         // Every byte set: no field of the image holds a value the unit writes.
         std::fill(unit.firmware->slots[1].begin(), unit.firmware->slots[1].end(),
                   std::uint8_t{0xFF});
         a.plug(unit);
         a.run_for(std::chrono::seconds(5));
         // Serial and model must match the plugged unit, since this identity is what directs the
         // message to it.
         const auto id = merovane::devices::DeviceIdentity::physical(
             *dsp_protocol::parse_serial_number(unit_serial), Model::Kestavo8);
         a.dispatch(merovane::devices::to_unit(
             id, nm::NormalModeMessage(
                     nm::message::Editor{nm::profile_view::SelectSlot{ProfileId::iter()[1]}})));
         a.run_for(std::chrono::milliseconds(100));
     }}};

// The unit bar of a plugged unit at the narrowest usual screen and at a wide
// one: the controls use the bar's width beside the selector.
const Register unit_bar{{"normal-unit-bar",
                         "the unit bar of a plugged Kestavo-8 at 1883 and 1024 px",
                         [](EmulatedApp& a) {
                             // Both sizes below are 700 high, so the two pictures differ in width
                             // alone.
                             a.plug(emulated_kestavo8(unit_serial));
                             a.run_for(std::chrono::seconds(5));
                         },
                         {},
                         std::pair{ui::ScreenSize{1883, 700}, ui::ScreenSize{1024, 700}}}};

const Register menu_open{
    {"normal-menu-open", "the File menu of a demo unit open", [](EmulatedApp& a) {
         a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
         const auto bar = a.gui().find_key("normal-mode-menu");
         // If the menu bar is not found, the click is skipped and the scene is drawn with the menu
         // closed. The click point is relative to the bar's top left corner, so it lands on the
         // first menu.
         if (bar && bar->widget)
             QTest::mouseClick(bar->widget, Qt::LeftButton, {}, QPoint(20, 12));
         a.run_for(std::chrono::milliseconds(50));
     }}};

} // namespace
} // namespace scenes
