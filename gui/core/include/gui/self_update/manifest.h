// The update manifest `latest.json`: its records, its two-pass reader and
// the check that it describes the release the version check offered. Only
// ever called on bytes whose signature has verified.
#pragma once

#include "base/result.h"
#include "gui/self_update/update_error.h"
#include "gui/self_update/url.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace merovane::self_update {

// One artefact: where it lies, its name, size and SHA-256 digest (64
// hexadecimal digits). Never used as a path or run: this platform has no
// artefact stage.
struct ManifestFile {
    Url url;
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

struct Manifest {
    std::uint32_t schema = 0;
    // The release's version text, read by check_manifest_version.
    std::string version;
    // By platform key; an absent `files` member reads as an empty map, and
    // a key named twice keeps its later entry.
    std::map<std::string, ManifestFile> files;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Reads the manifest's UTF-8 text: first only its `schema` (which must be 1,
// else UnsupportedSchema), then the whole Manifest. Reading errors are
// Malformed with the reader's error.
[[nodiscard]] base::Result<Manifest, ManifestError> parse_manifest(std::string_view text);

// The manifest's version text must read as a version (else
// MalformedVersion) equal to `offered` (else VersionMismatch).
[[nodiscard]] base::Result<void, ManifestError> check_manifest_version(std::string_view version,
                                                                       const Version& offered);

} // namespace merovane::self_update
