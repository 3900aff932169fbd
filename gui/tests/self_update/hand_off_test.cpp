/*
 * Follows an update from the version check through download to staging, using functions that
 * change plain state and return the effects to carry out. SelfUpdateState holds what must outlast
 * the dialog, namely the downloaded file and the staging flag, while the dialog is passed as a
 * pointer that may be null. With a dialog, results appear in its state; without one, the outcomes
 * worth reporting come back as toasts. The environment supplies the install method and file
 * removal, so the fixture can replace both.
 */
#include "base/log_capture.h"
#include "gui/self_update/hand_off.h"

#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

// The URL is the same for each offer, so two offers of the same version compare equal in the
// checks on dialog state.
VersionResponse offer(Version v) {
    return VersionResponse{v, *parse_absolute_url("https://example.com/download")};
}

// GoogleTest builds a new fixture for each test, so the list of removed files and the chosen error
// start out fresh.
struct HandOff : ::testing::Test {
    // The callbacks capture the fixture and read method and remove_error when they are called, so
    // a test may change either one between calls. An environment must not outlive its fixture.
    HandOffEnvironment env() {
        HandOffEnvironment e;
        e.detect_install_method = [this] { return method; };
        e.download_folder = "/home/u/.local/share/Merovane/updates";
        // Records the path and returns the prepared error without touching the disk. An attempt is
        // recorded even when it is set to fail.
        e.remove_file = [this](const std::filesystem::path& p) {
            removed.push_back(p);
            return remove_error;
        };
        return e;
    }
    // The default path lies directly inside the download folder set in env(), which makes the file
    // eligible for deletion. Tests pass another path to check the refusal.
    SelfUpdateState
    with_download(Version v,
                  std::filesystem::path path = "/home/u/.local/share/Merovane/updates/m.tar") {
        SelfUpdateState s;
        s.downloaded_update = DownloadedUpdate{std::move(path), v};
        return s;
    }
    InstallMethod method = InstallMethod::SelfManaged;
    std::vector<std::filesystem::path> removed;
    // A default error_code means success, so removal works unless a test sets an error.
    std::error_code remove_error;
};

TEST_F(HandOff, OpeningTheDialogRecordsTheStateAndStartsACheck) {
    method = InstallMethod::Dnf;
    auto s = with_download({26, 10, 0});
    s.staging_update = true;
    auto [dialog, effects] = open_update_dialog(s, env());
    EXPECT_EQ(dialog.check, UpdateCheckState(check_state::Checking{}));
    EXPECT_EQ(dialog.downloaded, (Version{26, 10, 0}));
    // The staging flag is copied from the lasting state, so a dialog opened while an update is
    // being staged knows about it.
    EXPECT_TRUE(dialog.staging);
    EXPECT_EQ(dialog.install_method, InstallMethod::Dnf);
    EXPECT_FALSE(dialog.self_update);
    EXPECT_TRUE(effects.start_check);
}

TEST_F(HandOff, WithoutADialogOnlyANewerReleaseRaisesTheNotice) {
    struct Case {
        CheckResult result;
        InstallMethod method;
        std::vector<std::string> toasts;
    };
    // 26.9.2 raises a notice and 26.9.1 does not, which places the running version between them.
    // 26.8.5 has a higher last number but a lower middle one, so the order of the fields matters
    // in the comparison. A failed check stays silent when there is no dialog to show it.
    const Case cases[] = {
        {offer({26, 10, 0}),
         InstallMethod::SelfManaged,
         {"Merovane 26.10.0 is now available. Navigate to our website to download it"}},
        {offer({26, 10, 0}),
         InstallMethod::Apt,
         {"Merovane 26.10.0 is available through your package manager"}},
        {offer({26, 9, 2}),
         InstallMethod::Dnf,
         {"Merovane 26.9.2 is available through your package manager"}},
        {offer({26, 9, 1}), InstallMethod::SelfManaged, {}},
        {offer({26, 8, 5}), InstallMethod::SelfManaged, {}},
        {std::string("Connection failed"), InstallMethod::SelfManaged, {}},
    };
    for (const auto& c : cases) {
        method = c.method;
        SelfUpdateState s;
        EXPECT_EQ(on_check_finished(s, nullptr, c.result, env()).toasts, c.toasts);
    }
}

TEST_F(HandOff, TheDialogTakesTheResult) {
    SelfUpdateState s;
    auto [dialog, effects] = open_update_dialog(with_download({26, 10, 0}), env());
    // The dialog above was opened from a temporary state, so the lasting state needs the same
    // download for the check to find it.
    s = with_download({26, 10, 0});
    EXPECT_TRUE(on_check_finished(s, &dialog, offer({26, 10, 0}), env()).toasts.empty());
    EXPECT_EQ(dialog.check, UpdateCheckState(check_state::Checked{offer({26, 10, 0}),
                                                                  download_state::Downloaded{}}));
    EXPECT_TRUE(removed.empty());
    // The offer matches the download, and with the staging flag set the state becomes Installing
    // instead of Downloaded.
    dialog.staging = true;
    apply_version_check(dialog, offer({26, 10, 0}));
    EXPECT_EQ(std::get<check_state::Checked>(dialog.check).download,
              DownloadState(download_state::Installing{}));
    // The flag is still set, but 26.11.0 is not the version that was downloaded, so the newer
    // release counts as not started.
    apply_version_check(dialog, offer({26, 11, 0}));
    EXPECT_EQ(std::get<check_state::Checked>(dialog.check).download,
              DownloadState(download_state::NotStarted{}));
    apply_version_check(dialog, std::string("Failed to parse API response"));
    EXPECT_EQ(dialog.check,
              UpdateCheckState(check_state::CheckFailed{"Failed to parse API response"}));
}

TEST_F(HandOff, AStaleDownloadIsDeletedOnlyInsideItsFolderAndNeverWhileStaging) {
    base::ScopedLogCapture log;
    auto s = with_download({26, 10, 0});
    (void)on_check_finished(s, nullptr, offer({26, 11, 0}), env());
    EXPECT_FALSE(s.downloaded_update);
    ASSERT_EQ(removed.size(), 1u);

    // A failed removal is only logged. The state forgets the download either way, so a file that
    // cannot be deleted is not offered for installation.
    remove_error = std::make_error_code(std::errc::permission_denied);
    s = with_download({26, 10, 0});
    (void)on_check_finished(s, nullptr, offer({26, 11, 0}), env());
    EXPECT_FALSE(s.downloaded_update);
    EXPECT_EQ(log.with_message("Failed to delete a stale downloaded update").size(), 1u);

    removed.clear();
    // The second path begins with the folder's own text but resolves to /home/u/.local/share/x, so
    // comparing prefixes is not enough. The folder itself and a relative path are refused too. In
    // each case the record is dropped without calling remove_file.
    for (const char* outside : {"/home/u/.bashrc", "/home/u/.local/share/Merovane/updates/../../x",
                                "/home/u/.local/share/Merovane/updates", "relative/m.tar"}) {
        s = with_download({26, 10, 0}, outside);
        (void)on_check_finished(s, nullptr, offer({26, 11, 0}), env());
        EXPECT_FALSE(s.downloaded_update) << outside;
    }
    EXPECT_TRUE(removed.empty());

    s = with_download({26, 10, 0});
    // Staging works on the downloaded file, so while the flag is set both the record and the file
    // must stay, even though a newer release is on offer.
    s.staging_update = true;
    (void)on_check_finished(s, nullptr, offer({26, 11, 0}), env());
    EXPECT_TRUE(s.downloaded_update);
    EXPECT_TRUE(removed.empty());
}

TEST_F(HandOff, DownloadStatesAndTheirToasts) {
    SelfUpdateState s;
    UpdateDialogState dialog;
    // While the dialog still checks, download states are dropped.
    (void)on_download_event(s, &dialog, download_event::Progress{0.5F});
    EXPECT_EQ(dialog.check, UpdateCheckState(check_state::Checking{}));
    // The download state lives inside Checked, so the check result has to be applied before
    // download events can show up in the dialog.
    apply_version_check(dialog, offer({26, 10, 0}));
    auto effects = start_download(&dialog, {26, 10, 0});
    EXPECT_EQ(effects.start_download, (Version{26, 10, 0}));
    (void)on_download_event(
        s, &dialog, download_event::Failed{"Merovane cannot update itself on this platform"});
    EXPECT_EQ(
        std::get<check_state::Checked>(dialog.check).download,
        DownloadState(download_state::Failed{"Merovane cannot update itself on this platform"}));

    EXPECT_EQ(on_download_event(s, nullptr, download_event::Failed{"x"}).toasts,
              std::vector<std::string>{"The update could not be installed. x"});
    EXPECT_EQ(set_update_download_state(nullptr, download_state::DeviceBusy{}).toasts,
              std::vector<std::string>{"The update is ready, but a device operation is still "
                                       "running. Finish it, then check for updates again"});
    // Progress has no use without a dialog and raises no toast, unlike a failure or a busy device.
    EXPECT_TRUE(on_download_event(s, nullptr, download_event::Progress{0.2F}).toasts.empty());

    (void)on_download_event(s, nullptr, download_event::Finished{{"/u/m.tar", {26, 10, 0}}});
    // The finished download is recorded even though no dialog is open, so it can still be
    // installed later.
    EXPECT_EQ(s.downloaded_update, (DownloadedUpdate{"/u/m.tar", {26, 10, 0}}));
}

TEST_F(HandOff, NoDownloadOfAReleaseThatIsNotNewer) {
    base::ScopedLogCapture log;
    UpdateDialogState dialog;
    // 26.9.1 tests equality with the running version and 26.8.0 an older one. Both requests return
    // empty effects and leave the dialog as it was, with one log entry each.
    apply_version_check(dialog, offer({26, 9, 1}));
    EXPECT_EQ(start_download(&dialog, {26, 9, 1}), HandOffEffects{});
    EXPECT_EQ(start_download(&dialog, {26, 8, 0}), HandOffEffects{});
    EXPECT_EQ(std::get<check_state::Checked>(dialog.check).download,
              DownloadState(download_state::NotStarted{}));
    EXPECT_EQ(
        log.with_message("Not downloading an update that is not newer than the running version")
            .size(),
        2u);
}

TEST_F(HandOff, InstallingStagesOnceAndReportsTheFailure) {
    base::ScopedLogCapture log;
    SelfUpdateState s;
    EXPECT_EQ(install_update(s, nullptr), HandOffEffects{});
    EXPECT_EQ(log.with_message("Asked to install an update that has not been downloaded").size(),
              1u);

    s = with_download({26, 10, 0});
    UpdateDialogState dialog;
    apply_version_check(dialog, offer({26, 10, 0}));
    auto first = install_update(s, &dialog);
    // The effect carries the path and version to stage, and the state keeps its own record. The
    // staging flag is set in the same call, and it is what turns away the second request.
    EXPECT_EQ(first.start_staging, s.downloaded_update);
    EXPECT_TRUE(s.staging_update);
    EXPECT_EQ(install_update(s, &dialog), HandOffEffects{});
    EXPECT_EQ(
        log.with_message(
               "The update is already being staged; ignoring the second request to install it")
            .size(),
        1u);

    // The test carries out the staging effect itself and feeds the result back. Here staging
    // fails, and on_update_staged clears the flag, so a later install request is not blocked.
    auto staged = stage_update(first.start_staging->path, first.start_staging->version);
    (void)on_update_staged(s, &dialog, staged);
    EXPECT_FALSE(s.staging_update);
    EXPECT_EQ(
        std::get<check_state::Checked>(dialog.check).download,
        DownloadState(download_state::Failed{"Merovane cannot update itself on this platform"}));
    EXPECT_EQ(log.with_message("Failed to stage the Merovane update").size(), 1u);

    // Sets the flag by hand to reach the successful result, which carries an install lock. Success
    // also clears the flag and asks for no further effects.
    s.staging_update = true;
    auto lock = std::make_shared<StagedInstallLock>();
    EXPECT_EQ(on_update_staged(s, &dialog, StageResult(lock)), HandOffEffects{});
    EXPECT_FALSE(s.staging_update);
}

} // namespace
} // namespace merovane::self_update
