/*
 * Turns a message from a dialog into the action the application should take, or into none. The
 * message is first matched by variant index to the dialog that is open, so one sent by a dialog
 * that has since closed or been replaced does nothing. Most messages map straight to an action; a
 * few change the open dialog in place and return none. Settings, tasks and closing are left to the
 * caller that carries out the action.
 */
#include "gui/vocabulary/modal_message.h"

#include "base/overloaded.h"
#include "gui/vocabulary/message.h"

namespace merovane::app {
namespace {

using base::Overloaded;

// The arms all name ModalAction as their return type because std::visit needs one common type; the
// result then converts to the optional.
std::optional<ModalAction> preferences(const PreferencesMessage& m) {
    return std::visit(
        Overloaded{
            [](const preferences_message::SetCheckForUpdatesOnStartup& p) -> ModalAction {
                return modal_action::SetCheckForUpdatesOnStartup{p.value};
            },
            [](const preferences_message::SetShowSafetyMessageOnStartup& p) -> ModalAction {
                return modal_action::SetShowSafetyMessageOnStartup{p.value};
            },
            [](const preferences_message::SetLogLevel& p) -> ModalAction {
                return modal_action::SetLogLevel{p.level};
            },
            [](const preferences_message::Close&) -> ModalAction { return modal_action::Close{}; },
        },
        m);
}

std::optional<ModalAction> about(AppModal& open, const AboutMessage& m) {
    return std::visit(Overloaded{
                          [&](const about_message::SelectUnit& a) -> std::optional<ModalAction> {
                              if (auto* about = std::get_if<modal::About>(&open))
                                  about->picked_unit = a.unit;
                              // The pick lives in the dialog itself, so there is nothing left for
                              // the caller to do.
                              return std::nullopt;
                          },
                          [](const about_message::CopyReport& a) -> std::optional<ModalAction> {
                              return modal_action::CopyAndClose{a.text};
                          },
                          [](const about_message::OpenLogFolder& a) -> std::optional<ModalAction> {
                              return modal_action::OpenLogFolder{a.path};
                          },
                          [&](const about_message::ShowLicenses&) -> std::optional<ModalAction> {
                              // This replaces the about dialog inside the caller's variant and
                              // ends the life of its contents. Any reference into the old dialog
                              // is invalid from here on; `m` belongs to the message and stays
                              // usable.
                              open = modal::ThirdPartyLicenses{};
                              return std::nullopt;
                          },
                          [](const about_message::Close&) -> std::optional<ModalAction> {
                              return modal_action::Close{};
                          },
                      },
                      m);
}

// Close is a type apart from the dialog's other messages and has to be handled first: the std::get
// below throws std::bad_variant_access if anything but a SelfUpdateDialogMessage is held.
std::optional<ModalAction> update_dialog(const modal_message::ApplicationUpdate& m) {
    if (std::holds_alternative<UpdateDialogClose>(m.message))
        return modal_action::Close{};
    return std::visit(
        Overloaded{
            [](const self_update_dialog_message::CopyUpgradeCommand& c) -> ModalAction {
                return modal_action::CopyText{c.command};
            },
            [](const self_update_dialog_message::OpenDownloadsPage& o) -> ModalAction {
                return modal_action::OpenDownloadsPage{o.url};
            },
        },
        std::get<SelfUpdateDialogMessage>(m.message));
}

} // namespace

bool operator==(const BoxedMessage<Modal>& a, const BoxedMessage<Modal>& b) {
    return *a == *b;
}

std::optional<ModalAction> resolve_modal_action(AppModal& open, const ModalMessage& message) {
    // Both variants list the dialogs in the same order; UpdateInProgress has
    // no message, so its index is never matched.
    constexpr std::size_t not_reconnected_message = 8;
    // Message 3 belongs to dialog 3, but message 8 belongs to dialog 9, because dialog 8 sends
    // nothing. Adding or moving an entry in either variant means checking both numbers again.
    constexpr std::size_t not_reconnected_dialog = 9;
    const std::size_t sent = message.index();
    const std::size_t for_dialog = sent == not_reconnected_message ? not_reconnected_dialog : sent;
    // Without this test a late click could act on the wrong dialog, such as a second press in the
    // about dialog after it turned into the licenses. The arms below also rely on it when they
    // read `open` as their own dialog.
    if (open.index() != for_dialog)
        return std::nullopt;
    return std::visit(
        Overloaded{
            [](const modal_message::Preferences& m) { return preferences(m.message); },
            [&](const modal_message::About& m) { return about(open, m.message); },
            [](const modal_message::ThirdPartyLicenses&) -> std::optional<ModalAction> {
                return modal_action::Close{};
            },
            [](const modal_message::SafetyCaution& m) -> std::optional<ModalAction> {
                switch (m.message) {
                case CautionMessage::ShowOnStartupOff:
                    return modal_action::SetShowSafetyMessageOnStartup{false};
                case CautionMessage::ShowOnStartupOn:
                    return modal_action::SetShowSafetyMessageOnStartup{true};
                case CautionMessage::Understood:
                    return modal_action::Close{};
                }
                // Reached only by a value that is none of the enumerators; the dialog then stays
                // as it is.
                return std::nullopt;
            },
            [](const modal_message::ApplicationUpdate& m) { return update_dialog(m); },
            [&](const modal_message::DeviceModified& m) -> std::optional<ModalAction> {
                if (!m.close)
                    return modal_action::Close{};
                // The message says only whether to close, so the model comes from the dialog. The
                // std::get cannot throw here, as the index test has already matched the two.
                return modal_action::ConfirmCloseDemo{std::get<modal::DeviceModified>(open).model};
            },
            [](const modal_message::UnsavedChanges& m) -> std::optional<ModalAction> {
                if (m.exit)
                    return modal_action::ConfirmExit{};
                // Staying does not simply close the question: the dialog it displaced, if there
                // was one, comes back.
                return modal_action::RestoreStashedDialog{};
            },
            [](const modal_message::ConnectionProblem&) -> std::optional<ModalAction> {
                return modal_action::Close{};
            },
            [&](const modal_message::DeviceNotReconnected&) -> std::optional<ModalAction> {
                const auto* waiting = std::get_if<modal::DeviceNotReconnected>(&open);
                // Until the wait has timed out the message is ignored, so the dialog cannot be
                // dismissed early.
                if (waiting && waiting->timed_out)
                    return modal_action::Close{};
                return std::nullopt;
            },
        },
        message);
}

} // namespace merovane::app
