// The version check and the download task against a loopback HTTPS server.
#include "base/log_capture.h"
#include "gui/self_update/base64.h"
#include "gui/self_update/download.h"
#include "gui/self_update/version_check.h"
#include "https_test_server.h"

#include <array>
#include <gtest/gtest.h>
#include <sodium.h>

namespace merovane::self_update {
namespace {

using testing::HttpsTestServer;
using testing::Reply;

constexpr std::string_view reply_body =
    R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://example.com/download"})";

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateService service() const {
        UpdateService s;
        s.api_base = server.base_url();
        s.download_base = server.base_url() + "/";
        s.release_key = key_text;
        s.https.trusted_pem_for_tests = server.certificate_pem();
        // Short enough for quick tests, long enough for a loaded machine.
        s.https.connect_timeout = std::chrono::milliseconds(2000);
        s.https.total_timeout = std::chrono::milliseconds(1500);
        return s;
    }
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        std::array<std::uint8_t, 32> seed{};
        seed.fill(3);
        crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
        key_text = encode_base64(std::vector<std::uint8_t>(public_key.begin(), public_key.end()));
    }
    std::string sign(std::string_view bytes) const {
        std::array<std::uint8_t, 64> sig{};
        crypto_sign_detached(sig.data(), nullptr,
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             secret_key.data());
        return encode_base64(std::vector<std::uint8_t>(sig.begin(), sig.end()));
    }
    void publish(const std::string& manifest, std::string signature_text,
                 std::vector<std::pair<std::string, std::string>> signature_headers = {}) {
        server.route("/merovane/latest.json", Reply{200, {}, manifest});
        server.route("/merovane/latest.json.sig",
                     Reply{200, std::move(signature_headers), std::move(signature_text)});
    }
    CheckResult check_with(Reply reply) {
        server.route("/get-latest-version", std::move(reply));
        return check_for_updates(service());
    }

    HttpsTestServer server;
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};
    std::string key_text;
};

TEST_F(UpdateServiceTest, ACheckReadsTheReplyAndLogsIt) {
    base::ScopedLogCapture log;
    auto result = check_with(Reply{200, {{"Content-Type", "text/html"}}, std::string(reply_body)});
    ASSERT_TRUE(std::holds_alternative<VersionResponse>(result));
    EXPECT_EQ(std::get<VersionResponse>(result).version, (self_update::Version{26, 10, 0}));
    EXPECT_EQ(log.with_message("Checking for updates for Merovane").size(), 1u);
    auto fetched = log.with_message("Latest Merovane version fetched successfully");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].target, "merovane::check_for_application_updates");
    EXPECT_EQ(base::field_text(*fetched[0].find("latest_version")),
              "Version { major: 26, minor: 10, patch: 0 }");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/get-latest-version"});
}

TEST_F(UpdateServiceTest, FailuresOfTheCheck) {
    const std::string connection(self_update::connection_failed);
    const std::string parse(self_update::failed_to_parse);
    std::string oversize = std::string(64 * 1024, ' ') + std::string(reply_body);
    struct Case {
        const char* what;
        Reply reply;
        std::string expected;
    };
    const Case cases[] = {
        {"error status with a good body", Reply{404, {}, std::string(reply_body)}, connection},
        {"server error", Reply{500, {}, ""}, connection},
        {"empty body", Reply{200, {}, ""}, parse},
        {"followed by a line feed", Reply{200, {}, std::string(reply_body) + "\n"}, ""},
        {"followed by another character", Reply{200, {}, std::string(reply_body) + "x"}, parse},
        {"larger than 64 KiB", Reply{200, {}, oversize}, parse},
        {"cut short", Reply{200, {}, std::string(reply_body), {}, {}, true}, parse},
        {"no status in time",
         Reply{200, {}, std::string(reply_body), std::chrono::milliseconds(5000)}, connection},
        {"body too slow",
         Reply{200, {}, std::string(reply_body), {}, std::chrono::milliseconds(5000)}, parse},
        {"redirect to http",
         Reply{302, {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/v"}}, ""},
         connection},
        {"redirect over https", Reply{302, {{"Location", server.base_url() + "/v"}}, ""}, ""},
    };
    server.route("/v", Reply{200, {}, std::string(reply_body)});
    for (const auto& c : cases) {
        base::ScopedLogCapture log;
        auto result = check_with(c.reply);
        if (c.expected.empty()) {
            EXPECT_TRUE(std::holds_alternative<VersionResponse>(result)) << c.what;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
        EXPECT_EQ(std::get<std::string>(result), c.expected) << c.what;
        auto message =
            c.expected == connection
                ? "Failed to connect to Merovane get-latest-version API endpoint"
                : "Failed to parse response from Merovane get-latest-version API endpoint";
        auto warned = log.with_message(message);
        ASSERT_EQ(warned.size(), 1u) << c.what;
        EXPECT_EQ(warned[0].level, base::Level::Warn);
        EXPECT_NE(warned[0].find("error"), nullptr);
    }
}

TEST_F(UpdateServiceTest, AnUntrustedCertificateIsAConnectionFailure) {
    server.route("/get-latest-version", Reply{200, {}, std::string(reply_body)});
    auto s = service();
    s.https.trusted_pem_for_tests.clear();
    EXPECT_EQ(std::get<std::string>(check_for_updates(s)), "Connection failed");
}

TEST_F(UpdateServiceTest, AnUnconfiguredBuildAsksNobody) {
    base::ScopedLogCapture log;
    auto s = service();
    s.api_base = "https://api.merovane.invalid";
    EXPECT_EQ(std::get<std::string>(check_for_updates(s)),
              "Updates are not configured in this build");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(
        log.with_message("Updates are not configured in this build; no release is offered").size(),
        1u);
    for (std::string_view base :
         {"https://api.merovane.invalid", "https://x.invalid.", "http://example.com",
          "ftp://example.com", "https://", "example.com"})
        EXPECT_FALSE(is_configured_base(base)) << base;
    EXPECT_TRUE(is_configured_base("https://api.example.com"));
    EXPECT_FALSE(is_configured_base(built_in_update_service().api_base));
    EXPECT_TRUE(built_in_update_service().release_key.empty());
}

constexpr self_update::Version offered{26, 9, 2};
const std::string good_manifest = "{\"schema\":1,\"version\":\"26.9.2\",\"files\":{\"linux\":["
                                  "\"https://a.org/x\",\"x\",1,\"ab\"]}}\n";

TEST_F(UpdateServiceTest, AVerifiedManifestEndsWithThePlatformFailure) {
    publish(good_manifest, sign(good_manifest) + "\r\n");
    base::ScopedLogCapture log;
    auto event = download_update(offered, service());
    EXPECT_EQ(event, DownloadEvent(
                         download_event::Failed{"Merovane cannot update itself on this platform"}));
    auto warned = log.with_message("Failed to download the Merovane update");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].target, "merovane::update");
    EXPECT_EQ(base::field_text(*warned[0].find("error")), "Manifest(UnsupportedPlatform)");
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/merovane/latest.json", "/merovane/latest.json.sig"}));
}

TEST_F(UpdateServiceTest, AMissingManifestIsATransportFailureAndTheSignatureIsNotAsked) {
    server.route("/merovane/latest.json.sig", Reply{200, {}, sign(good_manifest)});
    auto event = download_update(offered, service());
    auto& failed = std::get<download_event::Failed>(event);
    EXPECT_TRUE(failed.text.starts_with("the update could not be downloaded: ")) << failed.text;
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/merovane/latest.json"});
}

TEST_F(UpdateServiceTest, EachCheckOfTheDownloadHasItsError) {
    std::string not_utf8 = "{\"schema\":1,\"version\":\"26.9.2\",\"x\":\"\xFF\"}";
    std::string other_version = "{\"schema\":1,\"version\":\"26.9.3\"}";
    std::string later_schema = "{\"schema\":2}";
    std::string big(1024 * 1024 + 1, ' ');

    publish(not_utf8, sign(not_utf8));
    EXPECT_EQ(run_update_download(offered, service()),
              UpdateError(update_error::Manifest{manifest_error::NotUtf8{}}));

    publish(other_version, sign(other_version));
    EXPECT_EQ(
        run_update_download(offered, service()),
        UpdateError(update_error::Manifest{manifest_error::VersionMismatch{offered, {26, 9, 3}}}));

    publish(later_schema, sign(later_schema));
    EXPECT_EQ(run_update_download(offered, service()),
              UpdateError(update_error::Manifest{manifest_error::UnsupportedSchema{2}}));

    // A manifest changed after signing is never read.
    publish(later_schema + " ", sign(later_schema));
    EXPECT_EQ(run_update_download(offered, service()),
              UpdateError(update_error::Manifest{manifest_error::BadSignature{
                  "the signature is not this key's signature over it"}}));

    auto keyless = service();
    keyless.release_key = " \n";
    publish(good_manifest, sign(good_manifest));
    EXPECT_EQ(run_update_download(offered, keyless),
              UpdateError(update_error::Manifest{manifest_error::NoManifestKey{}}));

    publish(big, sign(big));
    auto too_big = run_update_download(offered, service());
    ASSERT_TRUE(std::holds_alternative<update_error::Download>(too_big));

    server.route("/merovane/latest.json", Reply{200, {}, good_manifest});
    server.route("/merovane/latest.json.sig", Reply{404, {}, sign(good_manifest)});
    EXPECT_TRUE(
        std::holds_alternative<update_error::Download>(run_update_download(offered, service())));
}

TEST_F(UpdateServiceTest, TheSignatureIsDecodedInItsNamedCharacterSet) {
    std::string ascii = sign(good_manifest);
    std::string utf16;
    for (char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    publish(good_manifest, utf16, {{"Content-Type", "text/plain; charset=UTF-16LE"}});
    EXPECT_EQ(run_update_download(offered, service()),
              UpdateError(update_error::Manifest{manifest_error::UnsupportedPlatform{}}));
    // Read as UTF-8, the same bytes are no base64.
    publish(good_manifest, utf16, {{"Content-Type", "text/plain"}});
    EXPECT_EQ(run_update_download(offered, service()),
              UpdateError(update_error::Manifest{
                  manifest_error::BadSignature{"the manifest's signature is not readable"}}));
}

TEST_F(UpdateServiceTest, BothRequestsShareTheTimeAllowed) {
    // Each reply alone fits the time allowed; together they do not.
    auto slow = service();
    slow.https.total_timeout = std::chrono::milliseconds(3000);
    server.route("/merovane/latest.json",
                 Reply{200, {}, good_manifest, {}, std::chrono::milliseconds(2000)});
    server.route("/merovane/latest.json.sig",
                 Reply{200, {}, sign(good_manifest), {}, std::chrono::milliseconds(2000)});
    auto error = run_update_download(offered, slow);
    auto* download = std::get_if<update_error::Download>(&error);
    ASSERT_NE(download, nullptr) << fmt_update_error_debug(error);
    EXPECT_NE(std::get<download_error::Transport>(download->error).text.find("imeout"),
              std::string::npos)
        << fmt_update_error_debug(error);
}

TEST_F(UpdateServiceTest, AnAbandonedRunAsksNothingMore) {
    publish(good_manifest, sign(good_manifest));
    std::atomic<bool> cancel{true};
    auto error = run_update_download(offered, service(), &cancel);
    auto* download = std::get_if<update_error::Download>(&error);
    ASSERT_NE(download, nullptr);
    EXPECT_NE(std::get<download_error::Transport>(download->error).text.find("aborted"),
              std::string::npos);
    for (const auto& path : server.requests())
        EXPECT_NE(path, "/merovane/latest.json.sig");
}

TEST(Staging, FailsAtOnceOnThisPlatform) {
    auto result = stage_update("/tmp/whatever", {26, 9, 2});
    EXPECT_EQ(std::get<std::string>(result), "Merovane cannot update itself on this platform");
}

} // namespace
} // namespace merovane::self_update
