// Which tab of a row of tabs a key moves to: Left and Right step to the
// neighbouring tab, Home and End go to the first and the last, passing over
// children that are no tab (nothing to press). The row does not wrap
// around, as desktop tab bars do not.
#pragma once

#include "ui/node.h"

#include <cstddef>
#include <optional>

namespace ui::detail {

enum class TabKey : std::uint8_t { Previous, Next, First, Last };

// The index of the tab `key` selects in `row`, or none when it stays where
// it is (already at that end, no tab there, or no current tab in the row).
[[nodiscard]] std::optional<std::size_t> tab_for_key(const Node& row, TabKey key);

} // namespace ui::detail
