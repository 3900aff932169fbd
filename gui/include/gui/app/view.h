// What each window shows and is titled.
#pragma once

#include "gui/app/message.h"
#include "gui/app/state.h"
#include "ui/element.h"

#include <string>
#include <string_view>

namespace merovane::app {

inline constexpr std::string_view main_window_title = "Velmora Merovane";

[[nodiscard]] ui::Element<Message> view(const AppState& state, ui::WindowId window);
[[nodiscard]] std::string title(const AppState& state, ui::WindowId window);

} // namespace merovane::app
