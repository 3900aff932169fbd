// The update dialog's content as an element tree. The dialog frame (title
// row, close button) wraps it.
#pragma once

#include "gui/self_update/update_dialog_content.h"
#include "gui/vocabulary/self_update_dialog_message.h"
#include "ui/element.h"

namespace merovane::app {

[[nodiscard]] ui::Element<SelfUpdateDialogMessage>
self_update_dialog_view(const self_update::UpdateDialogState& dialog);

} // namespace merovane::app
