// Message: every user action, subscription item and finished task reaches
// the application as one of these.
#pragma once

#include "gui/unit/device_identity.h"
#include "gui/vocabulary/boxed.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/vocabulary/toast.h"
#include "ui/effects.h"
#include "ui/services.h"
#include "ui/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace dsp_device::session {
struct SessionEvent;
}
namespace merovane::devices {
struct DeviceMessage;
}

namespace merovane::app {

// The self-update's messages (self_update_messages.h); held boxed here so this
// header stays free of the self-update's headers.
struct UpdateCheckFinished;
struct UpdateDownload;
struct UpdateStaged;
struct UpdateDialogInput;
// A message of the open application dialog (modal_message.h).
struct Modal;

// A message payload of a type declared elsewhere. Converts implicitly, so a
// task's output becomes the Message that holds it.
template <class T>
class BoxedMessage : public Boxed<T> {
public:
    BoxedMessage(T value) : Boxed<T>(std::move(value)) {} // NOLINT(google-explicit-constructor)
};

// Compare the payloads; defined where they are complete.
bool operator==(const BoxedMessage<UpdateCheckFinished>& a,
                const BoxedMessage<UpdateCheckFinished>& b);
bool operator==(const BoxedMessage<UpdateDownload>& a, const BoxedMessage<UpdateDownload>& b);
bool operator==(const BoxedMessage<UpdateStaged>& a, const BoxedMessage<UpdateStaged>& b);
bool operator==(const BoxedMessage<UpdateDialogInput>& a, const BoxedMessage<UpdateDialogInput>& b);
bool operator==(const BoxedMessage<Modal>& a, const BoxedMessage<Modal>& b);

using WindowChange = std::variant<ui::window_event::Moved, ui::window_event::Resized,
                                  ui::window_event::CloseRequested, ui::window_event::Closed>;

struct WindowChanged {
    ui::WindowId window;
    WindowChange change;
    friend bool operator==(const WindowChanged&, const WindowChanged&) = default;
};

// The system report the About menu entry asked for; opens the About dialog.
struct ShowAbout {
    ui::SystemInfo system;
    friend bool operator==(const ShowAbout&, const ShowAbout&) = default;
};

// The 3 s tick while the About dialog is open: asks for a new system report.
struct RefreshSystemInformation {
    friend bool operator==(const RefreshSystemInformation&,
                           const RefreshSystemInformation&) = default;
};

// A system report, from the start-up query or a refresh.
struct SystemInformation {
    ui::SystemInfo system;
    friend bool operator==(const SystemInformation&, const SystemInformation&) = default;
};

// The answer to the display query that follows the opening of the main
// window. `metrics` is none when the window no longer exists; its monitor
// size is none while the window system does not know it yet.
struct DisplayMetrics {
    ui::WindowId window;
    std::optional<ui::effect::WindowMetrics> metrics;
    friend bool operator==(const DisplayMetrics&, const DisplayMetrics&) = default;
};

// The answer to the filter-editor window's question whether to close it
// despite unapplied changes: 0 closes the window, any other value keeps it.
struct FilterEditorCloseChoice {
    std::uint8_t choice = 0;
    friend bool operator==(const FilterEditorCloseChoice&,
                           const FilterEditorCloseChoice&) = default;
};

// The page the telemetry window shows, 0 to 5.
struct TelemetryTab {
    std::uint8_t index = 0;
    friend bool operator==(const TelemetryTab&, const TelemetryTab&) = default;
};

// The user closed a toast.
struct DismissToast {
    ToastId id{};
    friend bool operator==(const DismissToast&, const DismissToast&) = default;
};

enum class ShortcutAction : std::uint8_t { ZoomIn, ZoomOut, Escape };

struct Shortcut {
    ShortcutAction action = ShortcutAction::ZoomIn;
    // The window that had the keyboard focus.
    ui::WindowId window;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The 16 ms tick while a unit animates its operation overlay.
struct AnimationTick {
    ui::TimePoint now;
    friend bool operator==(const AnimationTick&, const AnimationTick&) = default;
};

// The 250 ms tick while a window move or resize waits to be saved.
struct GeometryTick {
    ui::TimePoint now;
    friend bool operator==(const GeometryTick&, const GeometryTick&) = default;
};

// The 1 s tick while a unit restarting into its upgrade is awaited.
struct ReconnectTick {
    ui::TimePoint now;
    friend bool operator==(const ReconnectTick&, const ReconnectTick&) = default;
};

// The program was asked to end (SIGTERM, SIGINT): close as the main
// window's close request would, without questions, and exit with 0.
struct TerminationRequested {
    friend bool operator==(const TerminationRequested&, const TerminationRequested&) = default;
};

// A thread other than the GUI thread panicked; the run ends.
struct BackgroundPanic {
    friend bool operator==(const BackgroundPanic&, const BackgroundPanic&) = default;
};

// The FFT plans and frequency grid the start-up prepared in the background.
struct ResponsesPrepared {
    ResponseCalculations responses;
    friend bool operator==(const ResponsesPrepared&, const ResponsesPrepared&) = default;
};

// One event of the device session. The holder is never empty; the update
// reads the event without changing it, so the message can be replayed.
struct Session {
    std::shared_ptr<const dsp_device::session::SessionEvent> event;
    friend bool operator==(const Session& a, const Session& b) { return a.event == b.event; }
};

// A message for one unit, which `identity` names: the devices' routing
// hands it to that unit alone (devices::to_unit builds one).
struct ForDevice {
    std::shared_ptr<const devices::DeviceMessage> message;
    devices::DeviceIdentity identity;
    friend bool operator==(const ForDevice& a, const ForDevice& b) {
        return a.message == b.message && a.identity == b.identity;
    }
};

// The device selector: choose a unit, open or close a demo unit, open or
// close the pop-up.
namespace selector {
struct Select {
    devices::DeviceIdentity identity;
    friend bool operator==(const Select&, const Select&) = default;
};
struct NewDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const NewDemo&, const NewDemo&) = default;
};
struct CloseDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const CloseDemo&, const CloseDemo&) = default;
};
} // namespace selector
using DeviceSelector = std::variant<selector::Select, selector::NewDemo, selector::CloseDemo>;

// An entry of the application menu or the welcome panel's pop-up.
struct AppMenu {
    MenuAction action;
    friend bool operator==(const AppMenu&, const AppMenu&) = default;
};

// The answer of the DeviceModified dialog: true closes the demo unit anyway.
struct ConfirmCloseDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    bool close = false;
    friend bool operator==(const ConfirmCloseDemo&, const ConfirmCloseDemo&) = default;
};

// A clipboard write has ended; `label` names what was copied.
struct ClipboardWritten {
    std::string label;
    bool ok = false;
    friend bool operator==(const ClipboardWritten&, const ClipboardWritten&) = default;
};

// A secondary window the application asked for is open.
struct SecondaryWindowOpened {
    enum class Which : std::uint8_t { FilterEditor, Telemetry };
    Which which = Which::FilterEditor;
    ui::WindowId window;
    friend bool operator==(const SecondaryWindowOpened&, const SecondaryWindowOpened&) = default;
};

// The main window the boot asked for is open.
struct MainWindowOpened {
    ui::WindowId window;
    friend bool operator==(const MainWindowOpened&, const MainWindowOpened&) = default;
};

// The browser opener's answer for the downloads page.
struct DownloadsPageOpened {
    bool ok = false;
    friend bool operator==(const DownloadsPageOpened&, const DownloadsPageOpened&) = default;
};

// The browser or file manager the application started for `what` has
// answered; `ok` false: it could not be started.
struct BrowserOpened {
    enum class What : std::uint8_t { Homepage, LogFolder };
    What what = What::Homepage;
    bool ok = false;
    std::string path; // the log folder, for the warning
    friend bool operator==(const BrowserOpened&, const BrowserOpened&) = default;
};

// A control of the unit bar for the unit it names.
namespace unit_control {
struct SetVolume {
    std::uint8_t level = 0; // 0.5 dB steps of attenuation
    friend bool operator==(const SetVolume&, const SetVolume&) = default;
};
// The slider was released: the last level is sent once more.
struct ResendVolume {
    friend bool operator==(const ResendVolume&, const ResendVolume&) = default;
};
struct ToggleMute {
    friend bool operator==(const ToggleMute&, const ToggleMute&) = default;
};
struct SetActiveProfile {
    std::uint8_t profile = 1; // 1 to 4
    friend bool operator==(const SetActiveProfile&, const SetActiveProfile&) = default;
};
struct SetAudioSource {
    std::uint8_t source = 0; // 0 USB, 1 coaxial, 2 optical
    friend bool operator==(const SetAudioSource&, const SetAudioSource&) = default;
};
} // namespace unit_control
struct UnitControl {
    devices::DeviceIdentity identity;
    std::variant<unit_control::SetVolume, unit_control::ResendVolume, unit_control::ToggleMute,
                 unit_control::SetActiveProfile, unit_control::SetAudioSource>
        control;
    friend bool operator==(const UnitControl&, const UnitControl&) = default;
};

using Message =
    std::variant<MainWindowOpened, ResponsesPrepared, WindowChanged, ShowAbout,
                 RefreshSystemInformation, SystemInformation, DisplayMetrics,
                 FilterEditorCloseChoice, TelemetryTab, DismissToast, Shortcut, AnimationTick,
                 GeometryTick, ReconnectTick, BackgroundPanic, Session, ForDevice, DeviceSelector,
                 AppMenu, ConfirmCloseDemo, SecondaryWindowOpened, ClipboardWritten,
                 BoxedMessage<UpdateCheckFinished>, BoxedMessage<UpdateDownload>,
                 BoxedMessage<UpdateStaged>, BoxedMessage<UpdateDialogInput>, DownloadsPageOpened,
                 TerminationRequested, BoxedMessage<Modal>, BrowserOpened, UnitControl>;

} // namespace merovane::app
