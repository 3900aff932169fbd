// Qt key and pointer events as the runtime's plain input values.
#pragma once

#include "ui/input.h"

#include <QKeyEvent>
#include <optional>

namespace ui::detail {

[[nodiscard]] KeyPress key_press(const QKeyEvent& event);
// The modifier a modifier key stands for; none for other keys.
[[nodiscard]] std::optional<Qt::KeyboardModifier> modifier_of_key(int key);
[[nodiscard]] Modifiers modifiers_from(Qt::KeyboardModifiers m);
[[nodiscard]] PointerButton button_from(Qt::MouseButton b);

} // namespace ui::detail
