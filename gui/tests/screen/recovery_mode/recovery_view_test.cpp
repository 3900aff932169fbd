// The recovery-mode screen and its factory-reset dialog as element trees
// and row data: the hardware and settings sections by what the flash dump
// holds, the profile texts, and the comparison with the factory defaults.
#include "dsp_protocol/crc32.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"
#include "recovery_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace merovane::screen::recovery_mode {
namespace {

using Node = ui::detail::Node;
using Kind = ui::detail::Kind;
using testing::recovery_state;
using testing::t0;

// Visits a node before its children and takes the children in order, so the lists built from it
// follow the tree from top to bottom. A lambda that stores a matching node keeps the last match.
// Children are dereferenced unchecked, so none may be null.
void walk(const Node& n, const std::function<void(const Node&)>& visit) {
    visit(n);
    for (const auto& c : n.children)
        walk(*c, visit);
}

// Gathers the texts of Text and Button nodes in tree order and keeps duplicates, which count_of
// relies on. Text held by other kinds of node is not seen here.
template <class Msg>
std::vector<std::string> texts_of(const ui::Element<Msg>& e) {
    std::vector<std::string> out;
    walk(*e.node(), [&](const Node& n) {
        if (n.kind == Kind::Text || n.kind == Kind::Button)
            out.push_back(n.text);
    });
    return out;
}

// Compares whole texts, not parts of them. A sentence that contains "Reset" does not add to the
// count of "Reset", so headings and button labels can be counted apart from the prose around them.
template <class Msg>
std::size_t count_of(const ui::Element<Msg>& e, std::string_view text) {
    const auto all = texts_of(e);
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
}

template <class Msg>
bool has_key(const ui::Element<Msg>& e, std::string_view key) {
    bool found = false;
    // The walk cannot stop early, so the flag is or-ed with its old value; a plain assignment
    // would report just the last node visited.
    walk(*e.node(), [&](const Node& n) { found = found || n.key == key; });
    return found;
}

// The meta page at `at`, its settings bytes (volume, profile, source, volume
// mode, brightness, timeout, full scale) from 2, tagged with its CRC or in
// the legacy layout, finished or not.
void write_page(base::Bytes& flash, std::size_t at, bool tagged, bool finished) {
    // These bytes land at offsets 2 to 8. The settings tests read four of them back as text:
    // volume 40 is -20.0dB (half-decibel steps below zero), profile 2 is "Profile 2", source 1 is
    // "S/PDIF Coaxial" and brightness 6 is "Three".
    const std::array<std::uint8_t, 7> settings{40, 2, 1, 1, 6, 1, 7};
    // The fixture hands over flash full of 0xFF. Clearing the 256 bytes first makes the unused
    // ones 0, and it has to come before the settings are copied in and the CRC is taken.
    std::fill_n(flash.begin() + static_cast<std::ptrdiff_t>(at), 256, std::uint8_t{0});
    std::copy(settings.begin(), settings.end(),
              flash.begin() + static_cast<std::ptrdiff_t>(at + 2));
    // The CRC covers offsets 0 to 250, so the settings and the tag must be in place before it is
    // computed. It is stored low byte first at 251 to 254: 0x11223344 becomes 44 33 22 11.
    if (tagged) {
        flash[at + 250] = dsp_protocol::flash::boot_meta_tag;
        const auto crc = dsp_protocol::crc32_ieee(base::ByteSpan(flash).subspan(at, 251));
        for (std::size_t i = 0; i < 4; ++i)
            flash[at + 251 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    // The finish byte lies outside the CRC's range, so a page can go from unfinished to finished
    // without its CRC changing. 0xFF is what erased flash holds, and 0 marks the page as finished.
    flash[at + 255] = finished ? 0 : 0xFF;
}

// Combinations of primary and backup meta page that unit_with writes, named after the verdict that
// check_boot_meta_pages is expected to give for them.
enum class Pages { Committed, Legacy, BackupValid, Unfinished, Unreadable };

// Replaces just the load of a default unit. recovery_state has already run classify_slot on the
// erased dump, and it is not run again here, so an edit that also wrote profile data would need
// the slots classified anew.
RecoveryModeState unit_with(Pages pages) {
    auto s = recovery_state();
    s.load = testing::load_with([pages](base::Bytes& flash) {
        const std::size_t primary = dsp_protocol::flash::primary_boot_meta_page;
        const std::size_t backup = dsp_protocol::flash::backup_boot_meta_page;
        switch (pages) {
        case Pages::Committed:
            write_page(flash, primary, true, true);
            break;
        case Pages::Legacy:
            write_page(flash, primary, false, true);
            break;
        case Pages::BackupValid:
            write_page(flash, primary, true, false);
            // Flipping a byte after the CRC was stored makes the primary page fail its check,
            // although the settings at offsets 2 to 8 are intact. Without this line the primary
            // would be the same page as in the Unfinished case, whose values are still shown.
            flash[primary + 20] ^= 0xFF;
            write_page(flash, backup, true, true);
            break;
        case Pages::Unfinished:
            write_page(flash, primary, true, false);
            break;
        // Nothing is written, so both pages stay erased at 0xFF.
        case Pages::Unreadable:
            break;
        }
    });
    return s;
}

TEST(RecoverySettingsSection, FollowsWhatTheMetaPagesHold) {
    const std::string never_finished = "These settings were never marked as finished";
    const std::string backup = "These settings could not be read back reliably";
    const std::string unreadable = "These settings could not be read, and there is no backup";
    struct Case {
        Pages pages;
        dsp_protocol::BootMetaVerdict verdict;
        std::string notice_start; // empty: no notice
        bool values;
    };
    // Values are shown for a page that is legacy or merely unfinished, the latter with a notice.
    // When the primary is corrupt the section shows a notice and no rows, even if the backup page
    // is valid.
    const Case cases[] = {
        {Pages::Committed, dsp_protocol::BootMetaVerdict::Committed, "", true},
        {Pages::Legacy, dsp_protocol::BootMetaVerdict::Legacy, "", true},
        {Pages::BackupValid, dsp_protocol::BootMetaVerdict::BackupValid, backup, false},
        {Pages::Unfinished, dsp_protocol::BootMetaVerdict::Unfinished, never_finished, true},
        {Pages::Unreadable, dsp_protocol::BootMetaVerdict::Unreadable, unreadable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pages));
        const auto s = unit_with(c.pages);
        // Checks the verdict first, so a page built wrongly by write_page stops the test here
        // instead of showing up as a puzzling difference in the section's text.
        ASSERT_EQ(dsp_protocol::check_boot_meta_pages(s.load->dump), c.verdict);
        const auto section = settings_section(s);
        // With an empty notice_start this compares two empty strings and proves nothing; the next
        // check is the one that requires the notice to be absent.
        EXPECT_EQ(section.notice.substr(0, c.notice_start.size()), c.notice_start);
        EXPECT_EQ(section.notice.empty(), c.notice_start.empty());
        // Has to be an ASSERT, because the checks below index up to row 6.
        ASSERT_EQ(section.rows.size(), c.values ? 7U : 0U);
        if (c.values) {
            // The rows have their own order, not that of the bytes: brightness is byte 6 at offset
            // 5 but comes first, and volume is byte 40 at offset 2 but is row 4.
            EXPECT_EQ(section.rows[0].label, "Display brightness:");
            EXPECT_EQ(section.rows[0].value, "Three");
            EXPECT_EQ(section.rows[4].value, "-20.0dB");
            EXPECT_EQ(section.rows[5].value, "Profile 2");
            EXPECT_EQ(section.rows[6].value, "S/PDIF Coaxial");
        }
    }
}

TEST(RecoverySettingsSection, ReportedSettingsWinOverTheDump) {
    // On its own this dump gives a notice and no rows, as the test above shows, so seven rows
    // without a notice can only come from settings_read_back. The values differ from the dump's as
    // well: 15 is "Six" and 60 is -30.0dB.
    auto s = unit_with(Pages::BackupValid);
    dsp_protocol::GlobalSettings reported;
    reported.display_brightness = 15;
    reported.volume = 60;
    s.settings_read_back = reported;
    const auto section = settings_section(s);
    EXPECT_TRUE(section.notice.empty());
    ASSERT_EQ(section.rows.size(), 7U);
    EXPECT_EQ(section.rows[0].value, "Six");
    EXPECT_EQ(section.rows[4].value, "-30.0dB");
}

TEST(RecoveryHardwareSection, EncoderAndFeedbackComeFromAFinishedMetaPage) {
    struct Case {
        std::uint8_t finish;
        std::uint8_t encoder;
        std::uint8_t feedback;
        std::string encoder_text;
        std::string feedback_text;
    };
    // In the last case the encoder and feedback bytes are the same as in the "v2" case, but a
    // finish byte other than 0 makes both "Unknown". In a finished page an unexpected encoder byte
    // is shown with its number, while an unexpected feedback byte is just "Unknown".
    const Case cases[] = {
        {0, 0, 0, "v1", "No"},
        {0, 1, 1, "v2", "Yes"},
        {0, 7, 2, "Invalid (7)", "Unknown"},
        {1, 1, 1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoder_text);
        auto s = recovery_state(dsp_protocol::Model::Kestavo4);
        s.load = testing::load_with([&c](base::Bytes& flash) {
            // These are offsets 9, 10 and 255 of the page at 0x3FF00. No tag or CRC is written, so
            // the finish byte alone decides here whether the two values are believed.
            flash[0x3FF09] = c.encoder;
            flash[0x3FF0A] = c.feedback;
            flash[0x3FFFF] = c.finish;
        });
        const auto rows = hardware_rows(s);
        ASSERT_EQ(rows.size(), 4U);
        EXPECT_EQ(rows[0].value, "Kestavo-4");
        EXPECT_EQ(rows[1].value, dsp_protocol::format_serial_number(s.serial));
        EXPECT_EQ(rows[2].value, c.encoder_text);
        EXPECT_EQ(rows[3].value, c.feedback_text);
    }
}

TEST(RecoveryProfilesSection, EachSlotSaysWhatItHolds) {
    using S = dsp_protocol::DumpSlotState;
    auto s = recovery_state();
    // Sets the slot states directly, so the wording is tested apart from the parsing of the dump.
    // The flag in Valid chooses between "Factory default" and "Customised".
    s.slots = {S{S::Valid{true}}, S{S::Valid{false}}, S{S::RepairableFromBackup{}},
               S{S::EmptyOrDamaged{}}};
    const auto rows = profile_rows(s);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].label, "Profile 1:");
    EXPECT_EQ(rows[0].value, "Valid (Factory default)");
    EXPECT_EQ(rows[1].value, "Valid (Customised)");
    EXPECT_EQ(rows[2].value,
              "Damaged - your device will repair it from its backup (about 45 seconds)");
    EXPECT_EQ(rows[3].label, "Profile 4:");
    EXPECT_EQ(rows[3].value, "Empty or damaged - no backup on the device");
    // An erased slot without a backup is refused by the parse.
    const auto erased = profile_rows(recovery_state());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason in the brackets comes from the parse and is not pinned; it is printed if the
    // check fails.
    EXPECT_EQ(erased[0].value.rfind("Invalid (", 0), 0U) << erased[0].value;
}

TEST(RecoveryScreen, HeadingAndSectionsByHowTheUnitGotHere) {
    auto s = unit_with(Pages::Committed);
    auto screen = recovery_mode_view(s, 1.0F, "support@example.com");
    EXPECT_EQ(count_of(screen, "Recovery Mode"), 1U);
    EXPECT_EQ(count_of(screen, "DSP Startup Failed"), 0U);
    // The address is a link inside the notice's last sentence, which ends it.
    const Node* notice = merovane::testing::find_key(*screen.node(), "recovery-support-address");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text.ends_with(
        "Please contact us at support@example.com for further assistance, if required."));
    // The link is a range inside the notice's text, so a change to the wording before the address
    // must move link_begin with it.
    EXPECT_EQ(notice->text.substr(notice->link_begin, notice->link_size), "support@example.com");
    EXPECT_TRUE(has_key(screen, "recovery-menu"));
    // Without boot information there is no ADSP Boot section.
    EXPECT_TRUE(adsp_boot_rows(s).empty());
    EXPECT_EQ(count_of(screen, "ADSP Boot"), 0U);
    for (const char* title : {"Hardware", "Firmware", "Settings", "Profiles", "Reset"})
        EXPECT_EQ(count_of(screen, title), 1U) << title;

    // The screen fills what it is given with its own dark page.
    EXPECT_EQ(screen.node()->width.kind, ui::Length::Kind::Fill);
    EXPECT_EQ(screen.node()->height.kind, ui::Length::Kind::Fill);
    const Node* page = nullptr;
    // The background belongs to an inner node, not to the root, so both have to fill: if either
    // shrank to its content, the dark page would no longer cover the space given.
    walk(*screen.node(), [&](const Node& n) {
        if (n.key == "recovery-page")
            page = &n;
    });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width.kind, ui::Length::Kind::Fill);
    EXPECT_EQ(page->height.kind, ui::Length::Kind::Fill);
    ASSERT_TRUE(page->style.background.has_value());
    EXPECT_LT(page->style.background->r, 0.1F);

    // The mode byte alone switches the heading. The notice and page pointers lead into the tree
    // that the next assignment replaces, so they must not be read after it.
    s.mode_byte = startup_failed_mode;
    screen = recovery_mode_view(s, 1.0F, "support@example.com");
    EXPECT_EQ(count_of(screen, "DSP Startup Failed"), 1U);
    EXPECT_EQ(count_of(screen, "Recovery Mode"), 0U);
}

// Without an image to write, the Reflash dialog says why: a Kestavo-4 has no
// firmware in any version of Merovane, a Kestavo-8 only lacks it in this
// build. Neither offers the flash button.
TEST(ReflashView, SaysWhyNothingCanBeFlashed) {
    const std::string k4_text =
        "This version of Merovane carries no firmware image for this model, so it cannot "
        "reflash your device.\n\nPlease update Merovane, or contact support.";
    const std::string build_text =
        "This build of Merovane carries no firmware images, so it cannot reflash your "
        "device.\n\nPlease install an official release of Merovane, or contact support.";
    auto k8 = recovery_state();
    // The fixture gives a Kestavo-8 an image, which has to be removed to reach this text. A
    // Kestavo-4 gets none from the fixture, so the second half of the test needs no such step.
    k8.reflash_image.reset();
    const auto k8_view = recovery_modal_view(dialog::Reflash{}, k8);
    EXPECT_EQ(count_of(k8_view, build_text), 1U);
    EXPECT_EQ(count_of(k8_view, k4_text), 0U);
    // 1.9 is the version that the fixture gives its image.
    EXPECT_EQ(count_of(k8_view, "Flash v1.9"), 0U);
    const auto k4_view =
        recovery_modal_view(dialog::Reflash{}, recovery_state(dsp_protocol::Model::Kestavo4));
    EXPECT_EQ(count_of(k4_view, k4_text), 1U);
    EXPECT_EQ(count_of(k4_view, build_text), 0U);
}

TEST(FactoryResetView, TheComparisonMarksWhatTheResetChanges) {
    // The view has one arrow text for a row that the reset would change, so counting arrows counts
    // the changed rows.
    const std::string arrow = "\uf178";
    struct Case {
        const char* name;
        std::function<void(SettingsSnapshot&)> edit;
        std::size_t arrows;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"all at their defaults",
         [](SettingsSnapshot& s) {
             // 60 is the default volume, -30.0dB, so the volume row adds no arrow.
             s.volume = {60, true};
         },
         0,
         {"Five", "120s", "Dynamic", "2.50/5.0V", "-30.0dB", "Profile 1", "USB Audio"}},
        {"a raw brightness byte",
         [](SettingsSnapshot& s) {
             s.volume = {60, true};
             // The flag is false for a byte that has no known meaning. It is shown raw as "Invalid
             // (7)" and counts as a change, with the default "Five" beside it.
             s.display_brightness = {7, false};
         },
         1,
         {"Invalid (7)", "Five"}},
        {"muted at the default volume",
         [](SettingsSnapshot& s) {
             s.volume = {60, true};
             // The stored volume equals the default, yet the row is marked: a muted unit shows
             // -0.0dB, and the reset brings it to -30.0dB.
             s.muted = true;
         },
         1,
         {"-0.0dB", "-30.0dB"}},
        {"three changed",
         [](SettingsSnapshot& s) {
             // 41 half-decibel steps give -20.5dB. Three fields differ from their defaults, hence
             // three arrows.
             s.volume = {41, true};
             s.active_profile = {3, true};
             s.audio_source = {2, true};
         },
         3,
         {"-20.5dB", "Profile 3", "S/PDIF Optical"}},
    };
    const auto s = recovery_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog::FactoryReset d;
        // The settings are optional in the dialog. Left unset, the view takes the path without a
        // comparison, which the next test covers.
        d.settings = SettingsSnapshot{};
        c.edit(*d.settings);
        const auto view = factory_reset_view(d, s);
        EXPECT_TRUE(has_key(view, "reset-comparison"));
        // Every entry of the comparison stays on its line: a wrapped text
        // that does not fill its width is given too little height.
        const Node* comparison = nullptr;
        walk(*view.node(), [&](const Node& n) {
            if (n.key == "reset-comparison")
                comparison = &n;
        });
        ASSERT_NE(comparison, nullptr);
        walk(*comparison, [](const Node& n) {
            if (n.kind == Kind::Text) {
                EXPECT_FALSE(n.wrap) << n.text;
            }
        });
        EXPECT_EQ(count_of(view, arrow), c.arrows);
        // At least once, since the comparison may show the same value in more than one place; the
        // labels below must appear exactly once.
        for (const auto& text : c.shown)
            EXPECT_GE(count_of(view, text), 1U) << text;
        for (const char* label :
             {"Display brightness:", "Display timeout:", "Volume mode:", "Target FS Voltage:",
              "Master volume:", "Active profile:", "Audio source:"})
            EXPECT_EQ(count_of(view, label), 1U) << label;
        EXPECT_EQ(count_of(view, "All four profiles will be cleared to the factory default."), 1U);
        EXPECT_EQ(count_of(view, "Reset"), 1U);
        EXPECT_EQ(count_of(view, "Cancel"), 1U);
        EXPECT_TRUE(has_key(view, "modal-close"));
    }
}

TEST(FactoryResetView, UnreadSettingsSayThereIsNothingToCompare) {
    const auto view = factory_reset_view(dialog::FactoryReset{}, recovery_state());
    EXPECT_FALSE(has_key(view, "reset-comparison"));
    EXPECT_EQ(count_of(view, "Your device's current settings could not be read, so there is "
                             "nothing to compare against here. The reset writes the defaults "
                             "either way."),
              1U);
    // Missing settings take away the comparison but not the reset itself.
    EXPECT_EQ(count_of(view, "Reset"), 1U);
}

TEST(FactoryResetView, WhileItRunsThereIsNoWayOutUntilTheResult) {
    auto s = recovery_state();
    operation::FactoryReset running;
    running.run.estimates.fill(std::chrono::seconds(2));
    // Steps count from 0, so 4 is the last of five and is shown as "Step 5 of 5". The view is
    // drawn 1 s into a step estimated at 2 s, so it is still running.
    running.run.step = 4;
    running.run.progress = TimedProgress::start(t0, std::chrono::seconds(2));
    s.operation = running;
    s.drawn_at = t0 + std::chrono::seconds(1);
    dialog::FactoryReset d;
    auto view = factory_reset_view(d, s);
    EXPECT_FALSE(has_key(view, "modal-close"));
    EXPECT_TRUE(has_key(view, "reset-progress"));
    EXPECT_EQ(count_of(view, "Step 5 of 5: Clearing Profile 4"), 1U);
    EXPECT_EQ(count_of(view, "Reset"), 0U);

    // A result while the reset is still recorded: "Close", no header button.
    d.result = "Factory reset complete";
    view = factory_reset_view(d, s);
    EXPECT_FALSE(has_key(view, "modal-close"));
    EXPECT_EQ(count_of(view, "Close"), 1U);
    EXPECT_EQ(count_of(view, "Factory reset complete"), 1U);

    // The result is still set here, so it is the end of the recorded operation, not the arrival of
    // a result, that brings the header's close button back.
    s.operation.reset();
    EXPECT_TRUE(has_key(factory_reset_view(d, s), "modal-close"));
}

TEST(FactoryResetView, StepTexts) {
    // Step 0 restores the settings and a later step n clears Profile n, while the number shown is
    // n + 1. An offset that is wrong by one in either place fails here.
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "Step 1 of 5: Restoring the device settings"},
        {1, "Step 2 of 5: Clearing Profile 1"},
        {3, "Step 4 of 5: Clearing Profile 3"},
        {4, "Step 5 of 5: Clearing Profile 4"},
    };
    for (const auto& [step, text] : cases)
        EXPECT_EQ(factory_reset_step_text(step), text);
}

} // namespace
} // namespace merovane::screen::recovery_mode
