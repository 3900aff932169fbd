// VersionResponse: the update service's answer to "which release is the
// newest", and the strict reader of its JSON body.
#pragma once

#include "base/result.h"
#include "gui/check_for_application_updates/version.h"
#include "gui/update/json_error.h"
#include "gui/update/url.h"

#include <string_view>

namespace merovane::check_for_application_updates {

struct VersionResponse {
    // The newest release.
    Version version;
    // The page the release can be downloaded from.
    update::Url url;
    friend bool operator==(const VersionResponse&, const VersionResponse&) = default;
};

// Reads the body of the version endpoint's reply, its raw bytes:
// {"version": {"major": .., "minor": .., "patch": ..}, "url": ".."}, or
// either record as a positional array. Each part is a JSON integer in the
// signed 64-bit range, of which the low 32 bits are kept; `url` must be an
// absolute URL. Unknown members are skipped; duplicates are errors.
[[nodiscard]] base::Result<VersionResponse, update::JsonError>
parse_version_response(std::string_view body);

} // namespace merovane::check_for_application_updates
