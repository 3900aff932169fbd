// Finds wrapped texts a layout gave less height than their lines take at the
// width they were given: the lines drawn outside are cut off.
#pragma once

#include <string>
#include <vector>

namespace scenes {

// The texts (first words) of the cut labels in every top-level window.
[[nodiscard]] std::vector<std::string> cut_texts();

} // namespace scenes
