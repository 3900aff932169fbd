/*
 * Turns the manifest's JSON text into a Manifest and compares its version with the release on
 * offer. The text is parsed once and the document read twice: first for the schema number alone,
 * then in full if that schema is supported. The readers report a JsonError with its position,
 * which parse_manifest wraps as Malformed. check_manifest_version is a separate step that the
 * caller runs on the parsed version.
 */
#include "gui/self_update/manifest.h"

#include "gui/self_update/strict_json.h"

#include <array>

namespace merovane::self_update {

namespace {

constexpr std::array<std::string_view, 1> probe_keys = {"schema"};
// The order matters: the readers take fields by index, so fields[1] is the version here. Moving a
// key means changing the indexes too.
constexpr std::array<std::string_view, 3> manifest_keys = {"schema", "version", "files"};
constexpr std::array<std::string_view, 4> file_keys = {"url", "name", "size", "sha256"};

ManifestError malformed(JsonError error) {
    return manifest_error::Malformed{std::move(error)};
}

base::Result<ManifestFile, JsonError> read_file(const json::Document& doc, const json::Node& node) {
    auto fields =
        BASE_TRY(json::read_record(doc, node, "struct File", file_keys, file_keys.size()));
    // All four fields are required, and the first one missing, in key order, is the one reported.
    // The dereferences below rely on this loop.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i])
            return base::Err(json::missing_field(doc, node, file_keys[i]));
    ManifestFile file;
    auto url_text = BASE_TRY(json::read_string(doc, *fields[0]));
    auto url = parse_absolute_url(url_text);
    // The URL is parsed here so that a bad one is reported at its own place in the document, with
    // the text quoted.
    if (!url)
        return base::Err(doc.error_at(*fields[0], url.error() + ": \"" + url_text + "\""));
    file.url = std::move(url).value();
    file.name = BASE_TRY(json::read_string(doc, *fields[1]));
    file.size = BASE_TRY(json::read_u64(doc, *fields[2]));
    file.sha256 = BASE_TRY(json::read_string(doc, *fields[3]));
    return file;
}

base::Result<std::uint32_t, JsonError> read_probe(const json::Document& doc) {
    auto fields = BASE_TRY(json::read_record(doc, doc.root, "struct Probe", probe_keys, 1));
    if (!fields[0])
        return base::Err(json::missing_field(doc, doc.root, "schema"));
    return json::read_u32(doc, *fields[0]);
}

base::Result<Manifest, JsonError> read_manifest(const json::Document& doc) {
    // A positional manifest may leave out its trailing `files`.
    auto fields = BASE_TRY(json::read_record(doc, doc.root, "struct Manifest", manifest_keys, 2));
    // Covers only `schema` and `version`. Without `files` the manifest is still valid and its map
    // stays empty.
    for (std::size_t i = 0; i < 2; ++i)
        if (!fields[i])
            return base::Err(json::missing_field(doc, doc.root, manifest_keys[i]));
    Manifest manifest;
    manifest.schema = BASE_TRY(json::read_u32(doc, *fields[0]));
    manifest.version = BASE_TRY(json::read_string(doc, *fields[1]));
    if (const json::Node* files = fields[2]) {
        if (files->kind != json::Node::Kind::Object)
            return base::Err(doc.error_at(*files, "invalid type: " + json::describe(*files) +
                                                      ", expected a map"));
        // One bad entry fails the whole manifest. Should a key come up twice in `members`, the
        // later entry replaces the earlier.
        for (const auto& [key, value] : files->members)
            manifest.files.insert_or_assign(key, BASE_TRY(read_file(doc, value)));
    }
    return manifest;
}

} // namespace

// Stops at the first failure, so a caller gets either a complete manifest of the supported schema
// or an error, not a partly filled one.
base::Result<Manifest, ManifestError> parse_manifest(std::string_view text) {
    auto doc = json::parse(text);
    if (!doc)
        return base::Err(malformed(std::move(doc).error()));
    auto schema = read_probe(*doc);
    if (!schema)
        return base::Err(malformed(std::move(schema).error()));
    // A later schema may lay out everything else differently: it is not read.
    if (*schema != supported_manifest_schema)
        return base::Err(ManifestError(manifest_error::UnsupportedSchema{*schema}));
    auto manifest = read_manifest(*doc);
    if (!manifest)
        return base::Err(malformed(std::move(manifest).error()));
    return std::move(manifest).value();
}

// Ties a manifest to the release the user was offered: one that is well formed but describes
// another release is refused, and the error carries both versions.
base::Result<void, ManifestError> check_manifest_version(std::string_view version,
                                                         const Version& offered) {
    auto found = self_update::parse_version(version);
    if (!found)
        return base::Err(ManifestError(manifest_error::MalformedVersion{std::string(version)}));
    // Parsed versions are compared, not their text.
    if (*found != offered)
        return base::Err(ManifestError(manifest_error::VersionMismatch{offered, *found}));
    return {};
}

} // namespace merovane::self_update
