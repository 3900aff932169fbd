#include "gui/self_update/download.h"

#include "base/log.h"
#include "gui/self_update/manifest.h"
#include "gui/self_update/manifest_signature.h"
#include "gui/self_update/text_decoding.h"
#include "gui/self_update/white_space.h"

#include <algorithm>
#include <chrono>

namespace merovane::self_update {

namespace {

// The target users' log files already carry under this name.
constexpr std::string_view download_log_target = "merovane::update";

UpdateError transport(std::string text) {
    return update_error::Download{download_error::Transport{std::move(text)}};
}

UpdateError manifest_failure(ManifestError error) {
    return update_error::Manifest{std::move(error)};
}

} // namespace

UpdateError run_update_download(const Version& offered, const UpdateService& service,
                                const std::atomic<bool>* cancel) {
    if (!is_configured_base(service.download_base))
        return transport("this build has no update download host configured");
    // The time allowed covers the whole run, both requests together.
    const auto deadline = std::chrono::steady_clock::now() + service.https.total_timeout;
    auto manifest = https_get(service.https, endpoint_url(service.download_base, manifest_path),
                              max_manifest_bytes, cancel);
    if (!manifest)
        return transport(manifest.error().text);
    // The signature is asked for only once the whole manifest is in, with
    // what is left of the time (at least a moment, so that the client
    // itself reports the time-out).
    HttpsSettings rest = service.https;
    rest.total_timeout = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now()),
                                  std::chrono::milliseconds(1));
    rest.connect_timeout = std::min(rest.connect_timeout, rest.total_timeout);
    auto signature = https_get(rest, endpoint_url(service.download_base, signature_path),
                               max_signature_bytes, cancel);
    if (!signature)
        return transport(signature.error().text);
    std::string signature_text = decode_text(signature->body, charset_of(signature->content_type));

    std::string_view key = trim_white_space(service.release_key);
    if (key.empty())
        return manifest_failure(manifest_error::NoManifestKey{});
    // Nothing of the manifest is read before its signature has verified
    // over the exact bytes received.
    if (auto verified = verify_manifest_signature(manifest->body, signature_text, key); !verified)
        return manifest_failure(std::move(verified).error());
    if (!is_utf8(manifest->body))
        return manifest_failure(manifest_error::NotUtf8{});
    std::string_view text(reinterpret_cast<const char*>(manifest->body.data()),
                          manifest->body.size());
    auto parsed = parse_manifest(text);
    if (!parsed)
        return manifest_failure(std::move(parsed).error());
    if (auto same = check_manifest_version(parsed->version, offered); !same)
        return manifest_failure(std::move(same).error());
    // This platform has no artefact key: `files` is not consulted.
    return manifest_failure(manifest_error::UnsupportedPlatform{});
}

DownloadEvent download_update(const Version& offered, const UpdateService& service,
                              const std::atomic<bool>* cancel) {
    UpdateError error = run_update_download(offered, service, cancel);
    base::warn(download_log_target, "Failed to download the Merovane update",
               base::field("error", fmt_update_error_debug(error)));
    return download_event::Failed{update_error_text(error)};
}

StageResult stage_update(const std::filesystem::path&, const Version&) {
    return update_error_text(update_error::UnsupportedPlatform{});
}

} // namespace merovane::self_update
