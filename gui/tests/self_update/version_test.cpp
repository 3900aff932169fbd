/*
 * Checks how version text is parsed, ordered and printed, which notice and upgrade command a user
 * is given, and how the install method is chosen. The install tests build a throwaway directory
 * tree, put repository files in it and pass its root with an executable path to the detection, so
 * the machine's own package setup does not affect them.
 */
#include "gui/self_update/install_method.h"
#include "gui/self_update/version.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace merovane::self_update {
namespace {

// Three numeric parts are required and whatever follows a third dot is ignored, even "beta". Space
// is dropped at the two ends but refused inside, one leading plus is accepted, and a part must fit
// 32 bits: 4294967295 parses, while 4294967296 gives nullopt instead of wrapping to 0.
TEST(ParseVersion, ReadsWhatTheServiceAndTheManifestWrite) {
    struct Case {
        std::string_view text;
        std::optional<Version> expected;
    };
    const Case cases[] = {
        {"26.9.1", Version{26, 9, 1}},
        {"26.9", std::nullopt},
        {"", std::nullopt},
        {"26.9.1.5", Version{26, 9, 1}},
        {"1.2.3.beta", Version{1, 2, 3}},
        {"+1.2.3", Version{1, 2, 3}},
        {"1..3", std::nullopt},
        {"1.2.-3", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"4294967296.0.0", std::nullopt},
        {"4294967295.0.0", Version{4294967295u, 0, 0}},
        {" 26.9.1\n", Version{26, 9, 1}},
        {"\xC2\xA0"
         "26.9.1\xE3\x80\x80",
         Version{26, 9, 1}},
        {"007.1.2", Version{7, 1, 2}},
        {"+.1.2", std::nullopt},
        {"++1.2.3", std::nullopt},
        {"1.2.3 ", Version{1, 2, 3}},
        {"1.2. 3", std::nullopt},
        {"1.2.", std::nullopt},
        {"a.b.c", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_version(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Version, OrderTextAndLogForm) {
    auto running = *running_version();
    // Pins the running version, so a version bump must change this line and the comparisons with
    // `running` below.
    EXPECT_EQ(running, (Version{26, 9, 1}));
    EXPECT_GT((Version{26, 10, 0}), running);
    EXPECT_GT((Version{26, 9, 2}), running);
    // An earlier part outranks all later ones, however large they are.
    EXPECT_GT((Version{27, 0, 0}), (Version{26, 99, 99}));
    EXPECT_FALSE((Version{26, 9, 0}) > running);
    EXPECT_FALSE((Version{26, 9, 1}) > running);
    EXPECT_EQ(version_text({26, 10, 0}), "26.10.0");
    EXPECT_EQ(version_log_form({26, 9, 1}), "Version { major: 26, minor: 9, patch: 1 }");
}

TEST(UpdateNotice, TemplatesAndCommands) {
    EXPECT_EQ(update_available_text(false, {26, 10, 0}),
              "Merovane 26.10.0 is now available. Navigate to our website to download it");
    EXPECT_EQ(update_available_text(true, {26, 10, 0}),
              "Merovane 26.10.0 is available through your package manager");
    EXPECT_EQ(upgrade_command(InstallMethod::Apt),
              "sudo apt update && sudo apt install --only-upgrade merovane");
    EXPECT_EQ(upgrade_command(InstallMethod::Dnf), "sudo dnf upgrade merovane");
    EXPECT_EQ(upgrade_command(InstallMethod::SelfManaged), std::nullopt);
}

// Repeated slashes, "." and a trailing slash do not count, but letter case does. ".." is not
// resolved, so a path through it differs even where it would lead to the same file.
TEST(SamePath, ComparesComponents) {
    EXPECT_TRUE(same_path("/usr/bin/merovane", "/usr/bin/merovane"));
    EXPECT_TRUE(same_path("//usr///bin/./merovane/", "/usr/bin/merovane"));
    EXPECT_FALSE(same_path("/usr/bin/Merovane", "/usr/bin/merovane"));
    EXPECT_FALSE(same_path("/usr/local/bin/merovane", "/usr/bin/merovane"));
    EXPECT_FALSE(same_path("usr/bin/merovane", "/usr/bin/merovane"));
    EXPECT_FALSE(same_path("/usr/bin/../bin/merovane", "/usr/bin/merovane"));
}

class InstallMethodTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("merovane-install-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        // An ofstream creates no parent directories, so without these `touch` would silently write
        // nothing.
        std::filesystem::create_directories(root / "etc/apt/sources.list.d");
        std::filesystem::create_directories(root / "etc/yum.repos.d");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void touch(std::string_view absolute) {
        // The leading slash must go: joining an absolute path replaces `root`, and the write would
        // land in the real system directories.
        std::ofstream(root / std::filesystem::path(absolute).relative_path()) << "x";
    }
    InstallMethod detect(std::optional<std::filesystem::path> exe = "/usr/bin/merovane") {
        return detect_install_method(InstallProbe{std::move(exe), root});
    }
    std::filesystem::path root;
};

TEST_F(InstallMethodTest, RepositoryFilesDecideForThePackagedExecutable) {
    EXPECT_EQ(detect(), InstallMethod::SelfManaged);
    touch(dnf_repository_file);
    EXPECT_EQ(detect(), InstallMethod::Dnf);
    // The dnf file from the step above is still there, so this also shows that apt wins when both
    // exist.
    touch(apt_repository_file);
    EXPECT_EQ(detect(), InstallMethod::Apt);
    EXPECT_EQ(detect("/usr//bin/./merovane"), InstallMethod::Apt);
    EXPECT_EQ(detect("/usr/local/bin/merovane"), InstallMethod::SelfManaged);
    EXPECT_EQ(detect("/home/user/merovane"), InstallMethod::SelfManaged);
    // Both repository files are present here, yet an unknown executable path still means
    // self-managed.
    EXPECT_EQ(detect(std::nullopt), InstallMethod::SelfManaged);
}

TEST_F(InstallMethodTest, SymbolicLinksAreFollowed) {
    auto apt = root / std::filesystem::path(apt_repository_file).relative_path();
    std::ofstream(root / "target") << "x";
    // The link's target does not exist, so the repository file counts as absent.
    std::filesystem::create_symlink(root / "missing", apt);
    EXPECT_EQ(detect(), InstallMethod::SelfManaged);
    // Removes the link itself, since create_symlink throws if the name is taken.
    std::filesystem::remove(apt);
    std::filesystem::create_symlink(root / "target", apt);
    EXPECT_EQ(detect(), InstallMethod::Apt);
}

TEST(InstallMethod, TheTestProgramIsSelfManaged) {
    EXPECT_EQ(detect_install_method(), InstallMethod::SelfManaged);
}

} // namespace
} // namespace merovane::self_update
