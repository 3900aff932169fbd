// The update dialog on a shown window, measured with the real fonts: what a
// user reads and presses in it.
#include "app_support.h"
#include "gui/app/app_dialogs.h"
#include "gui/self_update/update_dialog_content.h"
#include "gui/vocabulary/modal.h"
#include "ui/qt_services.h"
#include "ui/testing/mount.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using ui::testing::key;
using ui::testing::text;

// Offers 26.10.0 with both the install method and the download state open to the caller, since the
// tests below vary one or the other.
self_update::UpdateDialogState offered_update(self_update::InstallMethod method,
                                              self_update::DownloadState download = {}) {
    self_update::UpdateDialogState d;
    d.install_method = method;
    d.check = self_update::check_state::Checked{
        self_update::VersionResponse{{26, 10, 0},
                                     *self_update::parse_absolute_url("https://example.com/dl")},
        std::move(download)};
    return d;
}

// Mounts the dialog in a 640 by 480 window and measures text through Qt, so the rectangles the
// tests compare come from real font metrics. That needs a running QApplication, which the test
// program's global environment creates before the tests start.
class UpdateDialogWindow {
public:
    UpdateDialogWindow()
        : mount_(ui::testing::MountOptions{
              ui::ScreenSize{640, 480}, {}, std::make_shared<ui::QtTextMeasurer>()}) {}

    // Goes through the application's modal view and not the dialog's own view, so the frame around
    // the dialog is there too. Messages therefore come out wrapped, as a ModalMessage holding an
    // ApplicationUpdate.
    void show(const self_update::UpdateDialogState& dialog) {
        const AppState s = apptest::plain_state();
        mount_.show(screen::modal::app_modal_view(
            modal::ApplicationUpdate{Boxed<self_update::UpdateDialogState>(dialog)}, s));
    }
    ui::testing::Mount& mount() { return mount_; }
    ui::testing::User& user() { return mount_.user(); }

private:
    ui::testing::Mount mount_;
};

TEST(UpdateDialogWindow, TheUpgradeCommandIsAReadOnlyFieldCopiedByItsButton) {
    for (const auto method : {self_update::InstallMethod::Apt, self_update::InstallMethod::Dnf}) {
        UpdateDialogWindow w;
        w.show(offered_update(method));
        // The expected command is taken from the dialog's content for an equal state. This test
        // checks that the window shows and copies that command; its exact wording is pinned by the
        // view's tests.
        const auto content = self_update::update_dialog_content(offered_update(method));
        ASSERT_TRUE(content.upgrade_command);
        const std::string command = *content.upgrade_command;
        SCOPED_TRACE(command);

        // The field and its button lie inside the dialog, the field one
        // line of the command that typing does not change.
        const auto frame = w.user().find(key("modal-frame"));
        const auto field = w.user().find(key("upgrade-command"));
        const auto copy = w.user().find(key(std::string(self_update::copy_upgrade_command_id)));
        ASSERT_TRUE(frame && field && copy);
        EXPECT_TRUE(frame->rect.contains(field->rect)) << field->rect.width();
        EXPECT_TRUE(frame->rect.contains(copy->rect));
        // Passes as long as the button does not start below the field's last row of pixels.
        EXPECT_LE(copy->rect.top(), field->rect.bottom()) << "beside the field, not under it";
        ASSERT_TRUE(w.user().type_into(key("upgrade-command"), "x"));
        // Also sets the starting point for the end of the test: no message has been sent so far,
        // so the list compared there holds the click alone.
        EXPECT_TRUE(w.mount().sent<ModalMessage>().empty());

        // The glyph button says what it does after a second's hover, and
        // copies exactly the shown command.
        EXPECT_FALSE(w.user().shown(text("Copy to clipboard")));
        ASSERT_TRUE(w.user().hover(key(std::string(self_update::copy_upgrade_command_id))));
        // Moves the mount's time on by 1.1 seconds, just past the one-second delay, so the test
        // need not really wait.
        w.mount().advance(std::chrono::milliseconds(1100));
        EXPECT_TRUE(w.user().shown(text("Copy to clipboard")));
        ASSERT_TRUE(w.user().click(key(std::string(self_update::copy_upgrade_command_id))));
        const std::vector<ModalMessage> want{modal_message::ApplicationUpdate{
            SelfUpdateDialogMessage{self_update_dialog_message::CopyUpgradeCommand{command}}}};
        // Compares the whole list, so a message sent by the hover or a second one from the click
        // would fail here too.
        EXPECT_EQ(w.mount().sent<ModalMessage>(), want);
    }
}

TEST(UpdateDialogWindow, AFailedCheckReadsNotAvailableWithTheReasonBelow) {
    self_update::UpdateDialogState failed;
    failed.check = self_update::check_state::CheckFailed{"Connection failed"};
    UpdateDialogWindow w;
    w.show(failed);
    const auto latest = w.user().find(key("latest-version"));
    const auto label = w.user().find(text("Latest version:"));
    ASSERT_TRUE(latest && label);
    EXPECT_TRUE(w.user().shown(text("n/a")));
    // Centres less than one value height apart mean the same row. With a cell 20 pixels high, a
    // distance of 19 passes and 20 fails.
    EXPECT_LT(std::abs(latest->centre().y() - label->centre().y()), latest->rect.height())
        << "the cell beside its label holds one short value";
    const auto status = w.user().find(key("update-status"));
    ASSERT_TRUE(status);
    EXPECT_GT(status->rect.top(), latest->rect.bottom()) << "the reason is told below the rows";
}

TEST(UpdateDialogWindow, DownloadStatesShowTheTextsOfTheDialogsContent) {
    namespace ds = self_update::download_state;
    // Each of these states has a status text of its own in the content, which the loop requires
    // before it opens a window.
    const self_update::DownloadState states[] = {
        ds::Downloading{0.5F}, ds::Downloaded{}, ds::Installing{}, ds::DeviceBusy{},
        ds::Failed{"Merovane cannot update itself on this platform"}};
    for (const auto& state : states) {
        const auto dialog = offered_update(self_update::InstallMethod::SelfManaged, state);
        const auto content = self_update::update_dialog_content(dialog);
        ASSERT_TRUE(content.download_status);
        SCOPED_TRACE(*content.download_status);
        // A new window for each state, so a text left from the state before cannot satisfy the
        // check.
        UpdateDialogWindow w;
        w.show(dialog);
        EXPECT_TRUE(w.user().shown(text(*content.download_status)));
        // The way to get the release by hand stays only after a failure.
        EXPECT_EQ(w.user().shown(text("our website")), std::holds_alternative<ds::Failed>(state));
    }
}

TEST(UpdateDialogWindow, ASpinnerTurnsBesideInstallingTheUpdate) {
    UpdateDialogWindow w;
    w.show(offered_update(self_update::InstallMethod::SelfManaged,
                          self_update::download_state::Installing{}));
    const auto spinner = w.user().find(key("installing-spinner"));
    const auto line = w.user().find(text("Installing the update..."));
    ASSERT_TRUE(spinner && line);
    // The size is fixed and does not follow the font, unlike the line beside it.
    EXPECT_EQ(spinner->rect.size(), QSize(20, 20));
    // Beside the line, left of it and level with it.
    EXPECT_LE(spinner->rect.right(), line->rect.left());
    // QRect gives whole-pixel centres: a square of 20 pixels starting at 0 has its centre at 9.
    // Two items that are level can thus differ slightly, and 2 pixels are allowed for it.
    EXPECT_LE(std::abs(spinner->rect.center().y() - line->rect.center().y()), 2);
}

} // namespace
} // namespace merovane::app
