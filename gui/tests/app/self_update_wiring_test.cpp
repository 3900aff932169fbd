// The self-update as the application carries it: messages in, the dialog,
// the kept download, toasts and task descriptors out. No task runs.
#include "app_support.h"
#include "base/log_capture.h"
#include "gui/app/boot.h"
#include "gui/app/self_update_messages.h"
#include "gui/app/update.h"
#include "gui/self_update/url.h"

#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using apptest::ctx;

using apptest::plain_state;

// Null when no modal is open or when a different one is. The pointer reaches into the state's own
// dialog and goes stale once the modal is replaced or closed, so the tests ask for it again after
// an update.
self_update::UpdateDialogState* open_dialog(AppState& s) {
    if (!s.modal)
        return nullptr;
    auto* d = std::get_if<modal::ApplicationUpdate>(&*s.modal);
    return d ? &*d->dialog : nullptr;
}

// The parse result is dereferenced without a check, so the literal has to stay a valid absolute
// address.
self_update::VersionResponse response(self_update::Version v) {
    return {v, *self_update::parse_absolute_url("https://velmora.example/downloads")};
}

TEST(UpdateWiring, CheckForUpdatesOpensTheWaitingDialogAndStartsTheCheck) {
    AppState s = plain_state();
    // Another modal is open beforehand, so the test also proves that the menu entry replaces it
    // and is not ignored because of it.
    s.modal = modal::SafetyCaution{};
    Task t = update(s, ctx, AppMenu{menu::CheckForUpdates{}});
    auto* dialog = open_dialog(s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(std::holds_alternative<self_update::check_state::Checking>(dialog->check));
    EXPECT_TRUE(t.find_effect<CheckForUpdates>());
    EXPECT_EQ(t.effects().size(), 1U);
    // Copies of the state keep their own dialog.
    AppState copy = s;
    EXPECT_EQ(*copy.modal, *s.modal);
    // Writing through the copy must leave s as it was. If both states pointed at one dialog, the
    // edit would reach both and the two modals would still compare equal.
    open_dialog(copy)->check = self_update::check_state::CheckFailed{"x"};
    EXPECT_NE(*copy.modal, *s.modal);
}

TEST(UpdateWiring, CheckResultsFillTheDialogOrRaiseTheNotice) {
    AppState s = plain_state();
    (void)update(s, ctx, AppMenu{menu::CheckForUpdates{}});
    // With the dialog open, the failure text goes into the dialog's check state. No toast repeats
    // it and no task follows.
    EXPECT_TRUE(update(s, ctx, UpdateCheckFinished{std::string("offline")}).is_none());
    ASSERT_NE(open_dialog(s), nullptr);
    EXPECT_EQ(open_dialog(s)->check,
              (self_update::UpdateCheckState{self_update::check_state::CheckFailed{"offline"}}));
    EXPECT_TRUE(s.toasts.empty());

    // Without the dialog: a newer release is a kind-0 notice, a failure is
    // dropped.
    AppState closed = plain_state();
    (void)update(closed, ctx, UpdateCheckFinished{std::string("offline")});
    EXPECT_TRUE(closed.toasts.empty());
    (void)update(closed, ctx, UpdateCheckFinished{response({999, 0, 0})});
    // 999.0.0 plays a release above the running build and 1.0.0 one below it. The first adds a
    // toast; the second leaves the count at one, so an answer that is not newer stays silent.
    ASSERT_EQ(closed.toasts.size(), 1U);
    EXPECT_EQ(closed.toasts[0].kind, ToastKind::Notice);
    EXPECT_NE(closed.toasts[0].text.find("999.0.0"), std::string::npos) << closed.toasts[0].text;
    (void)update(closed, ctx, UpdateCheckFinished{response({1, 0, 0})});
    EXPECT_EQ(closed.toasts.size(), 1U);
}

TEST(UpdateWiring, DownloadAndStagingOutcomesReachTheDialogOrBecomeToasts) {
    AppState s = plain_state();
    (void)update(s, ctx, AppMenu{menu::CheckForUpdates{}});
    (void)update(s, ctx, UpdateCheckFinished{response({999, 0, 0})});
    (void)update(s, ctx, UpdateDownload{self_update::download_event::Progress{0.5F}});
    // The download state lives inside Checked, so progress has a place to go only after a
    // successful check. That is why the version response is sent before the progress event.
    const auto* checked = std::get_if<self_update::check_state::Checked>(&open_dialog(s)->check);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->download,
              (self_update::DownloadState{self_update::download_state::Downloading{0.5F}}));

    AppState closed = plain_state();
    (void)update(closed, ctx, UpdateDownload{self_update::download_event::Failed{"no artefact"}});
    ASSERT_EQ(closed.toasts.size(), 1U);
    // The event's own text, "no artefact", follows a fixed sentence, so the toast makes sense
    // without the dialog around it.
    EXPECT_EQ(closed.toasts[0].text, "The update could not be installed. no artefact");
    EXPECT_EQ(closed.toasts[0].kind, ToastKind::Notice);

    // A finished download is kept in the state.
    const self_update::DownloadedUpdate got{"/downloads/merovane.tar", {999, 0, 0}};
    (void)update(closed, ctx, UpdateDownload{self_update::download_event::Finished{got}});
    // Path and version are kept outside the dialog, so they survive although none is open in this
    // state.
    EXPECT_EQ(closed.self_update->downloaded_update, got);
    // A staging that fails without a dialog clears the flag.
    closed.self_update->staging_update = true;
    (void)update(closed, ctx, UpdateStaged{self_update::StageResult(std::string("cannot stage"))});
    EXPECT_FALSE(closed.self_update->staging_update);
}

TEST(UpdateWiring, BootStartsTheCheckOnlyWhenTheSettingsAskForIt) {
    for (bool on : {true, false}) {
        config::Config cfg;
        cfg.app.check_for_updates_on_startup = on;
        auto [state, task] = boot(cfg, std::nullopt, std::nullopt);
        EXPECT_EQ(task.find_effect<CheckForUpdates>().has_value(), on) << on;
        // Even a check that the settings ask for leaves the dialog closed at start, so its result
        // takes the route without a dialog that is tested above.
        EXPECT_FALSE(state.modal && open_dialog(state));
    }
}

// Performers are looked up by the effect's type. This catches an update effect that a task can
// carry but that the application's registration leaves out.
TEST(UpdateWiring, TheAppRegistersTheUpdatePerformers) {
    ui::EffectRegistry registry;
    register_app_effects(registry);
    EXPECT_NE(registry.find(typeid(CheckForUpdates)), nullptr);
    EXPECT_NE(registry.find(typeid(DownloadUpdate)), nullptr);
    EXPECT_NE(registry.find(typeid(StageUpdate)), nullptr);
}

TEST(UpdateWiring, TheDialogCopiesTheCommandAndOpensOnlyWebPages) {
    AppState s = plain_state();
    (void)update(s, ctx, AppMenu{menu::CheckForUpdates{}});
    Task copy = update(s, ctx,
                       UpdateDialogInput{self_update_dialog_message::CopyUpgradeCommand{
                           "sudo apt install --only-upgrade merovane"}});
    // The command reaches the clipboard effect unchanged, and copying it does not close the
    // dialog.
    EXPECT_EQ(copy.find_effect<ui::effect::WriteClipboard>(),
              (ui::effect::WriteClipboard{"sudo apt install --only-upgrade merovane"}));
    ASSERT_NE(open_dialog(s), nullptr);

    Task open = update(s, ctx,
                       UpdateDialogInput{self_update_dialog_message::OpenDownloadsPage{
                           "https://velmora.example/dl"}});
    EXPECT_EQ(open.find_effect<ui::effect::OpenUrl>(),
              (ui::effect::OpenUrl{"https://velmora.example/dl"}));

    // The capture has to exist before the loop, or the records of the refusals would not be in it.
    base::ScopedLogCapture logs;
    // Three kinds of refusal: a local file, a script scheme, and text that is no address. Each
    // must give an empty task, so that nothing is passed on to be opened.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "not a url"})
        EXPECT_TRUE(
            update(s, ctx, UpdateDialogInput{self_update_dialog_message::OpenDownloadsPage{bad}})
                .is_none())
            << bad;
    // Each refusal is logged and told, and the dialog stays.
    EXPECT_EQ(logs.with_message("Failed to open browser to show Merovane downloads page").size(),
              3U);
    ASSERT_EQ(s.toasts.size(), 3U);
    // With a start position of 0, rfind can match only at the very beginning. The result is
    // therefore 0 for a text with this prefix and npos for any other.
    for (const auto& t : s.toasts)
        EXPECT_EQ(t.text.rfind("There was an error when trying to open the Merovane", 0), 0U);
    EXPECT_NE(open_dialog(s), nullptr);

    // The outcome of opening the page comes back later as a message of its own. False adds a
    // fourth toast to the three refusals; true adds none, so the count stays at four.
    EXPECT_TRUE(update(s, ctx, DownloadsPageOpened{false}).is_none());
    ASSERT_EQ(s.toasts.size(), 4U);
    EXPECT_EQ(s.toasts[3].text.rfind("There was an error when trying to open the Merovane", 0), 0U);
    EXPECT_NE(open_dialog(s), nullptr);
    (void)update(s, ctx, DownloadsPageOpened{true});
    EXPECT_EQ(s.toasts.size(), 4U);
}

} // namespace
} // namespace merovane::app
