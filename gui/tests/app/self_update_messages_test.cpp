/*
 * Checks that a set of requested update work becomes a task with one effect for each request, and
 * that an empty set becomes no task at all.
 */
#include "gui/app/self_update_messages.h"

#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using TestMessage = std::variant<UpdateCheckFinished, UpdateDownload, UpdateStaged>;

TEST(UpdateTasks, OneEffectPerRequestedTask) {
    EXPECT_TRUE(self_update_tasks<TestMessage>({}).is_none());
    self_update::HandOffEffects effects;
    effects.start_check = true;
    effects.start_download = self_update::Version{26, 10, 0};
    effects.start_staging = self_update::DownloadedUpdate{"/u/m.tar", {26, 10, 0}};
    auto task = self_update_tasks<TestMessage>(effects);
    EXPECT_TRUE(task.find_effect<CheckForUpdates>());
    EXPECT_EQ(task.find_effect<DownloadUpdate>(), (DownloadUpdate{{26, 10, 0}}));
    EXPECT_EQ(task.find_effect<StageUpdate>(), (StageUpdate{"/u/m.tar", {26, 10, 0}}));
    // The count catches a duplicated or extra effect, which the three lookups above would let
    // through.
    EXPECT_EQ(task.effects().size(), 3u);
}

} // namespace
} // namespace merovane::app
