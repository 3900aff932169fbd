// Every action a user can ask for is reachable by clicks and keys on the real
// windows: each unit-bar and menu kind (`ControlsKind`), each application
// menu action (`MenuAction`), each device-selector message, each
// `AppAction` a user's click gives rise to and each button of the
// application's dialogs has a path from the start card or from a plugged,
// demo or recovery-mode unit (two units, a Kestavo-4, one lost while it
// restarts into an upgrade), and walking it on the emulated bus sends that
// very message (or, for an `AppAction`, carries it out). What the outside
// world answers on the way (the system facts, a loopback update service
// offering a newer release, a log folder) is given at the start.
// The kinds are enumerated, so a new one without a path fails here.
#include "base/overloaded.h"
#include "dsp_device/session/session_event.h"
#include "gui/app/self_update_effects.h"
#include "gui/devices/device_message.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/app_action.h"
#include "gui/vocabulary/modal_message.h"
#include "self_update/https_test_server.h"
#include "unit_lookup.h"

#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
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
    // The names come back bare; both callers put "Controls:" in front, so a kind listed by
    // every_controls_kind and the same kind seen in a handled message give the same string.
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
    // Reached for a value that is no enumerator. The empty string is what ends the count in
    // every_controls_kind, so a real kind must not return it.
    return {};
}

// Every ControlsKind: the values from 0 for as long as they have a name.
std::vector<std::string> every_controls_kind() {
    std::vector<std::string> out;
    // The cast is tried on 0, 1, 2 and so on, and 256 is just a ceiling. With the eleven kinds
    // named above, 0 to 10 give names and 11 gives the empty string, which ends the loop.
    for (int v = 0; v < 256; ++v) {
        const std::string name = controls_name(static_cast<ControlsKind>(v));
        // Stopping at the first unnamed value means that the kinds have to be numbered from 0
        // without a gap: one set apart from the rest would be left out here. The fixed 11 in the
        // size check of EveryKindHasAPathOrIsAKnownGap notices a list that ends early.
        if (name.empty())
            break;
        out.push_back("Controls:" + name);
    }
    return out;
}

// One name per MenuAction alternative, in variant order.
constexpr std::array<const char*, 10> menu_names{
    "NewDemo", "CheckForUpdates",   "ZoomIn", "ZoomOut", "ResetZoom", "Preferences", "Quit",
    "Website", "SafetyInformation", "About"};
// This compares sizes, not order. asked_for looks a name up by the variant's index(), so
// alternatives that change places in MenuAction must change places in menu_names too, or a path
// would be matched against another action's name.
static_assert(menu_names.size() == std::variant_size_v<app::MenuAction>,
              "name the new menu action and give it a path below");

// The "Menu:" prefix keeps these apart from the selector's names: NewDemo is in both lists and
// needs a path of its own in each, Menu:NewDemo and Selector:NewDemo.
std::vector<std::string> every_menu_action() {
    std::vector<std::string> out;
    for (const char* n : menu_names)
        out.push_back(std::string("Menu:") + n);
    return out;
}

// One name per device-selector message, in variant order.
constexpr std::array<const char*, 3> selector_names{"Select", "NewDemo", "CloseDemo"};
// As with the menu names, the size is checked and the order is not: index 0 has to stay Select, 1
// NewDemo and 2 CloseDemo, since asked_for indexes the array with the variant's index().
static_assert(selector_names.size() == std::variant_size_v<app::DeviceSelector>,
              "name the new selector message and give it a path below");

std::vector<std::string> every_selector_message() {
    std::vector<std::string> out;
    for (const char* n : selector_names)
        out.push_back(std::string("Selector:") + n);
    return out;
}

// One name per AppAction alternative, in variant order. The handlers hand
// the later ones back for what a unit does by itself (it arrived, left,
// restarts, failed to load, refused its profile reads, is upgrading); a
// user's click never asks for them, so they need no path.
constexpr std::array<const char*, 14> app_action_names{"Menu",
                                                       "CopySupportAddress",
                                                       "Notify",
                                                       "ShowFilterEditor",
                                                       "ShowTelemetry",
                                                       "SaveChartOptions",
                                                       "UnitCommand",
                                                       "UnitConnected",
                                                       "UnitDisconnected",
                                                       "UnitRestartingForUpgrade",
                                                       "UnitLoadFailed",
                                                       "ProfileReadsRefused",
                                                       "UpdateInProgressAtAttach",
                                                       "UpgradeNoticeResolved"};
// A new alternative stops the build here. Where its name goes matters as well: the part of the
// array before users_app_actions is what a path is demanded for, and the rest is exempt.
static_assert(app_action_names.size() == std::variant_size_v<app::AppAction>,
              "name the new app action and give it a path below, or say why a unit sends it");
// Counts the leading names, Menu at index 0 to UnitCommand at index 6. An action that a click can
// ask for has to stand before UnitConnected and raise this number; otherwise no path is demanded
// for it.
constexpr std::size_t users_app_actions = 7;

// asked_for produces no name that starts with "Action:", so the paths to these carry a `done`
// check of their own instead of being looked up among the messages sent.
std::vector<std::string> every_users_app_action() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < users_app_actions; ++i)
        out.push_back(std::string("Action:") + app_action_names[i]);
    return out;
}

// The buttons and controls of the application's dialogs, by the message
// each sends. The switches list every kind without a default.
std::string dialog_name(const app::ModalMessage& m) {
    namespace mm = app::modal_message;
    namespace pm = app::preferences_message;
    namespace am = app::about_message;
    // No lambda here takes a generic argument, so a dialog added to the variant fails to compile
    // until it has a name. The outer lambdas spell out std::string because std::visit needs one
    // result type for all alternatives, while the inner visits yield plain string literals.
    return std::visit(
        base::Overloaded{
            [](const mm::Preferences& p) -> std::string {
                return std::visit(base::Overloaded{
                                      [](const pm::SetCheckForUpdatesOnStartup&) {
                                          return "Preferences:CheckForUpdates";
                                      },
                                      [](const pm::SetShowSafetyMessageOnStartup&) {
                                          return "Preferences:ShowSafetyMessage";
                                      },
                                      [](const pm::SetLogLevel&) { return "Preferences:LogLevel"; },
                                      [](const pm::Close&) { return "Preferences:Close"; },
                                  },
                                  p.message);
            },
            [](const mm::About& a) -> std::string {
                return std::visit(
                    base::Overloaded{
                        [](const am::SelectUnit&) { return "About:SelectUnit"; },
                        [](const am::CopyReport&) { return "About:CopyReport"; },
                        [](const am::OpenLogFolder&) { return "About:OpenLogFolder"; },
                        [](const am::ShowLicenses&) { return "About:ShowLicenses"; },
                        [](const am::Close&) { return "About:Close"; },
                    },
                    a.message);
            },
            [](const mm::ThirdPartyLicenses&) -> std::string { return "Licenses:Close"; },
            [](const mm::SafetyCaution& c) -> std::string {
                // The dialog's message is an enum here, not a variant, so a switch picks the name.
                // A value outside the enumerators ends up as "Caution:?", which is in no list and
                // matches no path.
                switch (c.message) {
                case app::CautionMessage::ShowOnStartupOff:
                    return "Caution:ShowOnStartupOff";
                case app::CautionMessage::ShowOnStartupOn:
                    return "Caution:ShowOnStartupOn";
                case app::CautionMessage::Understood:
                    return "Caution:Understood";
                }
                return "Caution:?";
            },
            [](const mm::ApplicationUpdate& u) -> std::string {
                // The close message is taken out first because it is an alternative beside
                // SelfUpdateDialogMessage, not inside it. The std::get below throws if the message
                // holds neither of the two.
                if (std::holds_alternative<app::UpdateDialogClose>(u.message))
                    return "Update:Close";
                // The second name is given by elimination: whatever is not CopyUpgradeCommand is
                // called OpenDownloadsPage. That holds while SelfUpdateDialogMessage has two
                // alternatives, which every_dialog_control asserts.
                return std::holds_alternative<app::self_update_dialog_message::CopyUpgradeCommand>(
                           std::get<app::SelfUpdateDialogMessage>(u.message))
                           ? "Update:CopyUpgradeCommand"
                           : "Update:OpenDownloadsPage";
            },
            [](const mm::DeviceModified& d) -> std::string {
                // Both buttons of this dialog send the same message type and differ in one flag,
                // so the flag makes two names out of it. UnsavedChanges below works the same way
                // with `exit`.
                return d.close ? "DeviceModified:Close" : "DeviceModified:Cancel";
            },
            [](const mm::UnsavedChanges& u) -> std::string {
                return u.exit ? "UnsavedChanges:Exit" : "UnsavedChanges:Cancel";
            },
            [](const mm::ConnectionProblem&) -> std::string { return "ConnectionProblem:OK"; },
            [](const mm::DeviceNotReconnected&) -> std::string {
                return "DeviceNotReconnected:Close";
            },
        },
        m);
}

// Every dialog control's name; the count is checked against the variants.
const std::vector<std::string>& every_dialog_control() {
    // The strings must equal "Dialog:" plus what dialog_name returns, letter for letter, because
    // asked_for builds its names that way and the walk compares whole strings.
    static const std::vector<std::string> all{
        "Dialog:Preferences:CheckForUpdates",
        "Dialog:Preferences:ShowSafetyMessage",
        "Dialog:Preferences:LogLevel",
        "Dialog:Preferences:Close",
        "Dialog:About:SelectUnit",
        "Dialog:About:CopyReport",
        "Dialog:About:OpenLogFolder",
        "Dialog:About:ShowLicenses",
        "Dialog:About:Close",
        "Dialog:Licenses:Close",
        "Dialog:Caution:ShowOnStartupOff",
        "Dialog:Caution:ShowOnStartupOn",
        "Dialog:Caution:Understood",
        "Dialog:Update:CopyUpgradeCommand",
        "Dialog:Update:OpenDownloadsPage",
        "Dialog:Update:Close",
        "Dialog:DeviceModified:Cancel",
        "Dialog:DeviceModified:Close",
        "Dialog:UnsavedChanges:Cancel",
        "Dialog:UnsavedChanges:Exit",
        "Dialog:ConnectionProblem:OK",
        "Dialog:DeviceNotReconnected:Close",
    };
    // The 22 names add up as Preferences 4, About 5, Licenses 1, Caution 3, Update 1 + 2,
    // DeviceModified 2, UnsavedChanges 2, ConnectionProblem 1 and DeviceNotReconnected 1. When one
    // of these asserts fails, the list above, the 22U in the coverage test and the table of paths
    // need the new control.
    static_assert(std::variant_size_v<app::ModalMessage> == 9);
    static_assert(std::variant_size_v<app::PreferencesMessage> == 4);
    static_assert(std::variant_size_v<app::AboutMessage> == 5);
    static_assert(std::variant_size_v<app::SelfUpdateDialogMessage> == 2);
    return all;
}

// What a message the application handled asks for, as the names above.
std::vector<std::string> asked_for(const app::Message& m) {
    // One message can give several names or none. Messages of no interest to the paths leave the
    // list empty, and the walk simply appends whatever comes back.
    std::vector<std::string> out;
    // The modal message travels in a box, hence the double step: the first dereference gives the
    // box, the arrow reaches the message inside.
    if (const auto* modal = std::get_if<app::BoxedMessage<app::Modal>>(&m))
        out.push_back("Dialog:" + dialog_name((*modal)->message));
    if (std::holds_alternative<app::ClipboardWritten>(m))
        out.push_back("ClipboardWritten");
    // Both the session's event and the unit within it can be absent, so each is tested before use.
    // The completed command is the proof that the path to Action:UnitCommand waits for: it shows
    // that the command was carried out, not just asked for.
    if (const auto* session = std::get_if<app::Session>(&m); session && session->event)
        if (const auto* unit = session->event->unit();
            unit &&
            std::holds_alternative<dsp_device::session::event::CommandCompleted>(unit->event))
            out.push_back("CommandCompleted");
    if (const auto* menu = std::get_if<app::AppMenu>(&m))
        out.push_back(std::string("Menu:") + menu_names[menu->action.index()]);
    if (const auto* selector = std::get_if<app::DeviceSelector>(&m))
        out.push_back(std::string("Selector:") + selector_names[selector->index()]);
    // What follows concerns messages addressed to a device. The early returns hand back `out` and
    // not an empty list, since a name may already have been added above.
    const auto* device = std::get_if<app::ForDevice>(&m);
    if (!device || !device->message)
        return out;
    const auto* normal = std::get_if<nm::NormalModeMessage>(&device->message->value);
    if (!normal)
        return out;
    if (const auto* c = std::get_if<nm::message::Controls>(normal)) {
        out.push_back("Controls:" + controls_name(c->controls.kind));
        // A unit's own menu bar wraps the application's menu actions in a Controls message. Such a
        // click therefore counts twice: View, Reset Zoom on a plugged unit gives
        // "Controls:AppMenu" and then "Menu:ResetZoom".
        if (c->controls.kind == ControlsKind::AppMenu)
            out.push_back(std::string("Menu:") + menu_names[c->controls.menu.index()]);
    }
    return out;
}

// Picks the state that the walk sets up before the first step. What is sent while getting there is
// thrown away, so a path cannot pass on the strength of its own start.
enum class Start : std::uint8_t {
    StartCard,
    PluggedUnit,
    DemoUnit,
    RecoveryUnit,
    // Two physical Kestavo-8s, both read.
    TwoPluggedUnits,
    // A Kestavo-4, which the application cannot open.
    Kestavo4Unit,
    // A Kestavo-8 on 1.8 that installs 1.9 but, once it has left to restart
    // into it, never comes back.
    UnitLostInUpgrade,
};

// What the outside world answers while the user waits.
enum class Answer : std::uint8_t {
    // The default, which leaves the step to its other fields.
    None,
    // The system facts About asks for.
    SystemInfo,
    // The update check's reply, from the service the application was given.
    UpdateCheck,
};

// One thing a user does: a click on a shown text or on an element that
// shows none (a toggler, a close glyph), or a key, or waiting. Or the
// outside world answering what the application asked.
struct Step {
    // A step is meant to have one thing set. The walk looks at `answer`, then `wait`, `click` and
    // `click_key`, and takes the first that is set; `key` is what remains when all four are at
    // their defaults.
    std::string click;
    std::string click_key;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    Answer answer = Answer::None;
    // Zero means that the step is no wait. The span is run on the emulated application with
    // run_for.
    std::chrono::milliseconds wait{0};
};
// Has to follow the step that makes the application ask: in the table it stands right after the
// click on About, and the walk fails if the answer cannot be delivered.
Step system_answers() {
    Step s;
    s.answer = Answer::SystemInfo;
    return s;
}
// Carries no reply of its own. The walk performs the pending check for real against the loopback
// service, so a path that uses this also needs with_newer_release as its `prepare`.
Step update_check_answers() {
    Step s;
    s.answer = Answer::UpdateCheck;
    return s;
}
Step wait(std::chrono::milliseconds span) {
    Step s;
    s.wait = span;
    return s;
}
Step click(std::string text) {
    Step s;
    s.click = std::move(text);
    return s;
}
Step click_key(std::string key) {
    Step s;
    s.click_key = std::move(key);
    return s;
}

// What shows that an action was carried out, where no message names it; it
// must not hold before the path is walked.
using Outcome = std::function<bool(EmulatedApp&, const std::vector<std::string>& sent)>;

// What the application is given at its start that a path needs.
using Prepare = std::function<void(EmulatedAppOptions&)>;

// `reaches` is both the name looked for among the messages sent and the name of the test. Without
// `done`, the path passes when that name was sent; with `done`, that check alone decides.
// `prepare` changes the options and so runs before the application exists.
struct Path {
    std::string reaches;
    Start start = Start::StartCard;
    std::vector<Step> steps;
    Outcome done = {};
    Prepare prepare = {};
};

// Compares the beginning only, so whatever the toast says after the given words does not matter.
bool has_toast_starting(const app::AppState& s, std::string_view text) {
    return std::any_of(s.toasts.begin(), s.toasts.end(),
                       [&](const app::Toast& t) { return t.text.starts_with(text); });
}
// For an action whose proof is a message of another name. The name is captured by value because
// the returned check is kept in the static table of paths long after this call has ended.
Outcome sent_one(std::string name) {
    return [name](EmulatedApp&, const std::vector<std::string>& sent) {
        return std::find(sent.begin(), sent.end(), name) != sent.end();
    };
}
// Fits a test of the application's state alone into the shape of an Outcome; the list of messages
// is ignored.
Outcome holds(std::function<bool(const app::AppState&)> test) {
    return [test](EmulatedApp& app, const auto&) { return test(app.state()); };
}
// Settles for any request to write the clipboard, whatever the text; asked_to_copy below also
// compares the text.
bool clipboard_asked(EmulatedApp& app, const std::vector<std::string>&) {
    return app.gui().find_effect<ui::effect::WriteClipboard>().has_value();
}

// A scratch folder of this test process, made on first use and removed
// with the process.
std::filesystem::path scratch(const std::string& name) {
    // The process id in the folder's name keeps test processes that run at the same time out of
    // each other's files, and it keeps one process's clean-up from removing another's folder.
    struct Root {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("merovane-reachability-" + std::to_string(::getpid()));
        ~Root() {
            // The overload with an error code is used because an exception that leaves a
            // destructor ends the process. A folder that cannot be removed is left behind quietly.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Root root;
    const auto dir = root.dir / name;
    // Makes the root as well on the first call and accepts a folder that is already there, so the
    // same name can be asked for again.
    std::filesystem::create_directories(dir);
    return dir;
}

// The application is given this folder, and the expected URL in the table is built from it. Both
// must come from the one function, or the path to Dialog:About:OpenLogFolder would compare two
// different folders.
const std::filesystem::path& log_folder() {
    static const std::filesystem::path dir = scratch("logs");
    return dir;
}
Prepare with_log_folder() {
    return [](EmulatedAppOptions& o) { o.log_directory = log_folder(); };
}

// A loopback update service that offers a release newer than any build.
constexpr std::string_view offered_downloads_page = "https://downloads.merovane.invalid/latest";
self_update::testing::HttpsTestServer& update_server() {
    static self_update::testing::HttpsTestServer server;
    // The initialiser of a static runs once, so the route is added on the first call however many
    // paths ask for the server. It stands after `server` because it uses it.
    static const bool routed = [] {
        // The address in the reply is the same constant that the downloads path hands to
        // opened_url, so that path proves that the link opened is the one the service offered and
        // not one built into the application.
        server.route(std::string(self_update::version_endpoint_path),
                     {200,
                      {},
                      R"({"version":{"major":99,"minor":0,"patch":0},"url":")" +
                          std::string(offered_downloads_page) + R"("})"});
        return true;
    }();
    (void)routed;
    return server;
}
// The flag decides which control the update dialog is expected to offer: with true the path clicks
// the copy button for the upgrade command, with false it clicks "our website". The work is in the
// returned function, so the server is not touched until a path that needs it runs.
Prepare with_newer_release(bool apt_installed) {
    return [apt_installed](EmulatedAppOptions& o) {
        auto& server = update_server();
        self_update::UpdateService service;
        service.api_base = server.base_url();
        service.download_base = server.base_url();
        service.https.trusted_pem_for_tests = server.certificate_pem();
        o.update_service = service;
        // A copy at the packaged path on a system whose apt sources hold
        // the maker's repository, or one the user unpacked themselves.
        const auto root = scratch(apt_installed ? "apt-root" : "self-managed-root");
        // The two cases have separate roots because they share one process: with a single root,
        // the repository file written for the apt case would still be there for the other. The
        // executable's path is the same in both, so that file alone makes the difference.
        self_update::InstallProbe probe;
        probe.root = root;
        probe.executable = std::filesystem::path(self_update::packaged_executable);
        if (apt_installed) {
            // relative_path() drops the leading slash. Joining with an absolute path throws the
            // left side away: "/tmp/r" / "/etc/x" is "/etc/x", outside the scratch folder, whereas
            // "/tmp/r" / "etc/x" stays inside it.
            const auto file =
                root / std::filesystem::path(self_update::apt_repository_file).relative_path();
            std::filesystem::create_directories(file.parent_path());
            // The stream is a temporary that closes at the end of the statement, so the line is on
            // disk before the application looks for the file.
            std::ofstream(file) << "Types: deb\n";
        }
        o.install_probe = probe;
    };
}
// Looks at the request that the application made through the GUI layer and compares the whole
// address. No request at all counts as not done, which is also what the check before the walk
// needs.
Outcome opened_url(std::string url) {
    return [url](EmulatedApp& app, const std::vector<std::string>&) {
        const auto opened = app.gui().find_effect<ui::effect::OpenUrl>();
        return opened && opened->url == url;
    };
}
// The text is copied into the closure, as the view need not outlive this call while the check
// does.
Outcome asked_to_copy(std::string_view what) {
    return [what = std::string(what)](EmulatedApp& app, const std::vector<std::string>&) {
        const auto written = app.gui().find_effect<ui::effect::WriteClipboard>();
        return written && written->text == what;
    };
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. Without
// it, a failure would show the raw bytes of a Path.
void PrintTo(const Path& p, std::ostream* os) {
    *os << p.reaches;
}

// The table serves both tests: the coverage test reads the names and the walk runs each row. A row
// without a Start's own setup is not possible, so a new kind of start also needs a case in the
// walk.
const std::vector<Path>& paths() {
    // Some rows click the same words twice, and the order gives the meaning. For
    // DeviceModified:Close the first Close is the selector's, and the second answers the dialog
    // that asks because Invert left a change. For Caution:ShowOnStartupOff the first click turns
    // the option on and the second turns it off. The path for the unit lost in its upgrade waits
    // 90 seconds so that the application gives up on it before the dialog is closed.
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
        {"Selector:CloseDemo", Start::DemoUnit, {click("Demo Kestavo-8"), click("Close")}},
        // What the application carries out for a unit's screen.
        {"Action:Menu",
         Start::PluggedUnit,
         {click("View"), click("Zoom In")},
         holds([](const app::AppState& s) { return s.config.window.scale_factor > 1.0F; })},
        {"Action:CopySupportAddress",
         Start::RecoveryUnit,
         {click_key("recovery-support-address")},
         clipboard_asked},
        {"Action:Notify",
         Start::PluggedUnit,
         {click("File"), click("Copy Profile..."), click("Apply")},
         holds([](const app::AppState& s) { return has_toast_starting(s, "Copied profile"); })},
        {"Action:ShowFilterEditor",
         Start::PluggedUnit,
         {click("EQ Filters")},
         holds([](const app::AppState& s) { return s.filter_editor_window.has_value(); })},
        {"Action:ShowTelemetry",
         Start::PluggedUnit,
         {click("Debug"), click("Telemetry")},
         holds([](const app::AppState& s) { return s.telemetry_window.has_value(); })},
        {"Action:SaveChartOptions",
         Start::PluggedUnit,
         {click("EQ Filters"), click_key("chart-options-button"), click("Show phase")},
         holds([](const app::AppState& s) { return s.config.app.chart_options.eq.show_phase; })},
        {"Action:UnitCommand",
         Start::PluggedUnit,
         {click_key("mute-button")},
         sent_one("CommandCompleted")},
        // The application's dialogs.
        {"Dialog:Preferences:CheckForUpdates",
         Start::StartCard,
         {click("File"), click("Preferences"), click_key("check-for-updates")}},
        {"Dialog:Preferences:ShowSafetyMessage",
         Start::StartCard,
         {click("File"), click("Preferences"), click_key("show-safety-message")}},
        {"Dialog:Preferences:LogLevel",
         Start::StartCard,
         {click("File"), click("Preferences"), click_key("log-level"), click("Debug")}},
        {"Dialog:Preferences:Close",
         Start::StartCard,
         {click("File"), click("Preferences"), click_key("modal-close")}},
        {"Dialog:About:CopyReport",
         Start::StartCard,
         {click("Help"), click("About"), system_answers(), click("Copy to Clipboard")}},
        {"Dialog:About:ShowLicenses",
         Start::StartCard,
         {click("Help"), click("About"), system_answers(), click("View Third-Party Licenses")}},
        {"Dialog:About:Close",
         Start::StartCard,
         {click("Help"), click("About"), system_answers(), click_key("modal-close")}},
        {"Dialog:Licenses:Close",
         Start::StartCard,
         {click("Help"), click("About"), system_answers(), click("View Third-Party Licenses"),
          click_key("modal-close")}},
        {"Dialog:Caution:ShowOnStartupOn",
         Start::StartCard,
         {click("Help"), click("Show Safety Message"), click("Always show on startup")}},
        {"Dialog:Caution:ShowOnStartupOff",
         Start::StartCard,
         {click("Help"), click("Show Safety Message"), click("Always show on startup"),
          click("Always show on startup")}},
        {"Dialog:Caution:Understood",
         Start::StartCard,
         {click("Help"), click("Show Safety Message"), click("I Understand")}},
        {"Dialog:Update:Close",
         Start::StartCard,
         {click("Help"), click("Check for Updates"), click_key("modal-close")}},
        {"Dialog:Update:OpenDownloadsPage",
         Start::StartCard,
         {click("Help"), click("Check for Updates"), update_check_answers(), click("our website")},
         opened_url(std::string(offered_downloads_page)),
         with_newer_release(false)},
        {"Dialog:Update:CopyUpgradeCommand",
         Start::StartCard,
         {click("Help"), click("Check for Updates"), update_check_answers(),
          click_key("copy-upgrade-command")},
         asked_to_copy(*self_update::upgrade_command(self_update::InstallMethod::Apt)),
         with_newer_release(true)},
        {"Dialog:About:SelectUnit",
         Start::TwoPluggedUnits,
         {click("Help"), click("About"), system_answers(), click_key("about-tab-1")}},
        {"Dialog:About:OpenLogFolder",
         Start::StartCard,
         {click("Help"), click("About"), system_answers(), click_key("about-open-log-folder")},
         opened_url(QUrl::fromLocalFile(QString::fromStdString(log_folder().string()))
                        .toString(QUrl::FullyEncoded)
                        .toStdString()),
         with_log_folder()},
        {"Dialog:ConnectionProblem:OK", Start::Kestavo4Unit, {click("OK")}},
        {"Dialog:DeviceNotReconnected:Close",
         Start::UnitLostInUpgrade,
         {click("Device"), click("Firmware\u2026"), click("Upgrade to v1.9"), click("Upgrade"),
          wait(std::chrono::seconds(90)), click_key("modal-close")}},
        {"Dialog:DeviceModified:Cancel",
         Start::DemoUnit,
         {click("Invert"), click("Demo Kestavo-8"), click("Close"), click("Cancel")}},
        {"Dialog:DeviceModified:Close",
         Start::DemoUnit,
         {click("Invert"), click("Demo Kestavo-8"), click("Close"), click("Close")}},
        {"Dialog:UnsavedChanges:Cancel",
         Start::DemoUnit,
         {click("Invert"), click("File"), click("Exit"), click("Cancel")}},
        {"Dialog:UnsavedChanges:Exit",
         Start::DemoUnit,
         {click("Invert"), click("File"), click("Exit"), click("Exit")}},
    };
    return all;
}

// Reachable by a user, but only in a state the emulated application cannot
// bring about from its start, each with the reason (none today).
const std::set<std::string>& known_gaps() {
    // A name put here is excused from having a path, but not for good: the coverage test fails as
    // soon as the name has one.
    static const std::set<std::string> gaps{};
    return gaps;
}

// Starts no application: it compares names, those wanted from the lists above with those that the
// table claims to reach. Whether a path really works is left to the walk below.
TEST(Reachability, EveryKindHasAPathOrIsAKnownGap) {
    std::vector<std::string> wanted = every_controls_kind();
    const auto menus = every_menu_action();
    wanted.insert(wanted.end(), menus.begin(), menus.end());
    const auto selector = every_selector_message();
    wanted.insert(wanted.end(), selector.begin(), selector.end());
    const auto actions = every_users_app_action();
    wanted.insert(wanted.end(), actions.begin(), actions.end());
    const auto& dialogs = every_dialog_control();
    wanted.insert(wanted.end(), dialogs.begin(), dialogs.end());
    // With the present lists this is 11 + 10 + 3 + 7 + 22 = 53. It guards the lists themselves: a
    // name lost from one of them would otherwise be a kind that nobody asks a path for.
    ASSERT_EQ(wanted.size(), 11U + std::variant_size_v<app::MenuAction> +
                                 std::variant_size_v<app::DeviceSelector> + users_app_actions +
                                 22U);
    std::set<std::string> covered;
    // Only the names count here, so the order of the rows in the table is free.
    for (const auto& p : paths())
        covered.insert(p.reaches);
    for (const auto& name : wanted)
        EXPECT_TRUE(covered.count(name) || known_gaps().count(name))
            << name << " has no path from the start card or a unit";
    // The opposite check, so that an excuse does not stay in the list after its reason has gone.
    for (const auto& gap : known_gaps())
        EXPECT_FALSE(covered.count(gap)) << gap << " has a path now: take it off the gaps";
}

// The serial that is plugged and the unit whose readiness is awaited come from the same object. At
// namespace scope, the waiting lambdas can use it without a capture.
const PluggedKestavo8 reached_unit{"00000000000000E1"};
const PluggedKestavo8 second_unit{"00000000000000E2"};

class ReachabilityPath : public ::testing::TestWithParam<Path> {};

// Brings the application to the path's start, forgets what was sent until then, does the steps one
// by one and judges the result. A failed ASSERT ends the path at once, as later steps would click
// on a screen that never came.
TEST_P(ReachabilityPath, WalkingItSendsWhatItReaches) {
    const Path& path = GetParam();
    // Declared before the application because the message hook holds a reference to it: locals are
    // destroyed in reverse order, so the list outlives any message sent while the application
    // shuts down.
    std::vector<std::string> sent;
    EmulatedAppOptions options;
    options.window_size = ui::ScreenSize{1280, 800};
    options.on_message = [&sent](const app::Message& m) {
        for (auto& n : asked_for(m))
            sent.push_back(std::move(n));
    };
    // This and the firmware below have to be in place before the application is constructed from
    // the options.
    if (path.prepare)
        path.prepare(options);
    // The path for this start clicks "Upgrade to v1.9", so the application needs firmware to
    // offer; the other starts go without.
    if (path.start == Start::UnitLostInUpgrade)
        options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    switch (path.start) {
    case Start::StartCard:
        break;
    case Start::PluggedUnit:
        app.plug(emulated_kestavo8(reached_unit.serial));
        ASSERT_TRUE(app.run_until([](const app::AppState& s) { return reached_unit.ready(s); }));
        break;
    case Start::DemoUnit:
        ASSERT_TRUE(app.user().click(ui::testing::text("New...")));
        ASSERT_TRUE(app.user().click(ui::testing::text("Kestavo-8")));
        // A demo is made by the same clicks as a user's, with no plugged unit to wait for, so a
        // short run is given and the selection is then checked.
        app.run_for(200ms);
        ASSERT_TRUE(app.state().selected_device.has_value());
        break;
    case Start::RecoveryUnit: {
        app.plug(emulated_recovery_kestavo8("00000000000000D4"));
        // A unit in recovery mode is listed apart from the ordinary ones, so the wait looks at
        // that list and not at ready().
        ASSERT_TRUE(app.run_until(
            [](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
        break;
    }
    case Start::TwoPluggedUnits:
        app.plug(emulated_kestavo8(reached_unit.serial));
        app.plug(emulated_kestavo8(second_unit.serial));
        // Waits for both, since the path that starts here clicks a second unit's tab in About and
        // would miss it if that unit were still being read.
        ASSERT_TRUE(app.run_until(
            [](const app::AppState& s) { return reached_unit.ready(s) && second_unit.ready(s); }));
        break;
    case Start::Kestavo4Unit:
        app.plug(emulated_kestavo4("00000000000000A4"));
        // The dialog comes up by itself when the unit is plugged. It has to be open before the
        // walk, because the path's one step is the click on OK.
        ASSERT_TRUE(app.run_until([](const app::AppState& s) {
            return s.modal && std::holds_alternative<app::modal::ConnectionProblem>(*s.modal);
        }));
        break;
    case Start::UnitLostInUpgrade: {
        auto personality = dsp_device::emulator::kestavo8_personality({1, 8});
        personality.answers_upgrade_status = true;
        personality.summary_length = 113;
        auto unit = emulated_kestavo8(reached_unit.serial, personality);
        unit.unit->state().summary.feature_bits = 0b0011;
        // The emulated unit is set up in full before it is plugged in, so that the application
        // meets it in this state from its first read.
        unit.firmware->upgrade.installs = dsp_protocol::FwVersion{1, 9};
        unit.firmware->upgrade.never_returns = true;
        app.plug(unit);
        ASSERT_TRUE(app.run_until([](const app::AppState& s) { return reached_unit.ready(s); }));
        // As a real unit, it answers the commit before it leaves.
        app.set_transfer_latency(std::chrono::milliseconds(1));
        break;
    }
    }
    // The short run comes before the clearing so that messages still under way from the start are
    // dropped too. A demo start, for one, clicks through New... itself, and that must not count
    // for the path to Menu:NewDemo.
    app.run_for(100ms);
    sent.clear();
    if (path.done) {
        // A check that already holds would pass whatever the steps did. As `sent` has just been
        // emptied, a check made by sent_one cannot hold here.
        ASSERT_FALSE(path.done(app, sent)) << path.reaches << " holds before the path";
    }
    for (const Step& step : path.steps) {
        // The fields are tried in a fixed order, and a plain key press is what is left when none
        // of the others is set.
        if (step.answer == Answer::SystemInfo)
            ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
        else if (step.answer == Answer::UpdateCheck)
            ASSERT_TRUE(app.perform_effect<app::CheckForUpdates>());
        else if (step.wait.count() > 0)
            app.run_for(step.wait);
        else if (!step.click.empty())
            ASSERT_TRUE(app.user().click(ui::testing::text(step.click)))
                << "\"" << step.click << "\" is not shown";
        else if (!step.click_key.empty())
            ASSERT_TRUE(app.user().click(ui::testing::key(step.click_key)))
                << step.click_key << " is not shown";
        else
            app.user().key(step.key, step.modifiers);
        // Gives the application time to handle the step and to show what it opens, as the next
        // step looks for its text or key on the screen.
        app.run_for(50ms);
    }
    if (path.done) {
        // An outcome can need more than the last step's 50 ms, such as a command that has to
        // travel to the unit and back.
        app.run_for(500ms);
        EXPECT_TRUE(path.done(app, sent))
            << path.reaches << " was not carried out; sent: " << ::testing::PrintToString(sent);
        // Ends here because the names of app actions never appear in `sent`; the lookup below
        // would fail for them even when the action was carried out.
        return;
    }
    // The name may stand anywhere in the list. Other messages sent on the way do not matter, as
    // the earlier steps of a path send their own.
    EXPECT_NE(std::find(sent.begin(), sent.end(), path.reaches), sent.end())
        << path.reaches << " was not sent; sent: " << ::testing::PrintToString(sent);
}

INSTANTIATE_TEST_SUITE_P(Reachability, ReachabilityPath, ::testing::ValuesIn(paths()),
                         [](const ::testing::TestParamInfo<Path>& i) {
                             // GoogleTest allows letters, digits and underscores in such a name,
                             // so the colons go: "Dialog:About:Close" becomes "DialogAboutClose".
                             // The names must also differ from each other, so two rows of the
                             // table cannot reach the same thing.
                             std::string name = i.param.reaches;
                             std::erase(name, ':');
                             return name;
                         });

} // namespace
} // namespace merovane::testing
