// The version check: one HTTPS request to the update service for the newest
// release. Blocking; the application runs it away from the GUI thread.
#pragma once

#include "gui/self_update/update_service.h"
#include "gui/self_update/version_response.h"

#include <string>
#include <string_view>
#include <variant>

namespace merovane::self_update {

inline constexpr std::string_view connection_failed = "Connection failed";
inline constexpr std::string_view failed_to_parse = "Failed to parse API response";
inline constexpr std::string_view not_configured = "Updates are not configured in this build";

// The service's answer, or one of the failure texts above.
using CheckResult = std::variant<VersionResponse, std::string>;

// Asks the service's version endpoint and reads its reply; logs what it
// does under `merovane::check_for_application_updates`. A build whose API
// host is a placeholder makes no request and says so: nothing was contacted,
// so no connection can have failed.
[[nodiscard]] CheckResult check_for_updates(const self_update::UpdateService& service);

} // namespace merovane::self_update
