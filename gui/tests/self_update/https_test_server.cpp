/*
 * Serves scripted HTTPS replies on the loopback from one background thread. The constructor makes
 * a self-signed certificate, gives it to a TLS context, binds a port and only then starts the
 * thread, which takes one connection at a time through handshake, request and reply. Routes and
 * recorded paths are shared with the test's threads under a mutex, while an atomic flag ends the
 * accept loop and cuts scripted waits short. The port, certificate text and TLS context are set
 * before the thread starts, so they are read without the lock.
 */
#include "https_test_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace merovane::self_update::testing {

// Keeps the OpenSSL types out of the header. SSL_CTX_free accepts null, so a constructor that
// throws before the context exists still cleans up through this destructor.
struct HttpsTestServer::Tls {
    SSL_CTX* ctx = nullptr;
    ~Tls() { SSL_CTX_free(ctx); }
};

namespace {

// Turns a failed set-up step into an exception naming it, such as "test server: bind".
void require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test server: ") + what);
}

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject because it signs itself. The "hash" form of the
    // subject key identifier is computed from the subject's public key, so that key must be set
    // before this is called.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    require(ext != nullptr, "extension");
    // The certificate takes a copy, appended at the end (-1), which is why the original is freed
    // here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::string status_text(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpsTestServer::HttpsTestServer() : tls_(std::make_unique<Tls>()) {
    // A client that gives up closes its end while the server still writes.
    std::signal(SIGPIPE, SIG_IGN);

    EVP_PKEY* key = EVP_EC_gen("P-256");
    require(key != nullptr, "key");
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until 24 hours from now, so a small step of the clock does not make
    // it "not yet valid".
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(cert, NID_ext_key_usage, "serverAuth");
    add_extension(cert, NID_subject_key_identifier, "hash");
    // Clients match the address they dialled against these names; base_url() uses the IP form.
    add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // The signature covers all the fields set above, so it has to come after them.
    require(X509_sign(cert, key, EVP_sha256()) > 0, "sign");

    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so the text must be copied before BIO_free.
    long length = BIO_get_mem_data(bio, &data);
    certificate_pem_.assign(data, static_cast<std::size_t>(length));
    BIO_free(bio);

    tls_->ctx = SSL_CTX_new(TLS_server_method());
    require(tls_->ctx != nullptr, "context");
    require(SSL_CTX_use_certificate(tls_->ctx, cert) == 1, "certificate");
    require(SSL_CTX_use_PrivateKey(tls_->ctx, key) == 1, "private key");
    // The context holds its own references to both, so the local ones can go.
    X509_free(cert);
    EVP_PKEY_free(key);

    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    require(listener_ >= 0, "socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    require(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
    require(::listen(listener_, 8) == 0, "listen");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since serve() uses the listener and the context at once.
    thread_ = std::thread([this] { serve(); });
}

HttpsTestServer::~HttpsTestServer() {
    // The flag must be set before the join, or serve() would never leave its loop. The listener is
    // closed only after the join, when nobody polls it any more.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

// Replaces an earlier reply for the same path. A reply already being sent is not affected, because
// handle() works on its own copy.
void HttpsTestServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::string HttpsTestServer::base_url() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> HttpsTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Waits in steps of at most 5 ms so that a stop is noticed quickly. Any readable byte from the
// client ends the wait too, and a zero wait only checks the stop flag.
bool HttpsTestServer::pause(int socket, std::chrono::milliseconds d) {
    auto until = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_)
            return false;
        // A client that gave up has closed its end: stop waiting for it.
        pollfd p{socket, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 5) > 0)
            return false;
    }
    return !stopping_;
}

void HttpsTestServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit is what lets an idle server see the stop flag; a plain accept() would
        // block until the next client.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0)
            continue;
        // With a single thread, a client that connects and stays silent would hold up the others,
        // so each read gives up after 2 seconds.
        timeval timeout{2, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        handle(socket);
        ::close(socket);
    }
}

void HttpsTestServer::handle(int socket) {
    SSL* ssl = SSL_new(tls_->ctx);
    SSL_set_fd(ssl, socket);
    // Frees the session on every early return below. The socket itself stays open and is closed by
    // serve().
    struct Free {
        SSL* ssl;
        ~Free() { SSL_free(ssl); }
    } free_ssl{ssl};
    if (SSL_accept(ssl) != 1)
        return;
    std::string request;
    char buffer[2048];
    // Reads up to the blank line that ends the headers; a request body is not awaited.
    while (request.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // In "GET /m.json HTTP/1.1" the spaces are at 3 and 11, so the path is the 7 characters from
    // index 4. A query string stays part of it.
    auto first_space = request.find(' ');
    auto second_space = request.find(' ', first_space + 1);
    std::string path = request.substr(first_space + 1, second_space - first_space - 1);
    Reply reply;
    {
        // The lock covers only the lookup and the copy, so a test can call route() or requests()
        // while a slow reply is still waiting.
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        auto it = routes_.find(path);
        if (it != routes_.end())
            reply = it->second;
        else
            reply = Reply{404, {}, "no such file", {}, {}, false};
    }
    if (!pause(socket, reply.delay_before_headers))
        return;
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + status_text(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // A 10-byte body cut short is announced as 110 bytes, leaving the client short of 100.
    std::size_t announced = reply.body.size() + (reply.cut_short ? 100 : 0);
    head += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
    // The headers go out in a write of their own, so that the client has them before the wait for
    // the body begins.
    if (SSL_write(ssl, head.data(), static_cast<int>(head.size())) <= 0)
        return;
    if (!pause(socket, reply.delay_before_body))
        return;
    std::size_t sent = 0;
    while (sent < reply.body.size()) {
        // 16384 bytes is the most one TLS record carries; the bound also keeps the size within an
        // int.
        int chunk = static_cast<int>(std::min<std::size_t>(16384, reply.body.size() - sent));
        int n = SSL_write(ssl, reply.body.data() + sent, chunk);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
    // Even a cut-short reply ends with a proper TLS close, so only the announced length tells the
    // client that bytes are missing.
    SSL_shutdown(ssl);
}

} // namespace merovane::self_update::testing
