/*
 * Turns a JSON body into a VersionResponse. parse_version_response parses the text, demands both
 * keys, hands the version record to read_details and passes the url string through
 * parse_absolute_url. The first step that fails ends the work with a JsonError, so a caller gets a
 * complete response or none.
 */
#include "gui/self_update/version_response.h"

#include "gui/self_update/strict_json.h"

#include <array>

namespace merovane::self_update {

namespace {

constexpr std::array<std::string_view, 2> response_keys = {"version", "url"};
constexpr std::array<std::string_view, 3> details_keys = {"major", "minor", "patch"};

base::Result<Version, self_update::JsonError> read_details(const json::Document& doc,
                                                           const json::Node& node) {
    auto fields = BASE_TRY(
        json::read_record(doc, node, "struct VersionDetails", details_keys, details_keys.size()));
    std::array<std::uint32_t, 3> parts{};
    // No range check is made: 4294967297 becomes 1 and -1 becomes 4294967295.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!fields[i])
            return base::Err(json::missing_field(doc, node, details_keys[i]));
        // The service's numbers are 64-bit; a part is their low 32 bits.
        parts[i] = static_cast<std::uint32_t>(BASE_TRY(json::read_i64(doc, *fields[i])));
    }
    return Version{parts[0], parts[1], parts[2]};
}

} // namespace

base::Result<VersionResponse, self_update::JsonError>
parse_version_response(std::string_view body) {
    auto doc = BASE_TRY(json::parse(body));
    auto fields = BASE_TRY(json::read_record(doc, doc.root, "struct VersionResponse", response_keys,
                                             response_keys.size()));
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i])
            return base::Err(json::missing_field(doc, doc.root, response_keys[i]));
    // Indexes 0 and 1 rest on the order of response_keys, so the two must change together. The
    // loop above has ruled out empty fields, which makes both dereferences valid.
    auto version = BASE_TRY(read_details(doc, *fields[0]));
    auto text = BASE_TRY(json::read_string(doc, *fields[1]));
    auto url = self_update::parse_absolute_url(text);
    if (!url)
        return base::Err(doc.error_at(*fields[1], url.error() + ": \"" + text + "\""));
    return VersionResponse{version, std::move(url).value()};
}

} // namespace merovane::self_update
