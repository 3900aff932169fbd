/*
 * Asks the update service for the latest version and returns either the parsed reply or one of
 * three fixed texts: not configured, connection failed, or failed to parse. The steps run in that
 * order, and the first failure ends the check. The underlying error goes to the log only, not to
 * the caller.
 */
#include "gui/self_update/version_check.h"

#include "base/log.h"

namespace merovane::self_update {

namespace {

// The target users' log files already carry under this name.
constexpr std::string_view version_check_log_target = "merovane::check_for_application_updates";

} // namespace

CheckResult check_for_updates(const self_update::UpdateService& service) {
    base::info(version_check_log_target, "Checking for updates for Merovane");
    // Comes before any request, so a build with an unusable base never touches the network. This
    // is logged as information, not as a warning.
    if (!self_update::is_configured_base(service.api_base)) {
        base::info(version_check_log_target,
                   "Updates are not configured in this build; no release is offered",
                   base::field("api_base", service.api_base));
        return std::string(not_configured);
    }
    auto reply = self_update::https_get(
        service.https,
        self_update::endpoint_url(service.api_base, self_update::version_endpoint_path),
        self_update::max_version_reply_bytes);
    if (!reply) {
        const auto& failure = reply.error();
        // A failure while the body is being read is reported as a parse failure; failures at other
        // stages count as connection failures.
        if (failure.stage == self_update::HttpsFailure::Stage::Body) {
            base::warn(version_check_log_target,
                       "Failed to parse response from Merovane get-latest-version API endpoint",
                       base::field("error", failure.text));
            return std::string(failed_to_parse);
        }
        base::warn(version_check_log_target,
                   "Failed to connect to Merovane get-latest-version API endpoint",
                   base::field("error", failure.text));
        return std::string(connection_failed);
    }
    // Only a view of the reply's bytes, so `reply` has to stay alive while it is parsed.
    std::string_view body(reinterpret_cast<const char*>(reply->body.data()), reply->body.size());
    auto response = parse_version_response(body);
    if (!response) {
        base::warn(version_check_log_target,
                   "Failed to parse response from Merovane get-latest-version API endpoint",
                   base::field("error", self_update::json_error_text(response.error())));
        return std::string(failed_to_parse);
    }
    base::info(version_check_log_target, "Latest Merovane version fetched successfully",
               base::field("latest_version", version_log_form(response->version)));
    // Moves the response out, so the log line that reads its version has to come first.
    return std::move(response).value();
}

} // namespace merovane::self_update
