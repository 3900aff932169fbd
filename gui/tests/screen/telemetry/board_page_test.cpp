/*
 * Checks how calibration data and boot information gathered at connect time become the board
 * page's two groups of rows. One fixture fills each calibration slot with distinct numbers, so a
 * channel's text shows which slot it was read from, and the model decides that mapping. The tests
 * change copies of the fixture to reach values that are unmeasured, unreported or unreadable. The
 * last one starts a step earlier, converting a connect summary into the diagnostics that the page
 * takes.
 */
#include "gui/screen/telemetry/board_page.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

using dsp_protocol::Model;

// Slot s carries H2 = 100 + s, so each row names the slot it was read from.
ConnectDiagnostics diagnostics() {
    ConnectDiagnostics d;
    auto& c = d.calibration;
    c.per_channel_full_scale = true;
    for (std::size_t s = 0; s < 8; ++s) {
        c.h2[s] = static_cast<std::int16_t>(100 + s);
        c.h3[s] = static_cast<std::int16_t>(-10 - static_cast<int>(s));
        // THD+N and DNR are held in tenths of a decibel: -1055 is shown as -105.5 dB and 1183 as
        // 118.3 dB.
        c.thd_n[s] = -1055;
        c.dnr[s] = 1183;
        // Steps of 0.125 are exact in a float, so the three decimals shown are exact as well: slot
        // 2 holds 2.0 + 0.25 = 2.250 V.
        c.full_scale[s] = 2.0F + 0.125F * static_cast<float>(s);
    }
    // A full scale of zero means not measured. Only slot 7 has it, so that text also identifies
    // the slot.
    c.full_scale[7] = 0.0F;
    c.domain_0_full_scale = 2.5F;
    // The fields are the CRC verdict followed by the major and minor version, shown as v1.9 with a
    // valid CRC.
    d.bootstream_1 = {true, 1, 9};
    d.bootstream_2 = {false, 1, 6};
    // Zero-based, so 0 is shown as bootstream 1.
    d.active_bootstream = 0;
    d.boot_meta = 0;
    d.encoder_version = 1;
    return d;
}

TEST(BoardPage, EightOutputsFollowThePcbStagger) {
    const BoardPage page = board_page(diagnostics(), Model::Kestavo8);
    // One row for domain 0 and then eight channels, so channel n is found at index n.
    ASSERT_EQ(page.calibration_rows.size(), 9U);
    EXPECT_EQ(page.calibration_rows[0], text_row("FS voltage (domain 0)", "2.500 V"));
    // Channel n shows slot pcb_stagger[n - 1].
    EXPECT_EQ(
        page.calibration_rows[2],
        text_row("Channel 2", "H2 102   H3 -12   THD+N -105.5 dB   DNR 118.3 dB   FS 2.250 V"));
    // Channel 5 reads slot 7, hence H2 107, H3 -10 - 7 = -17 and the unmeasured full scale.
    EXPECT_EQ(page.calibration_rows[5].value[0].text,
              "H2 107   H3 -17   THD+N -105.5 dB   DNR 118.3 dB   FS never measured");
    EXPECT_EQ(page.calibration_rows[8].label, "Channel 8");
    EXPECT_TRUE(page.calibration_rows[8].value[0].text.starts_with("H2 101   H3 -11"));
    // Eight channels that together reach all eight slots cannot share one, so this shows that the
    // mapping is one to one.
    std::array<bool, 8> seen{};
    for (std::size_t n = 1; n <= 8; ++n)
        seen[calibration_slot(Model::Kestavo8, n)] = true;
    EXPECT_EQ(seen, (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
}

TEST(BoardPage, FourOutputsReadSlotsInOrder) {
    const BoardPage page = board_page(diagnostics(), Model::Kestavo4);
    ASSERT_EQ(page.calibration_rows.size(), 5U);
    // Channel n reads slot n - 1 on this model, so H2 is 100 + n - 1 = 99 + n. The trailing space
    // in the prefix stops a longer number from matching.
    for (std::size_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(page.calibration_rows[n].label, "Channel " + std::to_string(n));
        EXPECT_TRUE(page.calibration_rows[n].value[0].text.starts_with(
            "H2 " + std::to_string(99 + n) + " "));
    }
}

TEST(BoardPage, ShortCalibrationRecordAndDomainZero) {
    ConnectDiagnostics d = diagnostics();
    // The per-channel figures are still filled in, with zero in slot 7, yet all eight rows must
    // say that nothing was reported: the flag is looked at before the values.
    d.calibration.per_channel_full_scale = false;
    d.calibration.domain_0_full_scale = 0.0F;
    const BoardPage page = board_page(d, Model::Kestavo8);
    EXPECT_EQ(page.calibration_rows[0], text_row("FS voltage (domain 0)", "never measured"));
    for (std::size_t n = 1; n <= 8; ++n)
        EXPECT_TRUE(page.calibration_rows[n].value[0].text.ends_with(
            "   FS not reported by this firmware"));
}

TEST(BoardPage, BoardRows) {
    const BoardPage page = board_page(diagnostics(), Model::Kestavo8);
    EXPECT_EQ(page.board_rows, (std::vector{text_row("Encoder version", "1 (2:1)"),
                                            text_row("Active bootstream", "1"),
                                            text_row("Boot metadata", "committed"),
                                            text_row("Bootstream 1", "v1.9   (CRC valid)"),
                                            text_row("Bootstream 2", "v1.6   (CRC not valid)")}));

    struct Case {
        std::optional<std::uint8_t> encoder;
        std::uint8_t active;
        std::uint8_t meta;
        const char* encoder_text;
        const char* active_text;
        TelemetryText meta_text;
    };
    // Boot metadata is coded 0 for committed, 1 for legacy and 2 for unreadable, and just the last
    // is shown in the danger role. An encoder version that was not programmed is an empty
    // optional, distinct from version 0.
    const Case cases[] = {
        {std::nullopt,
         1,
         1,
         "never programmed",
         "2",
         {"legacy (migrated on the next ADSP boot)", TextRole::Default}},
        {0,
         2,
         2,
         "0 (1:1)",
         "unreadable",
         {"unreadable (the page's two verification reads disagreed)", TextRole::Danger}},
        {7, 5, 0, "7 (unrecognised)", "2", {"committed", TextRole::Default}},
    };
    for (const auto& c : cases) {
        ConnectDiagnostics d = diagnostics();
        d.encoder_version = c.encoder;
        d.active_bootstream = c.active;
        d.boot_meta = c.meta;
        const auto rows = board_page(d, Model::Kestavo8).board_rows;
        EXPECT_EQ(rows[0].value[0].text, c.encoder_text);
        EXPECT_EQ(rows[1].value[0].text, c.active_text);
        // Compares the whole text including its role, where the two checks above look at the words
        // alone.
        EXPECT_EQ(rows[2].value[0], c.meta_text);
    }
}

TEST(BoardPage, DiagnosticsOfAConnectSummary) {
    using dsp_protocol::ActiveBootstream;
    using dsp_protocol::BootMetaState;
    dsp_protocol::ConnectSummary summary;
    summary.encoder_version = 0;
    // In order: the CRC verdict and version of bootstream 1, the same for bootstream 2, the active
    // one, and the state of the metadata page.
    summary.boot_meta = {
        true, {1, 9}, false, {1, 6}, ActiveBootstream::Bootstream2, BootMetaState::Unreadable};
    const ConnectDiagnostics d = connect_diagnostics_from(summary, diagnostics().calibration);
    // The summary has no part in the calibration, which is passed on as it was given.
    EXPECT_EQ(d.calibration, diagnostics().calibration);
    const auto rows = board_page(d, Model::Kestavo8).board_rows;
    EXPECT_EQ(rows, (std::vector{
                        text_row("Encoder version", "0 (1:1)"), text_row("Active bootstream", "2"),
                        text_row("Boot metadata",
                                 "unreadable (the page's two verification reads disagreed)",
                                 TextRole::Danger),
                        text_row("Bootstream 1", "v1.9   (CRC valid)"),
                        text_row("Bootstream 2", "v1.6   (CRC not valid)")}));

    summary.encoder_version.reset();
    summary.boot_meta.active_bootstream = ActiveBootstream::Unknown;
    summary.boot_meta.state = BootMetaState::Legacy;
    const ConnectDiagnostics other = connect_diagnostics_from(summary, {});
    // The conversion gives Bootstream1 as 0 and Unknown as 2, the number the page shows as
    // unreadable. An absent encoder version stays absent instead of turning into 0.
    EXPECT_EQ(other.active_bootstream, 2);
    EXPECT_EQ(other.boot_meta, 1);
    EXPECT_EQ(other.encoder_version, std::nullopt);
    summary.boot_meta.active_bootstream = ActiveBootstream::Bootstream1;
    EXPECT_EQ(connect_diagnostics_from(summary, {}).active_bootstream, 0);
}

} // namespace
} // namespace merovane::screen::telemetry
