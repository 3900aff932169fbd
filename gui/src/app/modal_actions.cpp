/*
 * Carries out what the user chose in a dialog and words the outcome. A dialog message is first
 * resolved against the open dialog into an action; the action then changes the state at once and
 * returns a task for work outside it, such as saving the config, writing the clipboard or opening
 * a URL. The answer to such an effect comes back as a message of its own, and a page or folder
 * that could not be opened ends in a log entry and a toast. The text for a failed device
 * connection is built here too.
 */
#include "gui/app/modal_actions.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/app/closing.h"
#include "gui/app/demo_units.h"
#include "gui/self_update/update_dialog_content.h"
#include "gui/self_update/url.h"
#include "gui/self_update/version.h"
#include "log_target.h"
#include "ui/effects.h"

#include <QString>
#include <QUrl>
#include <fmt/format.h>

namespace merovane::app {
namespace {

using base::Overloaded;

// The names are indexed by the enum's value, so their order must follow config::LogLevel. A value
// past the end, such as 6, reads as "Default".
std::string_view level_debug(config::LogLevel level) {
    static constexpr std::array<std::string_view, 6> names{"Default", "Trace", "Debug",
                                                           "Info",    "Warn",  "Error"};
    const auto i = static_cast<std::size_t>(level);
    return i < names.size() ? names[i] : "Default";
}

// Text that does not parse and a page that is refused both leave `page` empty, so they share one
// toast. Only the parse error is logged here, as the refusal has logged itself.
Task open_downloads_page(AppState& state, const AppContext& context, const std::string& text) {
    auto url = self_update::parse_absolute_url(text);
    std::optional<std::string> page;
    if (!url)
        base::warn(target, "Failed to open browser to show Merovane downloads page",
                   base::field("error", url.error()));
    else
        // Refused (and logged) unless it is an http(s) page.
        page = self_update::downloads_page_to_open(*url);
    if (!page) {
        (void)push_toast(state.toasts, std::string(downloads_page_failed_text),
                         context.new_toast_id);
        return {};
    }
    return Task::perform(ui::effect::OpenUrl{std::move(*page)},
                         [](bool ok) { return Message(DownloadsPageOpened{ok}); });
}

Task open_log_folder(const std::filesystem::path& path) {
    // A file URL, never a shell command: the path is passed as data.
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(path.string()))
                                .toString(QUrl::FullyEncoded)
                                .toStdString();
    // The answer carries the path because browser_opened names the folder in its warning, and by
    // then nothing else links the answer to this request.
    return Task::perform(ui::effect::OpenUrl{url}, [p = path.string()](bool ok) {
        return Message(BrowserOpened{BrowserOpened::What::LogFolder, ok, p});
    });
}

// Takes the action by value so that the copy actions can move their text out of it. Arms that do
// not reset `state.modal` leave the dialog open: changing a preference or copying the upgrade
// command does not close it.
Task carry_out_modal_action(AppState& state, const AppContext& context, ModalAction action) {
    return std::visit(
        Overloaded{
            [&](const modal_action::Close&) -> Task {
                state.modal.reset();
                return {};
            },
            [&](const modal_action::SetCheckForUpdatesOnStartup& a) -> Task {
                state.config.app.check_for_updates_on_startup = a.value;
                base::info(target, "check_for_updates_on_startup changed",
                           base::field("value", a.value));
                return save_config_task(state);
            },
            [&](const modal_action::SetShowSafetyMessageOnStartup& a) -> Task {
                state.config.app.show_safety_message_on_startup = a.value;
                base::info(target, "show_safety_message_on_startup changed",
                           base::field("value", a.value));
                return save_config_task(state);
            },
            [&](const modal_action::SetLogLevel& a) -> Task {
                state.config.app.log_level = a.level;
                base::info(target, "log_level changed",
                           base::field("level", std::string(level_debug(a.level))));
                // The change is logged before the new level takes effect, so the entry does not
                // depend on the level just chosen. With no callback set, the choice is still
                // stored and saved.
                if (context.apply_log_level)
                    context.apply_log_level(config::chosen_level_name(a.level));
                return save_config_task(state);
            },
            [&](modal_action::CopyAndClose& a) -> Task {
                state.modal.reset();
                return clipboard_write_task(std::move(a.text), std::string(about_clipboard_label));
            },
            [&](modal_action::CopyText& a) -> Task {
                return clipboard_write_task(std::move(a.text), std::string(upgrade_command_label));
            },
            [&](const modal_action::OpenDownloadsPage& a) -> Task {
                return open_downloads_page(state, context, a.url);
            },
            [&](const modal_action::OpenLogFolder& a) -> Task { return open_log_folder(a.path); },
            [&](const modal_action::ConfirmCloseDemo& a) -> Task {
                // The dialog goes first, and the model is still at hand afterwards because the
                // action holds its own copy rather than a reference into the dialog.
                state.modal.reset();
                return close_demo_device(state, context, a.model);
            },
            [&](const modal_action::ConfirmExit&) -> Task { return confirm_exit(state, context); },
            [&](const modal_action::RestoreStashedDialog&) -> Task {
                // Puts back the dialog that was set aside for this one. With nothing stashed, the
                // assignment just closes the open dialog. The reset makes sure the moved-from
                // dialog is not restored a second time.
                state.modal = std::move(state.stashed_modal);
                state.stashed_modal.reset();
                return {};
            },
        },
        action);
}

// Gives an empty text for no model; connection_problem_text tests for that first and says "A
// device" instead.
std::string_view model_text(std::optional<dsp_protocol::Model> model) {
    if (!model)
        return {};
    return dsp_protocol::to_string(*model);
}

} // namespace

// A message can arrive after its dialog has closed, and is then dropped. No action does not mean
// nothing happened: resolving may have changed the open dialog in place, for example by picking
// another unit in the about dialog.
Task handle_modal(AppState& state, const AppContext& context, const Modal& message) {
    if (!state.modal)
        return {};
    std::optional<ModalAction> action = resolve_modal_action(*state.modal, message.message);
    if (!action)
        return {};
    return carry_out_modal_action(state, context, std::move(*action));
}

// The label travels with the answer so its receiver can tell which text was copied. The error text
// of a failed write is not passed on, only that it failed.
Task clipboard_write_task(std::string text, std::string label) {
    return Task::perform(ui::effect::WriteClipboard{std::move(text)},
                         [label = std::move(label)](const base::Result<void, std::string>& r) {
                             return Message(ClipboardWritten{label, r.has_value()});
                         });
}

// Success needs no notice, since the user sees the page or folder open. Anything other than the
// homepage is treated as the log folder, so a new kind of target needs a branch of its own.
Task browser_opened(AppState& state, const AppContext& context, const BrowserOpened& answer) {
    if (answer.ok)
        return {};
    if (answer.what == BrowserOpened::What::Homepage) {
        base::warn(target, "Failed to open browser to show Velmora homepage",
                   base::field("error", "the browser could not be started"));
        (void)push_toast(state.toasts,
                         "There was an error when trying to open the Velmora homepage",
                         context.new_toast_id);
    } else {
        base::warn(target, "Failed to open the log folder",
                   base::field("error", "the file manager could not be started"),
                   base::field("path", answer.path));
        (void)push_toast(state.toasts, "There was an error when trying to open the log folder",
                         context.new_toast_id);
    }
    return {};
}

std::string connection_problem_text(std::optional<dsp_protocol::Model> model,
                                    const dsp_device::device::OpenError& error) {
    using dsp_device::device::OpenError;
    // Each text below starts with this subject, so it has to read as the beginning of a sentence
    // with or without a model.
    const std::string subject =
        model ? fmt::format("A {}", model_text(model)) : std::string("A device");
    return std::visit(
        Overloaded{
            [&](const OpenError::InterfaceClaimed&) {
                return subject +
                       " was detected but a connection couldn't be made. Is it already connected "
                       "to another instance of Merovane?";
            },
            [&](const OpenError::FirmwareTooNew& e) {
                return fmt::format(
                    "{} with firmware {} has been detected, which requires a more recent version "
                    "of Merovane to operate. You are running Merovane {}, which supports "
                    "firmware up to {}.\n\nPlease go to the Velmora website to download the "
                    "latest version of Merovane to continue using your DSP.",
                    subject, dsp_protocol::to_string(e.firmware), self_update::running_version_text,
                    dsp_protocol::to_string(e.supported));
            },
            [&](const OpenError::UnsupportedModel&) {
                return subject +
                       " has been detected, which this version of Merovane does not support."
                       "\n\nPlease contact Velmora if you believe this is in error.";
            },
            [&](const OpenError::ModeDecode&) {
                return subject +
                       " has been detected, but its data could not be loaded. Try reconnecting "
                       "the device, or booting it in Recovery Mode.";
            },
            [&](const auto&) {
                // The generic arm is chosen only for errors with no arm of their own, because an
                // exact non-template match wins overload resolution. A new kind of error therefore
                // compiles without a change here and gets this general text.
                return subject +
                       " has been detected but a connection couldn't be made.\n\nTry again, or "
                       "consult the logs for more details.";
            },
        },
        error.error);
}

} // namespace merovane::app
