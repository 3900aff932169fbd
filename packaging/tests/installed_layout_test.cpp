// What `cmake --install --prefix /usr` puts under a scratch root, as the
// Debian package installs it: the program where a package-managed copy is
// recognised, the udev rule, the desktop entry, icons, metadata and notices.
#include "gui/self_update/install_method.h"
#include "gui/self_update/version.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace merovane::self_update;

// The scratch root the install step filled, fixed at compile time. The tests look below it for
// installed files, so it must be populated before this program runs.
const fs::path root = MEROVANE_INSTALL_ROOT;

// Binary mode keeps the bytes unchanged for the gzip, PNG and whole-file comparisons. A file that
// cannot be opened gives an empty string rather than an error, so callers check the size before
// they index into the result.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the first line that begins with the key and an equals sign, whatever group it stands in.
// "Exec" turns "Exec=abc" into "abc" and passes over "TryExec=abc", because the match must start
// the line. A missing key gives an empty string.
std::string entry_value(const std::string& desktop, const std::string& key) {
    std::istringstream lines(desktop);
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return {};
}

TEST(InstalledLayout, TheProgramIsRecognisedAsPackageManaged) {
    // relative_path drops the leading slash. Joining an absolute path would discard the root and
    // test the machine's own files.
    const fs::path exe = root / fs::path(packaged_executable).relative_path();
    ASSERT_TRUE(fs::is_regular_file(exe)) << exe;
    // The execute bit for others lets users who are neither the owner nor in the group start the
    // program.
    EXPECT_NE(fs::status(exe).permissions() & fs::perms::others_exec, fs::perms::none);
    // Seen from inside the root, the installed file is the packaged path.
    InstallProbe probe{fs::path("/") / exe.lexically_relative(root), root};
    EXPECT_EQ(detect_install_method(probe), InstallMethod::SelfManaged)
        << "no repository file: installed some other way";
    const fs::path apt = root / fs::path(apt_repository_file).relative_path();
    fs::create_directories(apt.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before detection runs again.
    std::ofstream(apt) << "Types: deb\n";
    EXPECT_EQ(detect_install_method(probe), InstallMethod::Apt);
    // Left behind, the file would make the SelfManaged expectation above fail on the next run over
    // the same root. The checks before this are EXPECTs, so the removal is reached even when they
    // fail.
    fs::remove(apt);
}

TEST(InstalledLayout, TheProgramHasAManualPage) {
    const std::string page = read_file(root / "usr/share/man/man1/merovane.1.gz");
    // A gzip file has at least a 10-byte header and an 8-byte trailer. The check also makes the
    // header offsets used below valid.
    ASSERT_GE(page.size(), 18u);
    // gzip without a name or a time, so that the package is reproducible.
    EXPECT_EQ(page.substr(0, 2), "\x1f\x8b");
    // The explicit count is needed: a literal of four NULs would convert to an empty string.
    EXPECT_EQ(page.substr(4, 4), std::string(4, '\0')) << "no modification time";
    EXPECT_EQ(static_cast<unsigned char>(page[3]) & 0x08, 0) << "no file name";
}

TEST(InstalledLayout, TheUdevRuleIsInstalledAsWritten) {
    const fs::path rule = root / "usr/lib/udev/rules.d" / fs::path(MEROVANE_UDEV_RULE).filename();
    ASSERT_TRUE(fs::is_regular_file(rule)) << rule;
    EXPECT_EQ(read_file(rule), read_file(MEROVANE_UDEV_RULE));
}

TEST(InstalledLayout, TheDesktopEntryStartsTheProgramWithItsIcon) {
    const std::string desktop = read_file(root / "usr/share/applications/Merovane.desktop");
    ASSERT_FALSE(desktop.empty());
    // The whole Exec value serves as a file name under usr/bin, so an entry with arguments would
    // fail here. A missing key leaves the directory itself, which is not a regular file.
    EXPECT_TRUE(fs::is_regular_file(root / "usr/bin" / entry_value(desktop, "Exec")));
    const std::string icon = entry_value(desktop, "Icon");
    EXPECT_TRUE(
        fs::is_regular_file(root / "usr/share/icons/hicolor/scalable/apps" / (icon + ".svg")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const auto name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            read_file(root / "usr/share/icons/hicolor" / name / "apps" / (icon + ".png"));
        // Bytes 16 to 23 are read below, so 24 is the least size that keeps be32 in range. A
        // missing PNG reads as empty and ends the test here.
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
        auto be32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            // Size 256 is stored as 00 00 01 00, and v runs 0, 0, 1, 256. The unsigned cast
            // matters for size 128, whose last byte 0x80 would sign-extend where char is signed.
            for (std::size_t i = 0; i < 4; ++i)
                v = v << 8 | static_cast<unsigned char>(png[at + i]);
            return v;
        };
        EXPECT_EQ(be32(16), static_cast<std::uint32_t>(size)) << name;
        EXPECT_EQ(be32(20), static_cast<std::uint32_t>(size)) << name;
    }
}

TEST(InstalledLayout, TheMetadataNamesThisReleaseAndTheDesktopEntry) {
    const std::string meta =
        read_file(root / "usr/share/metainfo/invalid.merovane.Merovane.metainfo.xml");
    ASSERT_FALSE(meta.empty());
    // The closing quote belongs to the search text, so a running version 1.2 is not satisfied by
    // an entry for 1.2.1.
    EXPECT_NE(meta.find("<release version=\"" + std::string(running_version_text) + "\""),
              std::string::npos);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">Merovane.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(meta.find("<project_license>MIT</project_license>"), std::string::npos);
}

TEST(InstalledLayout, TheDocumentationHoldsTheNoticesCopyrightAndChangelog) {
    const fs::path doc = root / "usr/share/doc/merovane";
    // A missing file reads as empty and fails the prefix check, so no separate existence test is
    // needed.
    EXPECT_TRUE(read_file(doc / "third-party-notices.txt").starts_with("THIRD-PARTY NOTICES"));
    EXPECT_TRUE(read_file(doc / "copyright").starts_with("Format: "));
    const std::string changelog = read_file(doc / "changelog.gz");
    ASSERT_GE(changelog.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(changelog[0]), 0x1f); // gzip
    EXPECT_EQ(static_cast<unsigned char>(changelog[1]), 0x8b);
}

} // namespace
