/*
 * Builds the update dialog's element tree from hand-made states and inspects it without opening a
 * window. Two builders make a state whose check has finished: one varies the install method, the
 * other the version and the download state. The tree is then walked to collect texts, find a node
 * by its key, or call a node's press handler and look at the message it returns. The expected
 * results rest on the running version being 26.9.1, which the first test reads from the dialog
 * itself.
 */
#include "element_tree.h"
#include "gui/app/self_update_dialog_view.h"
#include "gui/self_update/version.h"

#include <algorithm>
#include <any>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using testing::Node;
using testing::walk;

// Collects texts and button labels in the order of the walk. Text inputs are left out, so the
// upgrade command does not appear in the list. The two version rows fill places 0 to 3, which is
// why tests read the text below them as t[4].
std::vector<std::string> dialog_texts(const ui::Element<SelfUpdateDialogMessage>& e) {
    std::vector<std::string> out;
    walk(*e.node(), [&](const Node& n) {
        if (n.kind == ui::detail::Kind::Text || n.kind == ui::detail::Kind::Button)
            out.push_back(n.text);
    });
    return out;
}

// Calls the handler and returns its message; nothing is dispatched. A missing key and a node
// without a handler both give nullopt, so tests also use it to show that something is not offered.
// The handler's any must hold exactly this message type, or the cast throws.
std::optional<SelfUpdateDialogMessage> press_key(const ui::Element<SelfUpdateDialogMessage>& e,
                                                 std::string_view key) {
    std::optional<SelfUpdateDialogMessage> sent;
    walk(*e.node(), [&](const Node& n) {
        if (n.key == key && n.on_press)
            sent = std::any_cast<SelfUpdateDialogMessage>(n.on_press());
    });
    return sent;
}

// 26.10.0 is newer than 26.9.1 when the parts are compared as numbers, though it would sort before
// it as text. The URL is dereferenced unchecked, so the literal has to parse.
self_update::UpdateDialogState newer(self_update::InstallMethod method) {
    self_update::UpdateDialogState d;
    d.install_method = method;
    d.check = self_update::check_state::Checked{
        self_update::VersionResponse{{26, 10, 0},
                                     *self_update::parse_absolute_url("https://example.com/dl")},
        self_update::download_state::NotStarted{}};
    return d;
}

// Returns the first match in walk order, or null. The pointer leads into the tree of the given
// element, so callers keep the view in a named variable for as long as they use the node.
const Node* find(const ui::Element<SelfUpdateDialogMessage>& e, std::string_view key) {
    const Node* found = nullptr;
    walk(*e.node(), [&](const Node& n) {
        if (!found && n.key == key)
            found = &n;
    });
    return found;
}

// The install method stays at its default here; tests that depend on it use the other builder.
self_update::UpdateDialogState found(self_update::Version v,
                                     self_update::DownloadState download = {}) {
    self_update::UpdateDialogState d;
    d.check = self_update::check_state::Checked{
        self_update::VersionResponse{v, *self_update::parse_absolute_url("https://example.com/dl")},
        std::move(download)};
    return d;
}

TEST(UpdateDialogView, WaitingAndFailed) {
    self_update::UpdateDialogState waiting;
    EXPECT_EQ(
        dialog_texts(self_update_dialog_view(waiting)),
        (std::vector<std::string>{"Current version:", "26.9.1", "Latest version:", "pending..."}));
    self_update::UpdateDialogState failed;
    failed.check = self_update::check_state::CheckFailed{"Connection failed"};
    const auto view = self_update_dialog_view(failed);
    EXPECT_EQ(dialog_texts(view),
              (std::vector<std::string>{"Current version:", "26.9.1", "Latest version:", "n/a",
                                        "Error fetching the latest version:\nConnection failed"}));
    const Node* status = find(view, "update-status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text, "Error fetching the latest version:\nConnection failed")
        << "the failure is the status block, below the versions";
}

TEST(UpdateDialogView, NotNewerIsUpToDateAndNewerIsEmphasised) {
    struct Case {
        self_update::Version found;
        bool newer;
    };
    // The cases lie around 26.9.1. The same version does not count as newer, and 25.99.99 is older
    // despite its larger minor and patch parts, so the major part has to decide first.
    for (const Case& c :
         {Case{{26, 9, 1}, false}, Case{{26, 9, 0}, false}, Case{{25, 99, 99}, false},
          Case{{26, 9, 2}, true}, Case{{27, 0, 0}, true}}) {
        const auto view = self_update_dialog_view(found(c.found));
        const Node* latest = find(view, "latest-version");
        ASSERT_NE(latest, nullptr);
        EXPECT_EQ(latest->text, self_update::version_text(c.found));
        EXPECT_EQ(latest->bold, c.newer);
        const Node* status = find(view, "update-status");
        ASSERT_NE(status, nullptr);
        // Compares two truth values, so the text must be there for a version that is not newer and
        // absent for a newer one. For 27.0.0 both sides are false.
        EXPECT_EQ(status->text == "You are already up to date.", !c.newer);
    }
}

TEST(UpdateDialogView, PackageManagerCommandIsCopied) {
    struct Case {
        self_update::InstallMethod method;
        const char* command;
    };
    for (const Case& c : {Case{self_update::InstallMethod::Apt,
                               "sudo apt update && sudo apt install --only-upgrade merovane"},
                          Case{self_update::InstallMethod::Dnf, "sudo dnf upgrade merovane"}}) {
        auto view = self_update_dialog_view(newer(c.method));
        auto t = dialog_texts(view);
        EXPECT_EQ(t[4], "Updates for Merovane arrive through your package manager:");
        const Node* field = find(view, "upgrade-command");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text, c.command);
        EXPECT_EQ(field->font_family, "monospace");
        EXPECT_EQ(field->kind, ui::detail::Kind::TextInput);
        EXPECT_FALSE(field->on_input) << "read-only: nothing the user types changes it";
        const Node* copy = find(view, "copy-upgrade-command");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text, "\uF0C5");
        EXPECT_EQ(copy->font_family, "icons");
        // The message carries the command itself, so its receiver need not work out the install
        // method again.
        EXPECT_EQ(
            press_key(view, "copy-upgrade-command"),
            SelfUpdateDialogMessage(self_update_dialog_message::CopyUpgradeCommand{c.command}));
        // An install that belongs to a package manager is not sent to the downloads page; the
        // self-managed test checks the reverse.
        EXPECT_EQ(press_key(view, "downloads-page"), std::nullopt);
    }
}

TEST(UpdateDialogView, SelfManagedLinksTheDownloadsPage) {
    auto view = self_update_dialog_view(newer(self_update::InstallMethod::SelfManaged));
    auto t = dialog_texts(view);
    // One line of prose with the link inside it: no gaps around the link.
    EXPECT_EQ(t[4], "Download the latest version from our website.");
    const Node* line = find(view, "downloads-page");
    ASSERT_NE(line, nullptr);
    // The link is a range within the line's text, not a node of its own. In the sentence above,
    // "our website" starts at offset 33 and is 11 characters long.
    EXPECT_EQ(line->text.substr(line->link_begin, line->link_size), "our website");
    EXPECT_EQ(press_key(view, "downloads-page"),
              SelfUpdateDialogMessage(
                  self_update_dialog_message::OpenDownloadsPage{"https://example.com/dl"}));
    EXPECT_EQ(press_key(view, "copy-upgrade-command"), std::nullopt);
}

TEST(UpdateDialogView, DownloadStates) {
    namespace ds = self_update::download_state;
    struct Case {
        float fraction;
        double bar;
    };
    // A fraction outside 0 to 1 is clamped for the bar: -0.5 gives 0.0 and 1.5 gives 1.0. The
    // value 0.25 is exact in both float and double, so comparing for equality is sound.
    for (const Case& c : {Case{-0.5F, 0.0}, Case{0.25F, 0.25}, Case{1.5F, 1.0}}) {
        const auto view = self_update_dialog_view(found({27, 0, 0}, ds::Downloading{c.fraction}));
        const Node* bar = find(view, "download-progress");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value, c.bar);
        EXPECT_EQ(dialog_texts(view).back(), "Downloading the update...");
    }
    // No in-app install is offered, and no consent note of another platform.
    const auto downloaded =
        dialog_texts(self_update_dialog_view(found({27, 0, 0}, ds::Downloaded{})));
    EXPECT_EQ(downloaded.back(),
              "The new version has been downloaded. Restart Merovane for the update to be "
              "applied.");
    for (const auto& t : downloaded)
        EXPECT_EQ(t.find("administrator"), std::string::npos);
    const auto failed = self_update_dialog_view(found({27, 0, 0}, ds::Failed{"disk full"}));
    const auto ft = dialog_texts(failed);
    // Searched for anywhere in the list, not at a fixed place. The reason follows the fixed
    // sentence after a blank line.
    EXPECT_NE(std::find(ft.begin(), ft.end(), "The update could not be installed.\n\ndisk full"),
              ft.end());
    // After a failure the downloads page is offered as the way to get the release by hand.
    EXPECT_TRUE(press_key(failed, "downloads-page").has_value());
}

} // namespace
} // namespace merovane::app
