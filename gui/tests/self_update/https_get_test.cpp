#include "gui/self_update/https_get.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <link.h>
#include <string_view>

namespace merovane::self_update {
namespace {

bool libcurl_loaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name &&
                std::string_view(info->dlpi_name).find("libcurl") != std::string_view::npos)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// Runs in a fresh process, so that nothing else in this program has made a
// request before it.
[[noreturn]] void load_on_first_request() {
    if (libcurl_loaded()) {
        std::fputs("libcurl was loaded before any request\n", stderr);
        std::exit(1);
    }
    HttpsSettings settings;
    settings.connect_timeout = std::chrono::milliseconds(2'000);
    settings.total_timeout = std::chrono::milliseconds(2'000);
    // Port 1 on the loopback: refused at once, no answer.
    auto got = https_get(settings, "https://127.0.0.1:1/", 1024);
    if (got || got.error().stage != HttpsFailure::Stage::NoResponse) {
        std::fputs("a refused connection was not a NoResponse failure\n", stderr);
        std::exit(2);
    }
    if (!libcurl_loaded()) {
        std::fputs("the request did not load libcurl\n", stderr);
        std::exit(3);
    }
    std::exit(0);
}

TEST(HttpsClientLoading, TheClientLibraryIsOpenedByTheFirstRequestNotAtStart) {
    // "threadsafe" runs the check in a freshly started copy of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(load_on_first_request(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace merovane::self_update
