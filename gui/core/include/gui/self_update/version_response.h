// VersionResponse: the update service's answer to "which release is the
// newest", and the strict reader of its JSON body.
#pragma once

#include "base/result.h"
#include "gui/self_update/json_error.h"
#include "gui/self_update/url.h"
#include "gui/self_update/version.h"

#include <string_view>

namespace merovane::self_update {

struct VersionResponse {
    // The newest release.
    Version version;
    // The page the release can be downloaded from.
    self_update::Url url;
    friend bool operator==(const VersionResponse&, const VersionResponse&) = default;
};

// Reads the body of the version endpoint's reply, its raw bytes:
// {"version": {"major": .., "minor": .., "patch": ..}, "url": ".."}, or
// either record as a positional array. Each part is a JSON integer in the
// signed 64-bit range, of which the low 32 bits are kept; `url` must be an
// absolute URL. Unknown members are skipped; duplicates are errors.
[[nodiscard]] base::Result<VersionResponse, self_update::JsonError>
parse_version_response(std::string_view body);

} // namespace merovane::self_update
