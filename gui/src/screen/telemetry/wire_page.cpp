/*
 * Describes the state of the polling link as rows of text, plus a dump of the last response when
 * there is a record. The rows come from PollLink alone, so they can be shown before anything has
 * been decoded. Color roles separate a current problem from stale information: once polls are
 * failing, the rows about the last successful response turn muted. For a frame of the wrong size
 * or with the wrong magic word, explain_frame_size_mismatch works out a likely cause from the UART
 * counters.
 */
#include "gui/screen/telemetry/wire_page.h"

#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

using dsp_protocol::AdspFrameStatus;

// Whole response lengths in bytes that count as known. The UART Rx counters add 10 bytes to 93,
// and the lock-loss counter adds one more. length_row and response_length_text both test against
// these, so a new length has to be added in both.
constexpr std::size_t without_uart = 93;
constexpr std::size_t with_uart = 103;
constexpr std::size_t with_lockloss = 104;

std::string frame_status_text(const AdspFrameStatus& status) {
    // One overload per alternative: a status added to the variant does not compile until it has a
    // text here.
    struct Visitor {
        std::string operator()(const AdspFrameStatus::Ok&) const { return "telemetry frame OK"; }
        std::string operator()(const AdspFrameStatus::MagicMismatch& m) const {
            return fmt::format("magic mismatch: expected C1 AF, received {:02X} {:02X}", m.found[0],
                               m.found[1]);
        }
        std::string operator()(const AdspFrameStatus::Short& s) const {
            return fmt::format("frame too short: expected {} bytes of ADSP payload, received {}",
                               s.expected, s.got);
        }
        std::string operator()(const AdspFrameStatus::ParseError& e) const {
            return "parse error: " + e.text;
        }
        std::string operator()(const AdspFrameStatus::Absent&) const { return "no poll data yet"; }
    };
    return std::visit(Visitor{}, status.value);
}

// Absent is not a defect, since it means that nothing has been polled yet rather than that
// something arrived damaged.
bool is_frame_defect(const AdspFrameStatus& status) {
    return std::holds_alternative<AdspFrameStatus::MagicMismatch>(status.value) ||
           std::holds_alternative<AdspFrameStatus::Short>(status.value) ||
           std::holds_alternative<AdspFrameStatus::ParseError>(status.value);
}

TelemetryRow length_row(const PollLink& link) {
    const std::size_t n = link.last_response_length;
    const bool known = n == without_uart || n == with_uart || n == with_lockloss;
    TextRole role = known ? TextRole::Default : TextRole::Danger;
    // Overrides the role chosen above: a length of 90 is shown as Danger while polls succeed, but
    // muted after a failure, when it describes an older response. Zero is also no known length,
    // yet means only that no response has come.
    if (link.consecutive_failures > 0 || n == 0)
        role = TextRole::Muted;
    return text_row("Last successful response", response_length_text(n), role);
}

TelemetryRow frame_row(const PollLink& link) {
    const AdspFrameStatus& status = link.frame_status;
    // Danger is the starting value, so any status other than Ok and Absent is a defect unless
    // failing polls mute it below.
    TextRole role = TextRole::Danger;
    if (std::holds_alternative<AdspFrameStatus::Ok>(status.value))
        role = TextRole::Default;
    else if (std::holds_alternative<AdspFrameStatus::Absent>(status.value))
        role = TextRole::Muted;
    if (link.consecutive_failures > 0)
        role = TextRole::Muted;
    TelemetryRow row{"Last successful frame", {{frame_status_text(status), role}}, false};
    // Tests the status and not the role, so the note and the explanation still appear when the row
    // has been muted.
    if (is_frame_defect(status))
        row.value.push_back({std::string(stale_telemetry_note), TextRole::Muted});
    if (auto explanation = explain_frame_size_mismatch(status, link.uart))
        row.value.push_back({std::move(*explanation), TextRole::Muted});
    return row;
}

TelemetryRow uart_row(const PollLink& link) {
    // Missing counters are different from counters at zero: here the response did not carry them,
    // so nothing can be said about received frames.
    if (!link.uart)
        return text_row("UART frames received", "not reported by this firmware", TextRole::Muted);
    const auto& uart = *link.uart;
    TelemetryRow row{"UART frames received",
                     {{fmt::format("{} accepted, {} rejected", uart.accepted, uart.rejected),
                       uart.rejected > 0 ? TextRole::Danger : TextRole::Default}},
                     false};
    // The last rejected bytes mean something only once a frame has been rejected, so they are left
    // out at a count of zero.
    if (uart.rejected > 0)
        row.value.push_back({fmt::format("Last rejected frame began {:02X} {:02X}",
                                         uart.last_rejected[0], uart.last_rejected[1]),
                             TextRole::Muted});
    return row;
}

} // namespace

// The three known lengths are case labels and so must stay distinct constants. Any other length is
// shown next to all three expected ones, so the reader can compare them.
std::string response_length_text(std::size_t length) {
    switch (length) {
    case 0:
        return "No poll response yet";
    case without_uart:
        return fmt::format("{} bytes, without the UART Rx counters", length);
    case with_uart:
        return fmt::format("{} bytes, with the UART Rx counters", length);
    case with_lockloss:
        return fmt::format("{} bytes, with the UART Rx counters and S/PDIF lock-loss counter",
                           length);
    default:
        return fmt::format("{} bytes - expected {} without the UART Rx counters, {} with them, or "
                           "{} with them and the S/PDIF lock-loss counter",
                           length, without_uart, with_uart, with_lockloss);
    }
}

// Returns nothing for Ok, ParseError and Absent. A short frame has a single explanation, while a
// magic mismatch is narrowed down with the UART counters, in an order that matters: missing
// counters, then accepted frames, then rejected ones, then silence.
std::optional<std::string>
explain_frame_size_mismatch(const AdspFrameStatus& status,
                            const std::optional<dsp_protocol::UartRxStats>& uart) {
    if (std::holds_alternative<AdspFrameStatus::Short>(status.value))
        return std::string(
            "The build predates Tarvik commit e71b3d0, which grew the telemetry frame by one "
            "byte. Every 1.6 build reports firmware version 1.6.0 identically, so the version "
            "alone cannot tell you.");
    if (!std::holds_alternative<AdspFrameStatus::MagicMismatch>(status.value))
        return std::nullopt;
    // Without counters the two possible causes cannot be told apart, so the text names both. This
    // test also has to precede the uses of uart below.
    if (!uart)
        return std::string(
            "Either the build predates Tarvik commit 9c04f6b, which grew the poll's leading "
            "global settings block from 8 bytes to 10 and so shifts the whole frame two bytes "
            "left, or no valid frame is reaching the XU316 from the SHARC and its shared UART "
            "buffer is still zeroed. Every 1.6 build reports firmware version 1.6.0 "
            "identically, so the version alone cannot tell you - and this build predates the "
            "UART Rx counters, which would.");
    // One accepted frame is enough to show that the link works, so this comes before the rejected
    // count: 12 accepted and 3 rejected still points to the offset.
    if (uart->accepted > 0)
        return fmt::format(
            "The XU316 has accepted {} frames off the UART, so the link is working and the "
            "frame is being read at the wrong offset: this build predates Tarvik commit "
            "9c04f6b, which grew the poll's leading global settings block from 8 bytes to 10 "
            "and so shifts the whole frame two bytes left.",
            uart->accepted);
    if (uart->rejected > 0) {
        // The expected magic is C1 AF, so a last rejected frame that began AF C1 has its two bytes
        // swapped and gets the extra remark. Both bytes have to match.
        const bool reversed = uart->last_rejected[0] == 0xAF && uart->last_rejected[1] == 0xC1;
        return fmt::format(
            "The XU316 has rejected {} frames off the UART and accepted none, so the SHARC is "
            "transmitting but the two ends disagree on the bit rate, the framing or the magic "
            "word. The last rejected frame began {:02X} {:02X}{}.",
            uart->rejected, uart->last_rejected[0], uart->last_rejected[1],
            reversed ? " - the magic word byte-reversed, which this pair of repos has shipped "
                       "before"
                     : "");
    }
    // Both counters are zero here, as the two tests above have returned for anything else.
    return std::string(
        "Nothing is arriving over the UART at all: the XU316 has neither accepted nor rejected a "
        "frame, so the SHARC is not transmitting, or this board has no UART link.");
}

// The order of the calls is the order of the rows on the page. A null record leaves the dump
// unset, which the view shows as a missing response, while the five rows are always present.
WirePage wire_page(const PollLink& link, const TelemetryRecord* record) {
    WirePage page;
    page.rows.push_back(length_row(link));
    page.rows.push_back(frame_row(link));
    page.rows.push_back(uart_row(link));
    page.rows.push_back(
        text_row("Consecutive failures", fmt::format("{}", link.consecutive_failures),
                 link.consecutive_failures > 0 ? TextRole::Danger : TextRole::Default));
    page.rows.push_back(text_row("Successful polls", fmt::format("{}", link.successful_polls)));
    if (record != nullptr)
        page.dump = poll_response_dump(record->response);
    return page;
}

} // namespace merovane::screen::telemetry
