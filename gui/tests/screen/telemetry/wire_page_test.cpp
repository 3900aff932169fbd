/*
 * Checks the rows and the frame dump that wire_page builds from a PollLink and an optional
 * telemetry record. The link supplies the response length, frame status, UART counters and poll
 * counts, while the dump appears only when a record is passed. Most tests either encode a frame
 * and decode it into a link, or set the link's fields by hand to reach one particular status. Rows
 * are addressed by position: length, frame status, UART frames, consecutive failures, successful
 * polls.
 */
#include "gui/screen/telemetry/wire_page.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

using dsp_protocol::AdspFrameStatus;
using dsp_protocol::UartRxStats;

// The link after the last response `frame` (decoded as the device task does).
PollLink link_of(const base::Bytes& frame, std::uint32_t failures = 0) {
    PollLink link;
    link.last_response_length = frame.size();
    auto decoded = dsp_protocol::parse_dsp_poll_data(frame);
    // This function returns a value, so GoogleTest's ASSERT macros cannot be used in it. EXPECT
    // records a failure and carries on, which is why the if below has to guard the access to the
    // decoded value.
    EXPECT_TRUE(decoded.has_value());
    if (decoded) {
        link.frame_status = decoded.value().status;
        link.uart = decoded.value().data.uart;
    }
    link.consecutive_failures = failures;
    // A recognisable count that the tests look for in the last row, where it prints as "1234"
    // without a thousands separator.
    link.successful_polls = 1234;
    return link;
}

TEST(WirePage, LengthTextsAndRoles) {
    struct Case {
        std::size_t length;
        std::uint32_t failures;
        const char* text;
        TextRole role;
    };
    // The two 104-byte cases differ only in the failure count: once polls are failing, the text
    // describes an old response and is muted. 94 is one byte more than the shortest known length
    // and matches none of the three, so the row lists the accepted lengths in the danger role.
    const Case cases[] = {
        {0, 0, "No poll response yet", TextRole::Muted},
        {93, 0, "93 bytes, without the UART Rx counters", TextRole::Default},
        {103, 0, "103 bytes, with the UART Rx counters", TextRole::Default},
        {104, 0, "104 bytes, with the UART Rx counters and S/PDIF lock-loss counter",
         TextRole::Default},
        {104, 3, "104 bytes, with the UART Rx counters and S/PDIF lock-loss counter",
         TextRole::Muted},
        {94, 0,
         "94 bytes - expected 93 without the UART Rx counters, 103 with them, or 104 with them "
         "and the S/PDIF lock-loss counter",
         TextRole::Danger},
    };
    for (const auto& c : cases) {
        PollLink link;
        link.last_response_length = c.length;
        link.consecutive_failures = c.failures;
        const WirePage page = wire_page(link, nullptr);
        EXPECT_EQ(page.rows[0].label, "Last successful response");
        EXPECT_EQ(page.rows[0].value, (std::vector<TelemetryText>{{c.text, c.role}})) << c.length;
    }
}

TEST(WirePage, BeforeTheFirstResponse) {
    const WirePage page = wire_page(PollLink{}, nullptr);
    // The fatal check comes first because the lines below index up to rows[4].
    ASSERT_EQ(page.rows.size(), 5U);
    EXPECT_EQ(page.rows[1].value,
              (std::vector<TelemetryText>{{"no poll data yet", TextRole::Muted}}));
    EXPECT_EQ(page.rows[2],
              text_row("UART frames received", "not reported by this firmware", TextRole::Muted));
    EXPECT_EQ(page.rows[3], text_row("Consecutive failures", "0"));
    EXPECT_EQ(page.rows[4], text_row("Successful polls", "0"));
    EXPECT_FALSE(page.dump.has_value());
}

TEST(WirePage, GoodFramesOfEachLength) {
    // These are the three lengths the page accepts. The same field values go into each frame, so
    // differences in the rows come from the length alone.
    for (std::size_t length : {93U, 103U, 104U}) {
        testing::FrameFields f;
        f.uart_accepted = 500;
        const auto frame = testing::make_frame(length, f);
        const TelemetryRecord record = telemetry_record_from(frame);
        const WirePage page = wire_page(link_of(frame), &record);
        EXPECT_EQ(page.rows[1].value,
                  (std::vector<TelemetryText>{{"telemetry frame OK", TextRole::Default}}));
        // The 500 accepted frames set above are absent from a 93-byte frame, so the row says the
        // counters are not reported instead of showing zero.
        if (length == 93)
            EXPECT_EQ(page.rows[2].value[0].text, "not reported by this firmware");
        else
            EXPECT_EQ(page.rows[2].value, (std::vector<TelemetryText>{
                                              {"500 accepted, 0 rejected", TextRole::Default}}));
        EXPECT_EQ(page.rows[4], text_row("Successful polls", "1234"));
        ASSERT_TRUE(page.dump.has_value());
        // The dump gains one entry once the frame is long enough to carry the UART counters. The
        // extra byte of the 104-byte frame adds no further entry.
        EXPECT_EQ(page.dump->size(), length == 93 ? 5U : 6U);
    }
}

TEST(WirePage, MagicMismatchExplainedByTheUartCounters) {
    testing::FrameFields shifted;
    shifted.magic = {0x12, 0x34};
    // A wrong magic word together with a non-zero accepted count selects the wrong-offset
    // explanation, since frames can be accepted only if the UART link itself works.
    shifted.uart_accepted = 5;
    const WirePage page = wire_page(link_of(testing::make_frame(103, shifted)), nullptr);
    const auto& frame = page.rows[1].value;
    // The frame row holds three texts in a fixed order: the status, the stale telemetry note and
    // the explanation.
    ASSERT_EQ(frame.size(), 3U);
    EXPECT_EQ(frame[0],
              (TelemetryText{"magic mismatch: expected C1 AF, received 12 34", TextRole::Danger}));
    EXPECT_EQ(frame[1], (TelemetryText{std::string(stale_telemetry_note), TextRole::Muted}));
    EXPECT_EQ(frame[2].role, TextRole::Muted);
    EXPECT_EQ(frame[2].text,
              "The XU316 has accepted 5 frames off the UART, so the link is working and the frame "
              "is being read at the wrong offset: this build predates Tarvik commit 9c04f6b, which "
              "grew the poll's leading global settings block from 8 bytes to 10 and so shifts the "
              "whole frame two bytes left.");

    testing::FrameFields reversed;
    // With nothing accepted and three frames rejected, the explanation turns to a disagreement
    // between the two ends. AF C1 is the expected C1 AF with its bytes swapped, and that adds the
    // closing remark about byte reversal.
    reversed.magic = {0, 0};
    reversed.uart_rejected = 3;
    reversed.uart_last_rejected = {0xAF, 0xC1};
    const WirePage rejected = wire_page(link_of(testing::make_frame(103, reversed)), nullptr);
    EXPECT_EQ(rejected.rows[1].value[2].text,
              "The XU316 has rejected 3 frames off the UART and accepted none, so the SHARC is "
              "transmitting but the two ends disagree on the bit rate, the framing or the magic "
              "word. The last rejected frame began AF C1 - the magic word byte-reversed, which "
              "this pair of repos has shipped before.");
    // Rejected frames turn the counter row to the danger role and add a second text with the first
    // bytes of the last rejected frame.
    EXPECT_EQ(rejected.rows[2].value,
              (std::vector<TelemetryText>{{"0 accepted, 3 rejected", TextRole::Danger},
                                          {"Last rejected frame began AF C1", TextRole::Muted}}));
}

TEST(WirePage, ExplanationsByStatus) {
    const AdspFrameStatus mismatch{AdspFrameStatus::MagicMismatch{{0, 0}}};
    UartRxStats plain_reject;
    plain_reject.rejected = 2;
    // These bytes are in the expected order, so the explanation has to stop after quoting them,
    // without the byte-reversal remark.
    plain_reject.last_rejected = {0xC1, 0xAF};
    auto rejected = explain_frame_size_mismatch(mismatch, plain_reject);
    ASSERT_TRUE(rejected.has_value());
    EXPECT_TRUE(rejected->ends_with("began C1 AF.")) << *rejected;

    // Counters that are present but all zero mean that nothing arrives. The nullopt below means
    // that the counters were not reported at all, which leads to a different explanation.
    auto silent = explain_frame_size_mismatch(mismatch, UartRxStats{});
    ASSERT_TRUE(silent.has_value());
    EXPECT_TRUE(silent->starts_with("Nothing is arriving over the UART at all")) << *silent;

    auto old_build = explain_frame_size_mismatch(mismatch, std::nullopt);
    ASSERT_TRUE(old_build.has_value());
    EXPECT_TRUE(old_build->ends_with("this build predates the UART Rx counters, which would."));

    auto short_frame =
        explain_frame_size_mismatch(AdspFrameStatus{AdspFrameStatus::Short{73, 40}}, std::nullopt);
    ASSERT_TRUE(short_frame.has_value());
    EXPECT_TRUE(short_frame->starts_with("The build predates Tarvik commit e71b3d0"));

    // These statuses get no explanation even when the UART counters show rejected frames, so the
    // status is considered before the counters.
    for (const AdspFrameStatus& none :
         {AdspFrameStatus{AdspFrameStatus::Ok{}}, AdspFrameStatus{AdspFrameStatus::Absent{}},
          AdspFrameStatus{AdspFrameStatus::ParseError{"bad"}}})
        EXPECT_EQ(explain_frame_size_mismatch(none, plain_reject), std::nullopt);
}

TEST(WirePage, ShortAndParseErrorTexts) {
    PollLink link;
    link.last_response_length = 60;
    // Setting the status directly skips the parser, so the expected and received sizes, 73 and 40,
    // are independent of the 60-byte response length.
    link.frame_status.value = AdspFrameStatus::Short{73, 40};
    auto page = wire_page(link, nullptr);
    EXPECT_EQ(page.rows[1].value[0],
              (TelemetryText{"frame too short: expected 73 bytes of ADSP payload, received 40",
                             TextRole::Danger}));
    EXPECT_EQ(page.rows[1].value.size(), 3U);

    link.frame_status.value = AdspFrameStatus::ParseError{"bad temperature"};
    link.consecutive_failures = 2;
    page = wire_page(link, nullptr);
    EXPECT_EQ(page.rows[1].value[0],
              (TelemetryText{"parse error: bad temperature", TextRole::Muted}));
    // A parse error has no explanation, as the previous test shows, which leaves two texts where
    // the short frame has three.
    EXPECT_EQ(page.rows[1].value.size(), 2U);
    EXPECT_EQ(page.rows[3], text_row("Consecutive failures", "2", TextRole::Danger));
}

} // namespace
} // namespace merovane::screen::telemetry
