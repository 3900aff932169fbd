// The parameter views of the three shelf families: slope shelves (with
// their slope pick list), RBJ shelves and Q shelves. High and low shelves
// look the same; only the record differs.
#pragma once

#include "gui/filter_editor/filter_type_message.h"
#include "ui/element.h"

#include <array>
#include <cstdint>
#include <string>

namespace merovane::filter_editor {

// The slope codes as the pick list lists them: steepest first.
inline constexpr std::array<std::uint8_t, 8> shelf_slopes_listed{7, 6, 5, 4, 3, 2, 1, 0};

// "6dB/Oct" for code 0 .. "48dB/Oct" for code 7.
[[nodiscard]] std::string shelf_slope_text(std::uint8_t slope);

[[nodiscard]] ui::Element<ShelfMessage> shelf_params_view(const ShelfParams& params);
[[nodiscard]] ui::Element<ShelfRbjMessage> shelf_rbj_params_view(const ShelfRbjParams& params);
[[nodiscard]] ui::Element<ShelfQMessage> shelf_q_params_view(const ShelfQParams& params);

} // namespace merovane::filter_editor
