/*
 * Checks what the update dialog says without opening a window: each dialog test builds an
 * UpdateDialogState by hand, passes it to update_dialog_content and compares the returned fields.
 * `checked` builds the state of a finished check, varied by version, install method and download
 * progress. The last test covers which addresses downloads_page_to_open hands on, and that a
 * refusal is logged.
 */
#include "base/log_capture.h"
#include "gui/update/update_dialog_content.h"

#include <gtest/gtest.h>

namespace merovane::update {
namespace {

UpdateDialogState checked(Version v, InstallMethod method,
                          DownloadState download = download_state::NotStarted{}) {
    UpdateDialogState d;
    d.install_method = method;
    d.check = check_state::Checked{
        VersionResponse{v, *parse_absolute_url("https://example.com/download")}, download};
    return d;
}

TEST(UpdateDialogContent, EachStateOfTheCheck) {
    UpdateDialogState waiting;
    auto c = update_dialog_content(waiting);
    // No state here sets a current version, so the other versions are chosen around this one:
    // 26.9.0 is older, 26.10.0 newer.
    EXPECT_EQ(c.current_version, "26.9.1");
    EXPECT_EQ(c.latest_version, "pending...");
    EXPECT_EQ(c.note, std::nullopt);

    UpdateDialogState failed;
    failed.check = check_state::CheckFailed{"Connection failed"};
    EXPECT_EQ(update_dialog_content(failed).latest_version,
              "Error fetching the latest version:\nConnection failed");

    // An equal version and an older one read the same, so a downgrade is not offered.
    for (Version v : {Version{26, 9, 1}, Version{26, 9, 0}}) {
        auto same = update_dialog_content(checked(v, InstallMethod::Apt));
        EXPECT_EQ(same.note, "You are already up to date.");
        EXPECT_EQ(same.upgrade_command, std::nullopt);
    }
}

TEST(UpdateDialogContent, ANewerReleaseByInstallMethod) {
    // 26.10.0 is newer than 26.9.1 only when the parts compare as numbers; as text, "10" would
    // sort before "9".
    auto apt = update_dialog_content(checked({26, 10, 0}, InstallMethod::Apt));
    EXPECT_EQ(apt.latest_version, "26.10.0");
    EXPECT_EQ(apt.note, "Updates for Merovane arrive through your package manager:");
    EXPECT_EQ(apt.upgrade_command, "sudo apt update && sudo apt install --only-upgrade merovane");
    EXPECT_EQ(apt.downloads_url, std::nullopt);
    EXPECT_FALSE(apt.offer_update_now);
    EXPECT_EQ(update_dialog_content(checked({26, 10, 0}, InstallMethod::Dnf)).upgrade_command,
              "sudo dnf upgrade merovane");
    auto own = update_dialog_content(checked({26, 10, 0}, InstallMethod::SelfManaged));
    // The trailing space is part of the expected text; the address comes in its own field.
    EXPECT_EQ(own.note, "Download the latest version from ");
    EXPECT_EQ(own.downloads_url, "https://example.com/download");
    EXPECT_EQ(own.upgrade_command, std::nullopt);
}

TEST(UpdateDialogContent, DownloadStates) {
    // The percentage is cut, not rounded: 0.426 gives 42.6, shown as 42.
    EXPECT_EQ(update_dialog_content(checked({26, 10, 0}, InstallMethod::SelfManaged,
                                            download_state::Downloading{0.426F}))
                  .download_status,
              "Downloading... 42%");
    auto failed = update_dialog_content(
        checked({26, 10, 0}, InstallMethod::SelfManaged,
                download_state::Failed{"Merovane cannot update itself on this platform"}));
    EXPECT_EQ(failed.download_status,
              "The update could not be installed. Merovane cannot update itself on this platform");
    // With the same install method but no download started, the address is given; a failed
    // download leaves it out.
    EXPECT_EQ(failed.downloads_url, std::nullopt);
}

TEST(DownloadsPage, OnlyWebAddressesAreOpened) {
    base::ScopedLogCapture log;
    EXPECT_EQ(downloads_page_to_open(*parse_absolute_url("https://example.com/d")),
              "https://example.com/d");
    EXPECT_EQ(downloads_page_to_open(*parse_absolute_url("http://example.com/d")),
              "http://example.com/d");
    // The browser gets the URL as the standard writes it, not as typed.
    EXPECT_EQ(downloads_page_to_open(
                  *parse_absolute_url("HTTPS://Downloads.EXAMPLE.com:443/a/../b\xC3\xA9")),
              "https://downloads.example.com/b%C3%A9");
    // Nothing has been logged so far, so the three events counted below belong to the three
    // refused schemes.
    EXPECT_TRUE(log.with_message("Failed to open browser to show Merovane downloads page").empty());
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
        EXPECT_EQ(downloads_page_to_open(*parse_absolute_url(url)), std::nullopt) << url;
    EXPECT_EQ(log.with_message("Failed to open browser to show Merovane downloads page").size(),
              3u);
}

} // namespace
} // namespace merovane::update
