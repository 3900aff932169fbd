/*
 * Asks the update service for the latest version and yields either the parsed reply or a fixed
 * text telling why there is none. The steps run in order and each failure returns at once: the
 * base address must be configured, the HTTPS request must succeed, and the body must parse.
 * Details of a failure go only to the log.
 */
#include "gui/check_for_application_updates/check_for_updates.h"

#include "base/log.h"

namespace merovane::check_for_application_updates {

namespace {

constexpr std::string_view target = "merovane::check_for_application_updates";

} // namespace

CheckResult check_for_updates(const update::UpdateService& service) {
    base::info(target, "Checking for updates for Merovane");
    if (!update::is_configured_base(service.api_base)) {
        base::info(target, "Updates are not configured in this build; no release is offered",
                   base::field("api_base", service.api_base));
        return std::string(not_configured);
    }
    auto reply = update::https_get(
        service.https, update::endpoint_url(service.api_base, update::version_endpoint_path),
        update::max_version_reply_bytes);
    if (!reply) {
        const auto& failure = reply.error();
        // A failure at the body stage is reported as an unreadable reply, not as a failed
        // connection.
        if (failure.stage == update::HttpsFailure::Stage::Body) {
            base::warn(target,
                       "Failed to parse response from Merovane get-latest-version API endpoint",
                       base::field("error", failure.text));
            return std::string(failed_to_parse);
        }
        base::warn(target, "Failed to connect to Merovane get-latest-version API endpoint",
                   base::field("error", failure.text));
        return std::string(connection_failed);
    }
    // This view borrows the bytes held by `reply`, which must therefore outlive the parsing.
    std::string_view body(reinterpret_cast<const char*>(reply->body.data()), reply->body.size());
    auto response = parse_version_response(body);
    if (!response) {
        base::warn(target, "Failed to parse response from Merovane get-latest-version API endpoint",
                   base::field("error", update::json_error_text(response.error())));
        return std::string(failed_to_parse);
    }
    base::info(target, "Latest Merovane version fetched successfully",
               base::field("latest_version", version_log_form(response->version)));
    // The move comes after the log line, which still reads the version from `response`.
    return std::move(response).value();
}

} // namespace merovane::check_for_application_updates
