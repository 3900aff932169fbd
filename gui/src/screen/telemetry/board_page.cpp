/*
 * Presents the board's encoder version, bootstreams and calibration as text rows.
 * connect_diagnostics_from first flattens the protocol's connect summary into small numeric codes,
 * and board_page later turns those codes into words, so both ends must agree on them: 0 and 1 for
 * the two named cases, 2 for the rest. The calibration is carried along as given, and
 * calibration_slot finds the entry that belongs to each output channel.
 */
#include "gui/screen/telemetry/board_page.h"

#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

// A missing version and version 0 are different answers: only an empty optional reads as never
// programmed, while 0 is a real setting.
std::string encoder_text(const std::optional<std::uint8_t>& version) {
    if (!version)
        return "never programmed";
    if (*version == 0)
        return "0 (1:1)";
    if (*version == 1)
        return "1 (2:1)";
    return fmt::format("{} (unrecognised)", *version);
}

// The code is one below the bootstream's number, so 0 reads "1". The value 2 means unreadable, not
// bootstream 2.
std::string active_bootstream_text(std::uint8_t active) {
    if (active == 0)
        return "1";
    if (active == 2)
        return "unreadable";
    return "2";
}

TelemetryText boot_meta_text(std::uint8_t state) {
    if (state == 0)
        return {"committed", TextRole::Default};
    if (state == 1)
        return {"legacy (migrated on the next ADSP boot)", TextRole::Default};
    return {"unreadable (the page's two verification reads disagreed)", TextRole::Danger};
}

std::string bootstream_text(const BootstreamInfo& b) {
    return fmt::format("v{}.{}   ({})", b.major, b.minor,
                       b.crc_valid ? "CRC valid" : "CRC not valid");
}

std::string volts_text(float volts) {
    if (volts == 0.0F)
        return "never measured";
    return fmt::format("{:.3f} V", volts);
}

} // namespace

ConnectDiagnostics connect_diagnostics_from(const dsp_protocol::ConnectSummary& summary,
                                            const BoardCalibration& calibration) {
    using dsp_protocol::ActiveBootstream;
    using dsp_protocol::BootMetaState;
    const dsp_protocol::BootMeta& meta = summary.boot_meta;
    ConnectDiagnostics d;
    d.calibration = calibration;
    d.bootstream_1 = {meta.bootstream_1_crc_valid, meta.bootstream_1_version.major,
                      meta.bootstream_1_version.minor};
    d.bootstream_2 = {meta.bootstream_2_crc_valid, meta.bootstream_2_version.major,
                      meta.bootstream_2_version.minor};
    // Whatever is neither of the two named bootstreams becomes 2, which active_bootstream_text
    // shows as unreadable.
    d.active_bootstream = meta.active_bootstream == ActiveBootstream::Bootstream1   ? 0
                          : meta.active_bootstream == ActiveBootstream::Bootstream2 ? 1
                                                                                    : 2;
    // The same folding as above: a state other than Committed or Legacy becomes 2, which
    // boot_meta_text shows in the danger role.
    d.boot_meta = meta.state == BootMetaState::Committed ? 0
                  : meta.state == BootMetaState::Legacy  ? 1
                                                         : 2;
    d.encoder_version = summary.encoder_version;
    return d;
}

// Maps a channel number, counted from 1, to its index in the calibration arrays. Kestavo8 goes
// through pcb_stagger; other models are in plain order, so channel 3 uses slot 2. Channel 0 is not
// allowed, as the subtraction would wrap to a huge index.
std::size_t calibration_slot(dsp_protocol::Model model, std::size_t channel) {
    return model == dsp_protocol::Model::Kestavo8 ? pcb_stagger[channel - 1] : channel - 1;
}

BoardPage board_page(const ConnectDiagnostics& d, dsp_protocol::Model model) {
    BoardPage page;
    page.board_rows = {
        text_row("Encoder version", encoder_text(d.encoder_version)),
        text_row("Active bootstream", active_bootstream_text(d.active_bootstream)),
        TelemetryRow{"Boot metadata", {boot_meta_text(d.boot_meta)}, false},
        text_row("Bootstream 1", bootstream_text(d.bootstream_1)),
        text_row("Bootstream 2", bootstream_text(d.bootstream_2)),
    };
    const BoardCalibration& c = d.calibration;
    page.calibration_rows.push_back(
        text_row("FS voltage (domain 0)", volts_text(c.domain_0_full_scale)));
    const std::size_t outputs = model == dsp_protocol::Model::Kestavo8 ? 8 : 4;
    for (std::size_t n = 1; n <= outputs; ++n) {
        const std::size_t s = calibration_slot(model, n);
        // The per-channel voltage is looked up only when the flag says it was reported, so a
        // missing report is not mistaken for a zero that was never measured.
        const std::string fs = c.per_channel_full_scale ? volts_text(c.full_scale[s])
                                                        : "not reported by this firmware";
        // THD+N and DNR are held in tenths of a dB: a stored -1053 prints as -105.3 dB. The row is
        // labelled with the channel number n, but its figures come from slot s.
        page.calibration_rows.push_back(
            text_row(fmt::format("Channel {}", n),
                     fmt::format("H2 {}   H3 {}   THD+N {:.1f} dB   DNR {:.1f} dB   FS {}", c.h2[s],
                                 c.h3[s], static_cast<double>(c.thd_n[s]) / 10.0,
                                 static_cast<double>(c.dnr[s]) / 10.0, fs)));
    }
    return page;
}

} // namespace merovane::screen::telemetry
