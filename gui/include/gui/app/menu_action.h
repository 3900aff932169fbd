// MenuAction: what the application menu and the welcome panel's pop-up ask
// for. The menu's own entries join as their dialogs are built.
#pragma once

#include "dsp_protocol/types/model.h"

#include <variant>

namespace merovane::app {

namespace menu {
// Opens a demo unit of the model (the "Select Model" pop-up).
struct NewDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const NewDemo&, const NewDemo&) = default;
};
// "Check for Updates": opens the update dialog and starts the check.
struct CheckForUpdates {
    friend bool operator==(const CheckForUpdates&, const CheckForUpdates&) = default;
};
} // namespace menu

using MenuAction = std::variant<menu::NewDemo, menu::CheckForUpdates>;

} // namespace merovane::app
