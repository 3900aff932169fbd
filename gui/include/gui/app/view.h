// What each window shows and is titled.
#pragma once

#include "gui/app/state.h"
#include "gui/vocabulary/message.h"
#include "ui/element.h"

#include <optional>
#include <string>
#include <string_view>

namespace merovane::app {

inline constexpr std::string_view main_window_title = "Velmora Merovane";

// The content with the dialog laid over it on a layer that takes every
// press outside the dialog; the same element whether or not a dialog is
// given, so opening one never rebuilds the content.
[[nodiscard]] ui::Element<Message> layer_window_content(ui::Element<Message> content,
                                                        std::optional<ui::Element<Message>> dialog);

[[nodiscard]] ui::Element<Message> view(const AppState& state, ui::WindowId window);
[[nodiscard]] std::string title(const AppState& state, ui::WindowId window);

} // namespace merovane::app
