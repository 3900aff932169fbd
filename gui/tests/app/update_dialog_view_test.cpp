/*
 * Builds the update dialog's element tree for several states and inspects it without drawing
 * anything. One helper walks the tree, and two others use it to collect the visible texts or to
 * fire a button found by its key. The tests address texts by position, so adding or moving a line
 * in the dialog shifts the indices they use.
 */
#include "gui/app/update_dialog_view.h"

#include <any>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

using Node = ui::detail::Node;

// Visits a node before its children and the children in order, which is what gives the collected
// texts their stable positions.
void walk(const Node& n, const std::function<void(const Node&)>& visit) {
    visit(n);
    for (const auto& c : n.children)
        walk(*c, visit);
}

// Button labels are collected along with plain texts, so a button takes up an index too.
std::vector<std::string> texts(const ui::Element<UpdateDialogMessage>& e) {
    std::vector<std::string> out;
    walk(*e.node(), [&](const Node& n) {
        if (n.kind == ui::detail::Kind::Text || n.kind == ui::detail::Kind::Button)
            out.push_back(n.text);
    });
    return out;
}

// Returns nothing when no pressable node has the key; with several matches the last one wins. The
// cast throws if the handler yields another message type.
std::optional<UpdateDialogMessage> press(const ui::Element<UpdateDialogMessage>& e,
                                         std::string_view key) {
    std::optional<UpdateDialogMessage> sent;
    walk(*e.node(), [&](const Node& n) {
        if (n.key == key && n.on_press)
            sent = std::any_cast<UpdateDialogMessage>(n.on_press());
    });
    return sent;
}

// Offers 26.10.0 against the running 26.9.1, with no download started.
update::UpdateDialogState newer(update::InstallMethod method) {
    update::UpdateDialogState d;
    d.install_method = method;
    d.check = update::check_state::Checked{
        update::VersionResponse{{26, 10, 0}, *update::parse_absolute_url("https://example.com/dl")},
        update::download_state::NotStarted{}};
    return d;
}

TEST(UpdateDialogView, WaitingAndFailed) {
    update::UpdateDialogState waiting;
    EXPECT_EQ(
        texts(update_dialog_view(waiting)),
        (std::vector<std::string>{"Current version:", "26.9.1", "Latest version:", "pending..."}));
    update::UpdateDialogState failed;
    failed.check = update::check_state::CheckFailed{"Connection failed"};
    // Index 3 is the slot that shows "pending..." while the check is still waiting.
    EXPECT_EQ(texts(update_dialog_view(failed))[3],
              "Error fetching the latest version:\nConnection failed");
}

TEST(UpdateDialogView, PackageManagerCommandIsCopied) {
    auto view = update_dialog_view(newer(update::InstallMethod::Apt));
    auto t = texts(view);
    EXPECT_EQ(t[4], "Updates for Merovane arrive through your package manager:");
    EXPECT_EQ(t[5], "sudo apt update && sudo apt install --only-upgrade merovane");
    EXPECT_EQ(t[6], "Copy to clipboard");
    EXPECT_EQ(press(view, "copy-upgrade-command"),
              UpdateDialogMessage(update_dialog_message::CopyUpgradeCommand{
                  "sudo apt update && sudo apt install --only-upgrade merovane"}));
}

TEST(UpdateDialogView, SelfManagedLinksTheDownloadsPage) {
    auto view = update_dialog_view(newer(update::InstallMethod::SelfManaged));
    auto t = texts(view);
    EXPECT_EQ(t[4], "Download the latest version from ");
    EXPECT_EQ(t[5], "our website");
    EXPECT_EQ(
        press(view, "downloads-page"),
        UpdateDialogMessage(update_dialog_message::OpenDownloadsPage{"https://example.com/dl"}));
    // The copy button must be absent here, since this install method has no command to copy.
    EXPECT_EQ(press(view, "copy-upgrade-command"), std::nullopt);
}

} // namespace
} // namespace merovane::app
