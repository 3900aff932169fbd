// A panic in a job of the GUI runtime's pool takes the orderly path: the
// job ends, the pool still joins its threads, and the re-raise on the main
// thread ends the run with 101 before the watchdog would.
#include "base/panic.h"
#include "gui/logger/logging.h"
#include "gui/logger/panic_handler.h"
#include "test_support.h"
#include "ui/executor.h"

#include <atomic>
#include <gmock/gmock.h>

namespace merovane::app {
namespace {

using ::testing::HasSubstr;

TEST(BackgroundPanicDeathTest, APanickingPoolJobLetsThePoolJoinAndTheMainThreadReRaise) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto folder = std::filesystem::path(::testing::TempDir()) / "merovane-pool-panic";
    std::filesystem::remove_all(folder);
    EXPECT_EXIT(
        {
            (void)logger::init_logging(config::Environment::fixed(
                {{"XDG_DATA_HOME", folder.string()}, {"MEROVANE_LOG", "info"}}));
            std::atomic<int> later{0};
            {
                ui::ThreadPoolExecutor pool(2);
                pool.post([] { base::panic("settings save broke"); });
                for (int i = 0; i < 4; ++i)
                    pool.post([&] { ++later; });
                if (!logger::background_panic_notice().wait_for(std::chrono::seconds(3)))
                    std::_Exit(3);
            } // joins both workers, or hangs until the watchdog on a parked one
            if (later != 4)
                std::_Exit(4);
            base::warn("merovane::merovane", "pool joined");
            logger::rethrow_background_panic();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(101), "settings save broke");
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Merovane" / "logs"))
        text += testing::read_text(e.path());
    EXPECT_THAT(text, HasSubstr("Panicked: settings save broke"));
    EXPECT_THAT(text, HasSubstr("pool joined"));
    EXPECT_THAT(text, HasSubstr("Re-raising a background panic on the main thread"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("didn't complete in time")));
}

} // namespace
} // namespace merovane::app
