// The failures of the in-app update path: UpdateError and the manifest and
// download errors it wraps, with their display texts (shown to the user) and
// their debug forms (logged).
#pragma once

#include "gui/self_update/json_error.h"
#include "gui/self_update/version.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace merovane::self_update {

// The one schema of the update manifest this build reads.
inline constexpr std::uint32_t supported_manifest_schema = 1;

namespace manifest_error {
struct Malformed {
    JsonError error;
    friend bool operator==(const Malformed&, const Malformed&) = default;
};
struct NotUtf8 {
    friend bool operator==(const NotUtf8&, const NotUtf8&) = default;
};
struct NoManifestKey {
    friend bool operator==(const NoManifestKey&, const NoManifestKey&) = default;
};
// `reason` is one of the four fixed texts of the signature check.
struct BadSignature {
    std::string_view reason;
    friend bool operator==(const BadSignature&, const BadSignature&) = default;
};
struct UnsupportedSchema {
    std::uint32_t found = 0;
    friend bool operator==(const UnsupportedSchema&, const UnsupportedSchema&) = default;
};
struct UnsupportedPlatform {
    friend bool operator==(const UnsupportedPlatform&, const UnsupportedPlatform&) = default;
};
// Belongs to the artefact stage, which this platform does not have.
struct MissingArtefact {
    std::string key;
    friend bool operator==(const MissingArtefact&, const MissingArtefact&) = default;
};
struct VersionMismatch {
    Version expected;
    Version found;
    friend bool operator==(const VersionMismatch&, const VersionMismatch&) = default;
};
struct MalformedVersion {
    std::string text;
    friend bool operator==(const MalformedVersion&, const MalformedVersion&) = default;
};
} // namespace manifest_error

using ManifestError =
    std::variant<manifest_error::Malformed, manifest_error::NotUtf8, manifest_error::NoManifestKey,
                 manifest_error::BadSignature, manifest_error::UnsupportedSchema,
                 manifest_error::UnsupportedPlatform, manifest_error::MissingArtefact,
                 manifest_error::VersionMismatch, manifest_error::MalformedVersion>;

namespace download_error {
// Any failed request, error status or body read, with the HTTP client's text.
struct Transport {
    std::string text;
    friend bool operator==(const Transport&, const Transport&) = default;
};
// Io, Size and Checksum belong to the artefact stage, which this platform
// does not have; nothing constructs them.
struct Io {
    std::string error;
    friend bool operator==(const Io&, const Io&) = default;
};
struct Size {
    std::uint64_t expected = 0;
    std::uint64_t actual = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
struct Checksum {
    friend bool operator==(const Checksum&, const Checksum&) = default;
};
} // namespace download_error

using DownloadError = std::variant<download_error::Transport, download_error::Io,
                                   download_error::Size, download_error::Checksum>;

namespace update_error {
struct Manifest {
    ManifestError error;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};
struct Download {
    DownloadError error;
    friend bool operator==(const Download&, const Download&) = default;
};
struct UnsupportedPlatform {
    friend bool operator==(const UnsupportedPlatform&, const UnsupportedPlatform&) = default;
};
} // namespace update_error

using UpdateError =
    std::variant<update_error::Manifest, update_error::Download, update_error::UnsupportedPlatform>;

// The texts the user sees: lower case, no final full stop; the application
// puts its own sentence around them.
[[nodiscard]] std::string manifest_error_text(const ManifestError& error);
[[nodiscard]] std::string download_error_text(const DownloadError& error);
[[nodiscard]] std::string update_error_text(const UpdateError& error);

enum class DebugStyle : std::uint8_t {
    // Manifest(VersionMismatch { expected: Version { major: 1, ... }, ... })
    Compact,
    // Each field on its own indented line.
    Pretty,
};

// The debug form the logs record.
[[nodiscard]] std::string fmt_update_error_debug(const UpdateError& error,
                                                 DebugStyle style = DebugStyle::Compact);

} // namespace merovane::self_update
