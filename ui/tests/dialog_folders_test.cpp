/*
 * Checks which folder a file dialog starts in: the one where something of that kind was last
 * chosen, or else home. Two tests ask ui::DialogFolders directly, using real folders under the
 * temporary directory. The last one goes through ui::QtFileDialogs, finds the dialog on screen,
 * reads its directory and accepts or closes it by code. What was chosen for one request shapes the
 * answer to later ones, so the order of the calls within a test matters.
 */
#include "ui/dialog_folders.h"
#include "ui/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

ui::FileDialogRequest request_for(std::vector<ui::FileFilter> filters,
                                  ui::FileDialogMode mode = ui::FileDialogMode::Open) {
    ui::FileDialogRequest r;
    r.mode = mode;
    r.filters = std::move(filters);
    return r;
}

const std::vector<ui::FileFilter> profiles = {{"DSP Profile", {"dat"}}};
const std::vector<ui::FileFilter> biquads = {{"Filters", {"txt"}}};

struct Folders : ::testing::Test {
    // The process id and the test's name go into the path, so test processes running side by side
    // do not share folders. The root is declared first because the members below are built from
    // it.
    fs::path root = fs::temp_directory_path() /
                    ("dialog_folders_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path home = root / "home";
    fs::path music = root / "music";
    fs::path rooms = root / "rooms";
    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(music);
        fs::create_directories(rooms);
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(Folders, EachKindOpensWhereTheUserLastChoseOne) {
    ui::DialogFolders folders(home);
    EXPECT_EQ(folders.folder_for(request_for(profiles)), home);

    // Neither remembered file exists on disk; their folders do, and the parent folder is what
    // comes back.
    folders.remember(request_for(profiles, ui::FileDialogMode::Save), music / "Living room.dat");
    folders.remember(request_for(biquads), rooms / "rew.txt");
    // The export's folder serves the import of the same kind; another kind
    // keeps its own.
    EXPECT_EQ(folders.folder_for(request_for(profiles)), music);
    EXPECT_EQ(folders.folder_for(request_for(biquads)), rooms);
    // Sharing the txt extension with the biquads is not enough to be the same kind. Nothing was
    // remembered for this one, so it starts at home.
    EXPECT_EQ(folders.folder_for(request_for({{"Filter Coefficients", {"txt", "csv"}}})), home);

    // A folder dialog remembers the folder itself.
    folders.remember(request_for({}, ui::FileDialogMode::Folder), rooms);
    EXPECT_EQ(folders.folder_for(request_for({}, ui::FileDialogMode::Folder)), rooms);

    // A request that names its folder keeps it.
    auto named = request_for(profiles);
    named.directory = rooms;
    EXPECT_EQ(folders.folder_for(named), rooms);
}

TEST_F(Folders, AFolderThatWentAwayFallsBackToHome) {
    ui::DialogFolders folders(home);
    folders.remember(request_for(biquads), rooms / "rew.txt");
    // Removed after it was remembered, so the stored folder is stale by the time it is asked for.
    fs::remove_all(rooms);
    EXPECT_EQ(folders.folder_for(request_for(biquads)), home);
}

// Returns the first visible file dialog it meets, or null. With two open it could pick either, so
// the test closes one before opening the next.
QFileDialog* shown_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<QFileDialog*>(w); d != nullptr && d->isVisible())
            return d;
    return nullptr;
}

// The platform's dialog: the first opens at home, not in the process's
// working folder; after the user picked a file, the next of that kind
// opens beside it.
TEST_F(Folders, ThePlatformDialogOpensAtHomeThenWhereTheLastFileWas) {
    const QByteArray old_home = qgetenv("HOME");
    // Set before the dialogs object is built, so that home means the test's folder and not that of
    // the user running it.
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the dialog selects it.
        std::ofstream(music / "speakers.txt") << "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\n";
        ui::QtFileDialogs dialogs;
        std::vector<std::optional<fs::path>> answers;
        const auto record = [&](std::optional<fs::path> p) { answers.push_back(std::move(p)); };

        dialogs.pick(request_for(biquads), record);
        QFileDialog* first = shown_dialog();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(fs::path(first->directory().absolutePath().toStdString()), home);
        // The platform's own dialog, answered as its Open button does.
        first->selectFile(QString::fromStdString((music / "speakers.txt").string()));
        // accept is protected in QFileDialog, so it is called by name through the meta-object. The
        // direct connection runs it before this line returns.
        QMetaObject::invokeMethod(first, "accept", Qt::DirectConnection);
        // No event loop runs here to carry out deferred deletions, so they are flushed by hand
        // before the next dialog is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], music / "speakers.txt");

        dialogs.pick(request_for(biquads), record);
        QFileDialog* second = shown_dialog();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(fs::path(second->directory().absolutePath().toStdString()), music);
        dialogs.close_all();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A different kind after a file was picked for the biquads: it still starts at home, which
        // shows the memory is kept per kind.
        dialogs.pick(request_for(profiles), record);
        QFileDialog* other = shown_dialog();
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(fs::path(other->directory().absolutePath().toStdString()), home);
        dialogs.close_all();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qputenv("HOME", old_home);
}

} // namespace
