// Carrying out the application dialogs' messages, the menu's entries, the
// clipboard writes and the connection-problem text.
#pragma once

#include "dsp_device/device/open_error.h"
#include "dsp_protocol/types/model.h"
#include "gui/app/update.h"
#include "gui/vocabulary/modal_message.h"

#include <optional>
#include <string>
#include <string_view>

namespace merovane::app {

// The clipboard label of the About report: "About" in quotes, then " text".
inline constexpr std::string_view about_clipboard_label = "\"About\" text";
inline constexpr std::string_view upgrade_command_label = "Upgrade command";
// Shown when the downloads page could not be opened, or was refused because
// it is not an http or https page.
inline constexpr std::string_view downloads_page_failed_text =
    "There was an error when trying to open the Merovane downloads page in the browser. Please "
    "try navigating to the Velmora website manually";

// A message of the open dialog: resolved, then carried out. Messages of a
// dialog that is no longer open are dropped.
[[nodiscard]] Task handle_modal(AppState& state, const AppContext& context, const Modal& message);

// Writes `text` to the clipboard; the outcome arrives as ClipboardWritten
// with `label`.
[[nodiscard]] Task clipboard_write_task(std::string text, std::string label);

// The answer of the browser or file manager started for the homepage or
// the log folder.
[[nodiscard]] Task browser_opened(AppState& state, const AppContext& context,
                                  const BrowserOpened& answer);

// The Connection Problem text for a unit that could not be opened; "A
// device" when its model is unknown.
[[nodiscard]] std::string connection_problem_text(std::optional<dsp_protocol::Model> model,
                                                  const dsp_device::device::OpenError& error);

} // namespace merovane::app
