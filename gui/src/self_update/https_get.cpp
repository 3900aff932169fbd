/*
 * Performs one blocking HTTPS GET through a libcurl obtained at run time, and returns the final
 * response or a failure that says how far the request got. The callbacks share one Transfer that
 * lives on the stack of https_get: on_header decides which response is the final one, on_body
 * enforces the size limit and on_progress watches the cancel flag. A callback can only stop
 * libcurl through its return value, so it first notes the reason in the Transfer. After the
 * transfer https_get reads those flags to choose the error.
 */
#include "gui/self_update/https_get.h"

#include "curl_library.h"

#include <cctype>
#include <curl/curl.h>
#include <fmt/format.h>
#include <memory>

namespace merovane::self_update {

namespace {

struct Transfer {
    std::size_t max_body = 0;
    // May be null, in which case the transfer cannot be cancelled.
    const std::atomic<bool>* cancel = nullptr;
    long status = 0;
    bool has_location = false;
    // Set at the end of the header block of a response that is not a
    // redirect about to be followed: the request got its answer.
    bool final_status = false;
    // Tells a stop that on_header made on purpose from a genuine transfer error, since libcurl
    // returns a failure code for both.
    bool error_status = false;
    bool too_large = false;
    std::string content_type;
    std::vector<std::uint8_t> body;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Header lines arrive with their line ending, so CR and LF are stripped at this end too.
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// `prefix` must be given in lower case, because only the characters of `s` are lowered.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// libcurl calls this once per header line, for every response in a redirect chain. Returning
// anything but the full size aborts the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 1xx).
        t.status = 0;
        t.has_location = false;
        t.content_type.clear();
        auto space = line.find(' ');
        // Reads digits up to the first other character: "HTTP/1.1 404 Not Found" builds 4, 40,
        // 404. A line without a space leaves the status at 0.
        if (space != std::string_view::npos)
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9';
                 ++i)
                t.status = t.status * 10 + (line[i] - '0');
    } else if (starts_with_nocase(line, "location:")) {
        t.has_location = true;
    } else if (starts_with_nocase(line, "content-type:")) {
        // 13 is the length of "content-type:".
        t.content_type = std::string(trim(line.substr(13)));
    } else if (trim(line).empty()) {
        // The blank line ends a header block. A 302 with a Location waits for the next response,
        // while a 302 without one is itself the answer.
        bool interim = t.status >= 100 && t.status < 200;
        bool redirect = t.has_location && (t.status == 301 || t.status == 302 || t.status == 303 ||
                                           t.status == 307 || t.status == 308);
        if (!interim && !redirect) {
            t.final_status = true;
            // An error status is the answer; its body is never read.
            if (t.status >= 400 && t.status <= 599) {
                t.error_status = true;
                return 0;
            }
        }
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Tested before appending, so the body never grows past the limit. With a limit of 100 and 90
    // bytes held, a chunk of 10 is accepted and one of 11 ends the transfer.
    if (t.body.size() + n > t.max_body) {
        t.too_large = true;
        return 0;
    }
    t.body.insert(t.body.end(), data, data + n);
    return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    // A non-zero result makes libcurl abort. Cancelling therefore surfaces as an ordinary failure
    // carrying libcurl's own text.
    return t.cancel && t.cancel->load() ? 1 : 0;
}

std::string reason_phrase(long status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 410:
        return "Gone";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // For other codes the message carries the number alone; https_get then leaves out the space as
    // well.
    default:
        return "";
    }
}

// Holds the cleanup function as a pointer because it comes from the library object obtained at run
// time.
struct EasyDeleter {
    void (*cleanup)(CURL*) = nullptr;
    void operator()(CURL* c) const { cleanup(c); }
};

} // namespace

base::Result<HttpsResponse, HttpsFailure> https_get(const HttpsSettings& settings,
                                                    std::string_view url, std::size_t max_body,
                                                    const std::atomic<bool>* cancel) {
    const auto& library = curl_library();
    if (!library)
        return base::Err(HttpsFailure{HttpsFailure::Stage::NoResponse,
                                      "the HTTP client could not be loaded: " + library.error()});
    const CurlLibrary& curl = library.value();

    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{curl.easy_cleanup});
    if (!easy)
        return base::Err(
            HttpsFailure{HttpsFailure::Stage::NoResponse, "the HTTP client could not be created"});
    CURL* c = easy.get();
    Transfer t;
    t.max_body = max_body;
    t.cancel = cancel;
    // libcurl needs a null-terminated string, which a string_view does not promise.
    std::string target(url);
    // Must stay alive during the transfer, as libcurl writes into it. It starts empty so that a
    // message can be told from none.
    char detail[CURL_ERROR_SIZE] = {};
    curl.easy_setopt(c, CURLOPT_URL, target.c_str());
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to https as well, so a server cannot send the request on to plain http.
    curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; the option before it checks
    // the certificate chain.
    curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for time-outs, which would be unsafe in a program with
    // several threads.
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connect_timeout.count()));
    // Covers the whole transfer, redirects included. libcurl takes 0 as no limit, so a caller with
    // no time left must pass at least 1 ms.
    curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count()));
    curl.easy_setopt(c, CURLOPT_USERAGENT, "Merovane");
    curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // libcurl leaves the progress callback off by default; without this line the cancel flag would
    // not be looked at.
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_blob trusted{};
    if (!settings.trusted_pem_for_tests.empty()) {
        trusted.data = const_cast<char*>(settings.trusted_pem_for_tests.data());
        trusted.len = settings.trusted_pem_for_tests.size();
        // libcurl takes its own copy of the certificates. The const_cast is needed only because
        // the blob's field is a non-const pointer.
        trusted.flags = CURL_BLOB_COPY;
        curl.easy_setopt(c, CURLOPT_CAINFO_BLOB, &trusted);
        // The loopback server must be reached directly, whatever proxy the
        // environment names.
        curl.easy_setopt(c, CURLOPT_NOPROXY, "*");
    }

    CURLcode code = curl.easy_perform(c);
    // Must come before the test of `code`: on_header aborted the transfer, so `code` holds a write
    // error that would hide the HTTP status.
    if (t.error_status) {
        std::string phrase = reason_phrase(t.status);
        return base::Err(HttpsFailure{HttpsFailure::Stage::ErrorStatus,
                                      fmt::format("HTTP status {} error ({}{}{}) for url ({})",
                                                  t.status < 500 ? "client" : "server", t.status,
                                                  phrase.empty() ? "" : " ", phrase, target)});
    }
    if (code != CURLE_OK) {
        std::string why = curl.easy_strerror(code);
        if (t.too_large)
            why = fmt::format("the body is larger than {} bytes", max_body);
        else if (detail[0] != '\0')
            why += std::string(": ") + detail;
        // Once the final headers were in, the failure belongs to the body. Before that, too many
        // redirects for instance, it is reported as no response.
        if (t.final_status)
            return base::Err(
                HttpsFailure{HttpsFailure::Stage::Body, "error reading the response body: " + why});
        return base::Err(
            HttpsFailure{HttpsFailure::Stage::NoResponse,
                         fmt::format("error sending request for url ({}): {}", target, why)});
    }
    // The status need not be 200: any final answer outside 400 to 599 gets here, a 204 for
    // example.
    return HttpsResponse{t.status, std::move(t.content_type), std::move(t.body)};
}

} // namespace merovane::self_update
