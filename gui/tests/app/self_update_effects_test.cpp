/*
 * Runs the update effects through the registry that holds them and checks the value each one hands
 * back. One test points the service at a local HTTPS server and gives it that server's certificate
 * to trust; the other registers the effects without a service and expects the check to answer with
 * a text. Both go through one helper that turns the completion callback into a blocking wait.
 */
#include "gui/app/self_update_effects.h"
#include "self_update/https_test_server.h"

#include <any>
#include <future>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

// Returns only after the completion callback has delivered a value. The promise sits in this stack
// frame and the callback holds it by reference, so the final wait also keeps it alive for a
// performer on another thread. A value of a type other than E::Output makes any_cast throw
// std::bad_any_cast.
template <class E>
typename E::Output perform_and_wait(const ui::EffectRegistry& registry, E effect) {
    const auto* entry = registry.find(typeid(E));
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(entry->affinity, ui::Affinity::Background);
    std::promise<std::any> done;
    entry->perform(ui::AnyEffect(effect), [&](std::any out) { done.set_value(std::move(out)); });
    return std::any_cast<typename E::Output>(done.get_future().get());
}

TEST(UpdateEffects, PerformTheCheckDownloadAndStaging) {
    self_update::testing::HttpsTestServer server;
    server.route(
        "/get-latest-version",
        {200, {}, R"({"version":{"major":27,"minor":0,"patch":0},"url":"https://e.com"})"});
    self_update::UpdateService service;
    service.api_base = server.base_url();
    service.download_base = server.base_url();
    service.https.trusted_pem_for_tests = server.certificate_pem();
    ui::EffectRegistry registry;
    register_self_update_effects(registry, service);

    auto checked = perform_and_wait(registry, CheckForUpdates{});
    ASSERT_TRUE(std::holds_alternative<self_update::VersionResponse>(checked));
    EXPECT_EQ(std::get<self_update::VersionResponse>(checked).version,
              (self_update::Version{27, 0, 0}));

    // No manifest is published: the run ends at the first request.
    auto event = perform_and_wait(registry, DownloadUpdate{{27, 0, 0}});
    EXPECT_TRUE(std::get<self_update::download_event::Failed>(event).text.starts_with(
        "the update could not be downloaded: "));

    auto staged = perform_and_wait(registry, StageUpdate{"/tmp/x", {27, 0, 0}});
    EXPECT_EQ(std::get<std::string>(staged), "Merovane cannot update itself on this platform");
}

TEST(UpdateEffects, TheBuiltInServiceIsNotConfigured) {
    ui::EffectRegistry registry;
    register_self_update_effects(registry);
    auto checked = perform_and_wait(registry, CheckForUpdates{});
    EXPECT_EQ(std::get<std::string>(checked), "Updates are not configured in this build");
}

} // namespace
} // namespace merovane::app
