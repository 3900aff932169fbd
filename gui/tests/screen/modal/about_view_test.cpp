// The About dialog: which unit's card is shown, the tabs, the log folder
// and the system rows, and the messages its controls send.
#include "element_tree.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/screen/modal/about_view.h"

#include <gtest/gtest.h>

namespace merovane::screen::modal {
namespace {

using namespace merovane::testing;
using devices::DeviceIdentity;
using dsp_protocol::Model;
using AboutMsg = app::AboutMessage;
namespace am = app::about_message;

DeviceIdentity k8(std::uint64_t serial) {
    return DeviceIdentity::physical(dsp_protocol::SerialNumber{serial}, Model::Kestavo8);
}
DeviceIdentity k4(std::uint64_t serial) {
    return DeviceIdentity::physical(dsp_protocol::SerialNumber{serial}, Model::Kestavo4);
}

// The log directory and the memory in use stay unset here, which is why tests built on this state
// see "Unavailable" and "Unknown". The ULL matters: 8 << 30 is 8 GiB and would overflow a 32-bit
// int.
app::modal::About state() {
    app::modal::About a;
    a.system.os = "Debian GNU/Linux 12";
    a.system.cpu = "Example CPU";
    a.system.memory_bytes = 8ULL << 30;
    a.system.graphics_adapter = "offscreen";
    a.system.graphics_backend = "Qt raster";
    return a;
}

// The result is an index into the list, found by identity. A pick wins while it is still listed,
// then the selection, then the first unit: with k8(2) picked and k4(3) selected the answer is 1,
// and with neither of them listed it is 0.
TEST(AboutView, ShownUnitFallsThroughPickedSelectedAndFirst) {
    const std::vector<AboutUnit> units{{k8(1), {1, 9}}, {k8(2), {1, 5}}, {k4(3), {1, 0}}};
    struct Case {
        std::optional<DeviceIdentity> picked, selected;
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0},
        {k8(2), k4(3), 1},
        // A picked unit that detached falls through to the selection.
        {k8(9), k4(3), 2},
        {k8(9), DeviceIdentity::demo(Model::Kestavo8), 0},
        {DeviceIdentity::demo(Model::Kestavo8), std::nullopt, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(about_shown_unit(units, c.picked, c.selected), c.want);
    // An empty list gives no index even with both identities set, so a caller has to test the
    // result before indexing with it.
    EXPECT_EQ(about_shown_unit({}, k8(1), k8(1)), std::nullopt);
}

// The number counts units of the same model in list order, not places in the list: the second
// Kestavo-8 stands at index 2 and still reads "(2)". The lone Kestavo-4 has no namesake and gets
// no number.
TEST(AboutView, TabLabelsNumberUnitsPerModel) {
    const std::vector<AboutUnit> units{{k8(1), {1, 9}}, {k4(3), {1, 0}}, {k8(2), {1, 5}}};
    EXPECT_EQ(about_tab_label(units, 0), "Kestavo-8 (1)");
    EXPECT_EQ(about_tab_label(units, 1), "Kestavo-4");
    EXPECT_EQ(about_tab_label(units, 2), "Kestavo-8 (2)");
}

TEST(AboutView, HeadingTabsAndCard) {
    struct Case {
        std::vector<AboutUnit> units;
        const char* heading;
        std::size_t tabs;
    };
    const Case cases[] = {
        {{}, "DSP", 0},
        {{{k8(0xC3), {1, 9}}}, "DSP", 0},
        {{{k8(1), {1, 9}}, {k8(2), {1, 5}}, {k4(3), {1, 10}}}, "DSPs", 3},
    };
    for (const auto& c : cases) {
        const auto e = about_view(state(), c.units, std::nullopt);
        EXPECT_EQ(find_key(*e.node(), "modal-frame")->max_width, wide_width);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "About");
        EXPECT_NE(find_text(*e.node(), c.heading), nullptr);
        const Node* tabs = find_key(*e.node(), "about-tabs");
        EXPECT_EQ(tabs ? tabs->children.size() : 0U, c.tabs);
        const auto card = texts(*find_key(*e.node(), "about-unit"));
        if (c.units.empty())
            EXPECT_EQ(card, (std::vector<std::string>{"No device connected"}));
        else
            EXPECT_EQ(card,
                      (std::vector<std::string>{
                          "Model:", std::string(dsp_protocol::to_string(c.units[0].identity.model)),
                          "S/N:", dsp_protocol::format_serial_number(c.units[0].identity.serial),
                          "Firmware:", "v1.9"}));
    }
    const std::vector<AboutUnit> three{{k8(1), {1, 9}}, {k8(2), {1, 5}}, {k4(3), {1, 10}}};
    auto picked = state();
    // The pick must beat the selection: k8(2) runs 1.5, so finding v1.10 shows that the card
    // belongs to k4(3). Minor version 10 is printed whole, not as a decimal fraction.
    picked.picked_unit = k4(3);
    const auto e = about_view(picked, three, k8(2));
    EXPECT_NE(find_text(*find_key(*e.node(), "about-unit"), "v1.10"), nullptr);
    // Tab keys count from 0, so tab 1 is the second unit. The message carries that unit's identity
    // rather than its index, so it does not depend on the order of the list when it is handled.
    EXPECT_EQ(press<AboutMsg>(find_key(*e.node(), "about-tab-1")), AboutMsg(am::SelectUnit{k8(2)}));
}

TEST(AboutView, LogFolderSystemRowsAndButtons) {
    auto a = state();
    EXPECT_NE(find_text(*about_view(a, {}, std::nullopt).node(), "Unavailable"), nullptr);
    a.log_directory = "/home/user/My Logs";
    const auto e = about_view(a, {}, std::nullopt);
    const Node* field = find_key(*e.node(), "about-log");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, Kind::TextInput);
    EXPECT_EQ(field->text, "\"/home/user/My Logs\"");
    // The button opens the path as stored, without the quotation marks.
    EXPECT_EQ(press<AboutMsg>(find_key(*e.node(), "about-open-log-folder")),
              AboutMsg(am::OpenLogFolder{"/home/user/My Logs"}));
    const auto system = texts(*find_key(*e.node(), "about-system"));
    EXPECT_EQ(system, (std::vector<std::string>{"OS:", "Debian GNU/Linux 12", "CPU:", "Example CPU",
                                                "RAM:", "Unknown / 8.0GiB",
                                                "GPU:", "offscreen [Qt raster]"}));
    EXPECT_EQ(press<AboutMsg>(find_key(*e.node(), "show-licenses")), AboutMsg(am::ShowLicenses{}));
    EXPECT_EQ(press<AboutMsg>(find_key(*e.node(), "modal-close")), AboutMsg(am::Close{}));
    const auto copy = press<AboutMsg>(find_key(*e.node(), "about-copy"));
    ASSERT_TRUE(copy);
    // rfind with position 0 can match only at the start, so this pins the opening of the report
    // and leaves the version text open.
    EXPECT_EQ(
        std::get<am::CopyReport>(*copy).text.rfind("Connected devices: None\nGUI version: ", 0),
        0U);
}

TEST(AboutView, TextHelpers) {
    struct Case {
        const char* path;
        const char* shown;
    };
    // A blank anywhere in the path brings the quotation marks, and not just the ASCII space: the
    // tab, the no-break space U+00A0 and the ideographic space U+3000 count too, the last one even
    // at the very end.
    for (const Case& c : {Case{"/var/log/merovane", "/var/log/merovane"}, Case{"/a b", "\"/a b\""},
                          Case{"/a\tb", "\"/a\tb\""}, Case{"/a\u00a0b", "\"/a\u00a0b\""},
                          Case{"/a\u3000", "\"/a\u3000\""}})
        EXPECT_EQ(shown_log_location(c.path), c.shown);
    // 157,286,400 is 150 times 1,048,576, and 3 << 29 is one and a half times 2^30. Each number
    // picks its own unit, so MiB and GiB can stand side by side.
    EXPECT_EQ(about_ram_text(157'286'400ULL, 8ULL << 30), "150.0MiB / 8.0GiB");
    EXPECT_EQ(about_ram_text(std::nullopt, 3ULL << 29), "Unknown / 1.5GiB");
}

} // namespace
} // namespace merovane::screen::modal
