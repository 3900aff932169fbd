// The messages of the application dialogs, and the actions they resolve to.
// A message acts only while its own dialog is the open one.
#pragma once

#include "dsp_protocol/types/model.h"
#include "gui/config/config.h"
#include "gui/vocabulary/modal.h"
#include "gui/vocabulary/self_update_dialog_message.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace merovane::app {

// Application Preferences: each control applies at once.
namespace preferences_message {
struct SetCheckForUpdatesOnStartup {
    bool value = false;
    friend bool operator==(const SetCheckForUpdatesOnStartup&,
                           const SetCheckForUpdatesOnStartup&) = default;
};
struct SetShowSafetyMessageOnStartup {
    bool value = false;
    friend bool operator==(const SetShowSafetyMessageOnStartup&,
                           const SetShowSafetyMessageOnStartup&) = default;
};
struct SetLogLevel {
    config::LogLevel level = config::LogLevel::Default;
    friend bool operator==(const SetLogLevel&, const SetLogLevel&) = default;
};
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
} // namespace preferences_message
using PreferencesMessage =
    std::variant<preferences_message::SetCheckForUpdatesOnStartup,
                 preferences_message::SetShowSafetyMessageOnStartup,
                 preferences_message::SetLogLevel, preferences_message::Close>;

// The Caution: 0 and 1 set "Always show on startup", 2 is "I Understand".
enum class CautionMessage : std::uint8_t {
    ShowOnStartupOff = 0,
    ShowOnStartupOn = 1,
    Understood = 2
};

// The About dialog's messages.
namespace about_message {
// A unit's tab: show that unit's card.
struct SelectUnit {
    devices::DeviceIdentity unit;
    friend bool operator==(const SelectUnit&, const SelectUnit&) = default;
};
struct CopyReport {
    std::string text;
    friend bool operator==(const CopyReport&, const CopyReport&) = default;
};
struct OpenLogFolder {
    std::filesystem::path path;
    friend bool operator==(const OpenLogFolder&, const OpenLogFolder&) = default;
};
struct ShowLicenses {
    friend bool operator==(const ShowLicenses&, const ShowLicenses&) = default;
};
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
} // namespace about_message
using AboutMessage =
    std::variant<about_message::SelectUnit, about_message::CopyReport, about_message::OpenLogFolder,
                 about_message::ShowLicenses, about_message::Close>;

// The update dialog's close button; its other controls send SelfUpdateDialogMessage.
struct UpdateDialogClose {
    friend bool operator==(const UpdateDialogClose&, const UpdateDialogClose&) = default;
};

// One message per dialog kind, in the dialogs' order.
namespace modal_message {
struct Preferences {
    PreferencesMessage message;
    friend bool operator==(const Preferences&, const Preferences&) = default;
};
struct About {
    AboutMessage message;
    friend bool operator==(const About&, const About&) = default;
};
struct ThirdPartyLicenses {
    friend bool operator==(const ThirdPartyLicenses&, const ThirdPartyLicenses&) = default;
};
struct SafetyCaution {
    CautionMessage message = CautionMessage::Understood;
    friend bool operator==(const SafetyCaution&, const SafetyCaution&) = default;
};
struct ApplicationUpdate {
    std::variant<SelfUpdateDialogMessage, UpdateDialogClose> message;
    friend bool operator==(const ApplicationUpdate&, const ApplicationUpdate&) = default;
};
// true: close the demo unit anyway.
struct DeviceModified {
    bool close = false;
    friend bool operator==(const DeviceModified&, const DeviceModified&) = default;
};
// true: exit anyway.
struct UnsavedChanges {
    bool exit = false;
    friend bool operator==(const UnsavedChanges&, const UnsavedChanges&) = default;
};
struct ConnectionProblem {
    friend bool operator==(const ConnectionProblem&, const ConnectionProblem&) = default;
};
struct DeviceNotReconnected {
    friend bool operator==(const DeviceNotReconnected&, const DeviceNotReconnected&) = default;
};
} // namespace modal_message
using ModalMessage = std::variant<modal_message::Preferences, modal_message::About,
                                  modal_message::ThirdPartyLicenses, modal_message::SafetyCaution,
                                  modal_message::ApplicationUpdate, modal_message::DeviceModified,
                                  modal_message::UnsavedChanges, modal_message::ConnectionProblem,
                                  modal_message::DeviceNotReconnected>;

// What a dialog message asks the application to do.
namespace modal_action {
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
struct SetCheckForUpdatesOnStartup {
    bool value = false;
    friend bool operator==(const SetCheckForUpdatesOnStartup&,
                           const SetCheckForUpdatesOnStartup&) = default;
};
struct SetShowSafetyMessageOnStartup {
    bool value = false;
    friend bool operator==(const SetShowSafetyMessageOnStartup&,
                           const SetShowSafetyMessageOnStartup&) = default;
};
struct SetLogLevel {
    config::LogLevel level = config::LogLevel::Default;
    friend bool operator==(const SetLogLevel&, const SetLogLevel&) = default;
};
struct CopyAndClose {
    std::string text;
    friend bool operator==(const CopyAndClose&, const CopyAndClose&) = default;
};
struct CopyText {
    std::string text;
    friend bool operator==(const CopyText&, const CopyText&) = default;
};
struct OpenDownloadsPage {
    std::string url;
    friend bool operator==(const OpenDownloadsPage&, const OpenDownloadsPage&) = default;
};
struct OpenLogFolder {
    std::filesystem::path path;
    friend bool operator==(const OpenLogFolder&, const OpenLogFolder&) = default;
};
struct ConfirmCloseDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const ConfirmCloseDemo&, const ConfirmCloseDemo&) = default;
};
struct ConfirmExit {
    friend bool operator==(const ConfirmExit&, const ConfirmExit&) = default;
};
struct RestoreStashedDialog {
    friend bool operator==(const RestoreStashedDialog&, const RestoreStashedDialog&) = default;
};
} // namespace modal_action
using ModalAction = std::variant<modal_action::Close, modal_action::SetCheckForUpdatesOnStartup,
                                 modal_action::SetShowSafetyMessageOnStartup,
                                 modal_action::SetLogLevel, modal_action::CopyAndClose,
                                 modal_action::CopyText, modal_action::OpenDownloadsPage,
                                 modal_action::OpenLogFolder, modal_action::ConfirmCloseDemo,
                                 modal_action::ConfirmExit, modal_action::RestoreStashedDialog>;

// The application message that carries a dialog's message.
struct Modal {
    ModalMessage message;
    friend bool operator==(const Modal&, const Modal&) = default;
};

// The action of `message` for the open dialog; none for a message of
// another dialog, for the in-progress notice and for the not-reconnected
// notice before its wait has timed out. "View Third-Party Licenses"
// replaces the open About dialog here and needs no action.
[[nodiscard]] std::optional<ModalAction> resolve_modal_action(AppModal& open,
                                                              const ModalMessage& message);

} // namespace merovane::app
