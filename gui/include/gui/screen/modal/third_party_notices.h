// The notices of the third-party packages the program is built on,
// generated at build time from the Debian copyright files of the packages
// that provide what it links. Read-only, held in the program itself.
#pragma once

#include <string_view>

namespace merovane::screen::modal {

[[nodiscard]] std::string_view third_party_notices();

} // namespace merovane::screen::modal
