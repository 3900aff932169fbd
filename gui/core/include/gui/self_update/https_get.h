// One HTTPS GET with the update service's rules: https only, also for
// redirects; the peer's certificate and host name verified; bounded time
// and body. Blocking: run it away from the GUI thread.
#pragma once

#include "base/result.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::self_update {

struct HttpsSettings {
    std::chrono::milliseconds connect_timeout{15'000};
    // The whole request, body included.
    std::chrono::milliseconds total_timeout{60'000};
    // Test-only: PEM certificates trusted instead of the system's store, for
    // the tests' loopback server. Empty in the application.
    std::string trusted_pem_for_tests;
};

struct HttpsResponse {
    long status = 0;
    // The Content-Type header as sent, empty when there was none.
    std::string content_type;
    std::vector<std::uint8_t> body;
};

struct HttpsFailure {
    enum class Stage : std::uint8_t {
        // Nothing arrived: address, connection, TLS, a refused redirect, or
        // the time ran out before a final status.
        NoResponse,
        // A final status from 400 to 599; its body was not read.
        ErrorStatus,
        // A final status arrived, but the body could not be read to its end
        // (cut off, too slow, or larger than allowed).
        Body,
    };
    Stage stage = Stage::NoResponse;
    // The client's description of the failure.
    std::string text;
};

// Fetches `url` with a fresh client. A body longer than `max_body` bytes is
// a Body failure. `cancel`, when given and set from another thread,
// abandons the request (a NoResponse or Body failure).
[[nodiscard]] base::Result<HttpsResponse, HttpsFailure>
https_get(const HttpsSettings& settings, std::string_view url, std::size_t max_body,
          const std::atomic<bool>* cancel = nullptr);

} // namespace merovane::self_update
