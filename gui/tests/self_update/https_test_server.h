// A loopback HTTPS server for the update tests: a certificate made when it
// starts, and replies scripted per path (slow, oversize, cut off,
// redirecting or malformed). Connections are served one after another.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace merovane::self_update::testing {

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Waits before the status line, and between the headers and the body.
    std::chrono::milliseconds delay_before_headers{0};
    std::chrono::milliseconds delay_before_body{0};
    // Announces more bytes than it sends, then closes the connection.
    bool cut_short = false;
};

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Replies to GET `path`; unknown paths get a 404.
    void route(const std::string& path, Reply reply);
    // "https://127.0.0.1:<port>"
    [[nodiscard]] std::string base_url() const;
    [[nodiscard]] std::uint16_t port() const { return port_; }
    // The self-signed certificate the client must trust.
    [[nodiscard]] const std::string& certificate_pem() const { return certificate_pem_; }
    // The paths requested so far, in order.
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    struct Tls;
    void serve();
    void handle(int socket);
    // Sleeps up to `d`; false when the server is stopping.
    bool pause(int socket, std::chrono::milliseconds d);

    std::unique_ptr<Tls> tls_;
    std::string certificate_pem_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace merovane::self_update::testing
