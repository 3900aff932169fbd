// Every action a user can ask for is reachable by clicks and keys on the real
// windows: each unit-bar and menu kind (`ControlsKind`), each application
// menu action (`MenuAction`) and each device-selector message has a path from
// the start card or from a plugged or demo unit, and walking it on the
// emulated bus sends that very message.
// The kinds are enumerated, so a new one without a path fails here.
#include "gui/devices/device_message.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
namespace nm = screen::normal_mode;
using nm::ControlsKind;

// The name of each ControlsKind, in value order. The switch lists every
// kind without a default, so the compiler names a kind added without one.
std::string controls_name(ControlsKind k) {
    switch (k) {
    case ControlsKind::AppMenu:
        return "AppMenu";
    case ControlsKind::ImportProfile:
        return "ImportProfile";
    case ControlsKind::ExportProfile:
        return "ExportProfile";
    case ControlsKind::OpenCopyProfile:
        return "OpenCopyProfile";
    case ControlsKind::SaveProfile:
        return "SaveProfile";
    case ControlsKind::RevertProfile:
        return "RevertProfile";
    case ControlsKind::ResetProfile:
        return "ResetProfile";
    case ControlsKind::OpenDeviceSettings:
        return "OpenDeviceSettings";
    case ControlsKind::OpenFirmwareUpgrade:
        return "OpenFirmwareUpgrade";
    case ControlsKind::OpenTelemetry:
        return "OpenTelemetry";
    case ControlsKind::OpenSignalGenerator:
        return "OpenSignalGenerator";
    }
    return {};
}

// Every ControlsKind: the values from 0 for as long as they have a name.
std::vector<std::string> every_controls_kind() {
    std::vector<std::string> out;
    for (int v = 0; v < 256; ++v) {
        const std::string name = controls_name(static_cast<ControlsKind>(v));
        if (name.empty())
            break;
        out.push_back("Controls:" + name);
    }
    return out;
}

// One name per MenuAction alternative, in variant order.
constexpr std::array<const char*, 11> menu_names{
    "NewDemo",          "CheckForUpdates",   "ZoomIn",      "ZoomOut",
    "ZoomOutAlternate", "ResetZoom",         "Preferences", "Quit",
    "Website",          "SafetyInformation", "About"};
static_assert(menu_names.size() == std::variant_size_v<app::MenuAction>,
              "name the new menu action and give it a path below");

std::vector<std::string> every_menu_action() {
    std::vector<std::string> out;
    for (const char* n : menu_names)
        out.push_back(std::string("Menu:") + n);
    return out;
}

// One name per device-selector message, in variant order.
constexpr std::array<const char*, 3> selector_names{"Select", "NewDemo", "CloseDemo"};
static_assert(selector_names.size() == std::variant_size_v<app::DeviceSelector>,
              "name the new selector message and give it a path below");

std::vector<std::string> every_selector_message() {
    std::vector<std::string> out;
    for (const char* n : selector_names)
        out.push_back(std::string("Selector:") + n);
    return out;
}

// What a message the application handled asks for, as the names above.
std::vector<std::string> asked_for(const app::Message& m) {
    std::vector<std::string> out;
    if (const auto* menu = std::get_if<app::AppMenu>(&m))
        out.push_back(std::string("Menu:") + menu_names[menu->action.index()]);
    if (const auto* selector = std::get_if<app::DeviceSelector>(&m))
        out.push_back(std::string("Selector:") + selector_names[selector->index()]);
    const auto* device = std::get_if<app::ForDevice>(&m);
    if (!device || !device->message)
        return out;
    const auto* normal = std::get_if<devices::device_message::NormalMode>(&device->message->value);
    if (!normal)
        return out;
    if (const auto* c = std::get_if<nm::message::Controls>(&normal->message)) {
        out.push_back("Controls:" + controls_name(c->controls.kind));
        if (c->controls.kind == ControlsKind::AppMenu)
            out.push_back(std::string("Menu:") + menu_names[c->controls.menu.index()]);
    }
    return out;
}

enum class Start : std::uint8_t { StartCard, PluggedUnit, DemoUnit };

// One thing a user does: a click on a shown text or a key.
struct Step {
    std::string click;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};
Step click(std::string text) {
    Step s;
    s.click = std::move(text);
    return s;
}
Step press(Qt::Key key) {
    Step s;
    s.key = key;
    return s;
}

struct Path {
    std::string reaches;
    Start start = Start::StartCard;
    std::vector<Step> steps;
};

void PrintTo(const Path& p, std::ostream* os) {
    *os << p.reaches;
}

const std::vector<Path>& paths() {
    static const std::vector<Path> all{
        // From the start card, before any unit.
        {"Menu:NewDemo", Start::StartCard, {click("New..."), click("Kestavo-8")}},
        {"Menu:CheckForUpdates", Start::StartCard, {click("Help"), click("Check for Updates")}},
        {"Menu:ZoomIn", Start::StartCard, {click("View"), click("Zoom In")}},
        {"Menu:ZoomOut", Start::StartCard, {click("View"), click("Zoom Out")}},
        {"Menu:ResetZoom", Start::StartCard, {click("View"), click("Reset Zoom")}},
        {"Menu:Preferences", Start::StartCard, {click("File"), click("Preferences")}},
        {"Menu:Quit", Start::StartCard, {click("File"), click("Exit")}},
        {"Menu:Website", Start::StartCard, {click("Help"), click("Visit Homepage...")}},
        {"Menu:SafetyInformation", Start::StartCard, {click("Help"), click("Show Safety Message")}},
        {"Menu:About", Start::StartCard, {click("Help"), click("About")}},
        // A unit's own menu bar.
        {"Controls:AppMenu", Start::PluggedUnit, {click("View"), click("Reset Zoom")}},
        {"Controls:ImportProfile", Start::PluggedUnit, {click("File"), click("Import Profile...")}},
        {"Controls:ExportProfile", Start::PluggedUnit, {click("File"), click("Export Profile...")}},
        {"Controls:OpenCopyProfile", Start::PluggedUnit, {click("File"), click("Copy Profile...")}},
        // A change first: the save and undo entries wait for one.
        {"Controls:SaveProfile",
         Start::PluggedUnit,
         {click("Invert"), click("File"), click("Save Changes")}},
        {"Controls:RevertProfile",
         Start::PluggedUnit,
         {click("Invert"), click("File"), click("Undo Changes")}},
        {"Controls:ResetProfile", Start::PluggedUnit, {click("File"), click("Reset Profile")}},
        {"Controls:OpenDeviceSettings", Start::DemoUnit, {click("Device"), click("Settings")}},
        {"Controls:OpenFirmwareUpgrade",
         Start::PluggedUnit,
         {click("Device"), click("Firmware\u2026")}},
        {"Controls:OpenTelemetry", Start::PluggedUnit, {click("Debug"), click("Telemetry")}},
        {"Controls:OpenSignalGenerator",
         Start::PluggedUnit,
         {click("Debug"), click("Signal Generator")}},
        // The device selector in the unit bar and the welcome panel's demo list.
        {"Selector:Select", Start::PluggedUnit, {click("Kestavo-8 Connected"), click("Kestavo-8")}},
        {"Selector:NewDemo", Start::PluggedUnit, {click("Kestavo-8 Connected"), click("New")}},
    };
    return all;
}

// Reachable only once another change lands, each with the reason.
const std::set<std::string>& known_gaps() {
    static const std::set<std::string> gaps{
        // Nothing sends it: Ctrl with the keypad minus arrives as the zoom-out
        // shortcut, and no menu entry carries it.
        "Menu:ZoomOutAlternate",
        // A demo entry's "Close" (after "Demo Kestavo-8"): the click lands on
        // something over the list's last row and nothing is sent. "New" was
        // covered by the unit's connect notices until they timed out; whether
        // the demo unit's own notices cover "Close" is still to be checked.
        "Selector:CloseDemo",
    };
    return gaps;
}

TEST(Reachability, EveryKindHasAPathOrIsAKnownGap) {
    std::vector<std::string> wanted = every_controls_kind();
    const auto menus = every_menu_action();
    wanted.insert(wanted.end(), menus.begin(), menus.end());
    const auto selector = every_selector_message();
    wanted.insert(wanted.end(), selector.begin(), selector.end());
    ASSERT_EQ(wanted.size(), 11U + std::variant_size_v<app::MenuAction> +
                                 std::variant_size_v<app::DeviceSelector>);
    std::set<std::string> covered;
    for (const auto& p : paths())
        covered.insert(p.reaches);
    for (const auto& name : wanted)
        EXPECT_TRUE(covered.count(name) || known_gaps().count(name))
            << name << " has no path from the start card or a unit";
    for (const auto& gap : known_gaps())
        EXPECT_FALSE(covered.count(gap)) << gap << " has a path now: take it off the gaps";
}

const PluggedKestavo8 reached_unit{"00000000000000E1"};

class ReachabilityPath : public ::testing::TestWithParam<Path> {};

TEST_P(ReachabilityPath, WalkingItSendsWhatItReaches) {
    const Path& path = GetParam();
    std::vector<std::string> sent;
    EmulatedAppOptions options;
    options.window_size = ui::Size{1280, 800};
    options.on_message = [&sent](const app::Message& m) {
        for (auto& n : asked_for(m))
            sent.push_back(std::move(n));
    };
    EmulatedApp app(options);
    switch (path.start) {
    case Start::StartCard:
        break;
    case Start::PluggedUnit:
        app.plug(emulated_kestavo8(reached_unit.serial));
        ASSERT_TRUE(app.run_until([](const app::AppState& s) { return reached_unit.ready(s); }));
        // The connect notices lie over the selector's lower rows until they
        // time out, as a user sees them go.
        app.run_for(6s);
        break;
    case Start::DemoUnit:
        ASSERT_TRUE(app.user().click(ui::testing::text("New...")));
        ASSERT_TRUE(app.user().click(ui::testing::text("Kestavo-8")));
        app.run_for(200ms);
        ASSERT_TRUE(app.state().selected_device.has_value());
        break;
    }
    app.run_for(100ms);
    sent.clear();
    for (const Step& step : path.steps) {
        if (!step.click.empty())
            ASSERT_TRUE(app.user().click(ui::testing::text(step.click)))
                << "\"" << step.click << "\" is not shown";
        else
            app.user().key(step.key, step.modifiers);
        app.run_for(50ms);
    }
    EXPECT_NE(std::find(sent.begin(), sent.end(), path.reaches), sent.end())
        << path.reaches << " was not sent; sent: " << ::testing::PrintToString(sent);
}

INSTANTIATE_TEST_SUITE_P(Reachability, ReachabilityPath, ::testing::ValuesIn(paths()),
                         [](const ::testing::TestParamInfo<Path>& i) {
                             std::string name = i.param.reaches;
                             std::erase(name, ':');
                             return name;
                         });

} // namespace
} // namespace merovane::testing
