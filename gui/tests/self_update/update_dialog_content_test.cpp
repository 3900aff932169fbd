/*
 * Checks how the dialog's state is turned into the texts and flags it displays, and which download
 * pages may be opened. The state nests: the check is waiting, failed or done, and a finished check
 * carries the release found and the state of its download. The tests follow that order, first the
 * check alone, then a newer release by install method, then each download state. Content is
 * compared as plain values, so no window is needed.
 */
#include "base/log_capture.h"
#include "gui/self_update/update_dialog_content.h"

#include <cmath>
#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

// A finished check that found `v`. The install method matters only for what is offered when `v` is
// newer than the running version.
UpdateDialogState checked(Version v, InstallMethod method,
                          DownloadState download = download_state::NotStarted{}) {
    UpdateDialogState d;
    d.install_method = method;
    d.check = check_state::Checked{
        VersionResponse{v, *parse_absolute_url("https://example.com/download")}, download};
    return d;
}

TEST(UpdateDialogContent, EachStateOfTheCheck) {
    // A default state stands for a check that has not answered yet.
    UpdateDialogState waiting;
    auto c = update_dialog_content(waiting);
    EXPECT_EQ(c.current_version, "26.9.1");
    EXPECT_EQ(c.latest_version, "pending...");
    EXPECT_EQ(c.note, std::nullopt);

    UpdateDialogState failed;
    failed.check = check_state::CheckFailed{"Connection failed"};
    EXPECT_EQ(update_dialog_content(failed).latest_version, "n/a");
    EXPECT_EQ(update_dialog_content(failed).note,
              "Error fetching the latest version:\nConnection failed");
    // This one message is shown as it is, without the "Error fetching" heading that other failures
    // get.
    UpdateDialogState unconfigured;
    unconfigured.check = check_state::CheckFailed{"Updates are not configured in this build"};
    EXPECT_EQ(update_dialog_content(unconfigured).latest_version, "n/a");
    EXPECT_EQ(update_dialog_content(unconfigured).note, "Updates are not configured in this build")
        << "nothing failed";

    // An equal release and an older one read the same, so a server that lags behind never leads to
    // a downgrade offer.
    for (Version v : {Version{26, 9, 1}, Version{26, 9, 0}}) {
        auto same = update_dialog_content(checked(v, InstallMethod::Apt));
        EXPECT_EQ(same.note, "You are already up to date.");
        EXPECT_EQ(same.upgrade_command, std::nullopt);
    }
}

// 26.10.0 is newer than 26.9.1 only if the parts compare as numbers; as text, "26.10" would sort
// before "26.9". Package managers get a command and no address, a self-managed copy gets the
// address and no command.
TEST(UpdateDialogContent, ANewerReleaseByInstallMethod) {
    auto apt = update_dialog_content(checked({26, 10, 0}, InstallMethod::Apt));
    EXPECT_EQ(apt.latest_version, "26.10.0");
    EXPECT_EQ(apt.note, "Updates for Merovane arrive through your package manager:");
    EXPECT_EQ(apt.upgrade_command, "sudo apt update && sudo apt install --only-upgrade merovane");
    EXPECT_EQ(apt.downloads_url, std::nullopt);
    EXPECT_FALSE(apt.offer_update_now);
    EXPECT_EQ(update_dialog_content(checked({26, 10, 0}, InstallMethod::Dnf)).upgrade_command,
              "sudo dnf upgrade merovane");
    auto own = update_dialog_content(checked({26, 10, 0}, InstallMethod::SelfManaged));
    EXPECT_EQ(own.note, "Download the latest version from ");
    EXPECT_EQ(own.downloads_url, "https://example.com/download");
    EXPECT_EQ(own.upgrade_command, std::nullopt);
}

TEST(UpdateDialogContent, DownloadStates) {
    namespace ds = download_state;
    struct Case {
        DownloadState state;
        std::string status;
        // Empty where there is no progress to show, which is different from 0.0.
        std::optional<double> fraction;
        bool installing;
        // Whether the user is sent to the downloads page to install by hand.
        bool by_hand;
    };
    // Fractions are held to 0 through 1. NaN needs care of its own, since it compares false with
    // both bounds and would slip through an ordinary clamp; it must read as 0. The expected 0.426F
    // is a float as well, because the double 0.426 is a slightly different number and would not
    // compare equal.
    const Case cases[] = {
        {ds::Downloading{0.426F}, "Downloading the update...", 0.426F, false, false},
        {ds::Downloading{-0.5F}, "Downloading the update...", 0.0, false, false},
        {ds::Downloading{1.5F}, "Downloading the update...", 1.0, false, false},
        {ds::Downloading{std::nanf("")}, "Downloading the update...", 0.0, false, false},
        {ds::Downloaded{},
         "The new version has been downloaded. Restart Merovane for the update to be applied.",
         std::nullopt, false, false},
        {ds::Installing{}, "Installing the update...", std::nullopt, true, false},
        {ds::DeviceBusy{},
         "The update is downloaded, but a device operation is still running. Finish or stop it "
         "and press Restart again.",
         std::nullopt, false, false},
        {ds::Failed{"Merovane cannot update itself on this platform"},
         "The update could not be installed.\n\nMerovane cannot update itself on this platform",
         std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        // Names the failing case, as the checks below share the same lines for all of them.
        SCOPED_TRACE(c.status);
        // Apt is chosen because it has an upgrade command before a download begins, so the check
        // that the command is gone means something.
        const auto content =
            update_dialog_content(checked({26, 10, 0}, InstallMethod::Apt, c.state));
        EXPECT_EQ(content.download_status, c.status);
        EXPECT_EQ(content.download_fraction, c.fraction);
        EXPECT_EQ(content.installing, c.installing);
        // No command beside a download; a failure leaves the downloads page.
        EXPECT_EQ(content.upgrade_command, std::nullopt);
        // The address and the note appear together, and only after a failure.
        EXPECT_EQ(content.downloads_url.has_value(), c.by_hand);
        EXPECT_EQ(content.note.has_value(), c.by_hand);
    }
}

TEST(DownloadsPage, OnlyWebAddressesAreOpened) {
    // Must exist before the calls, since the test also counts what they log.
    base::ScopedLogCapture log;
    EXPECT_EQ(downloads_page_to_open(*parse_absolute_url("https://example.com/d")),
              "https://example.com/d");
    EXPECT_EQ(downloads_page_to_open(*parse_absolute_url("http://example.com/d")),
              "http://example.com/d");
    // The browser gets the URL as the standard writes it, not as typed.
    EXPECT_EQ(downloads_page_to_open(
                  *parse_absolute_url("HTTPS://Downloads.EXAMPLE.com:443/a/../b\xC3\xA9")),
              "https://downloads.example.com/b%C3%A9");
    // Checked before the refused addresses, to show that the accepted ones log nothing.
    EXPECT_TRUE(log.with_message("Failed to open browser to show Merovane downloads page").empty());
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
        EXPECT_EQ(downloads_page_to_open(*parse_absolute_url(url)), std::nullopt) << url;
    // One message for each of the three refused schemes.
    EXPECT_EQ(log.with_message("Failed to open browser to show Merovane downloads page").size(),
              3u);
}

} // namespace
} // namespace merovane::self_update
