/*
 * Keeps a trace's complex response and the dB and phase derived from it in step, and supplies the
 * curves' colours and labels. A response can be put off: its sections and grid wait in the trace
 * until resolve_response works them out, which derive_db_phase does before converting. The derived
 * arrays can be dropped and made again as long as the response stays.
 */
#include "gui/widget/chart/trace.h"

#include "dsp/response.h"

#include <fmt/format.h>
#include <string_view>

namespace merovane::chart {
namespace {

constexpr Colour rgb(int r, int g, int b, float alpha = 1.0F) {
    // Maps 0 to 255 onto 0 to 1: a channel of 153 becomes 0.6.
    return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
            static_cast<float>(b) / 255.0F, alpha};
}

constexpr std::array<Colour, 5> palette{rgb(255, 30, 30), rgb(233, 88, 16), rgb(214, 153, 0),
                                        rgb(63, 137, 150), rgb(54, 163, 231)};

constexpr std::array<std::string_view, 4> source_names{"Left input", "Right input", "Left + Right",
                                                       "no source"};

} // namespace

void defer_response(Trace& trace, std::shared_ptr<const std::vector<dsp::Section>> sections,
                    std::shared_ptr<const dsp::Grid> grid) {
    trace.response.clear();
    trace.magnitude_db.clear();
    trace.phase_deg.clear();
    // Read before the grid is moved into the pending record below.
    trace.frequencies = grid->frequencies();
    trace.pending = PendingResponse{std::move(sections), std::move(grid)};
}

void resolve_response(Trace& trace) {
    if (!trace.pending)
        return;
    // The local takes over the sections and grid, so they stay alive after the trace lets go of
    // its record.
    const PendingResponse pending = std::move(*trace.pending);
    trace.pending.reset();
    dsp::cascade_response_into(*pending.sections, *pending.grid, trace.response);
}

bool has_db_phase(const Trace& trace) {
    // A deferred trace has an empty response, which the next test would take for complete.
    if (trace.pending)
        return false;
    // Without a response there is nothing to derive, so dB set directly, as for a unity curve,
    // count as complete and are left alone.
    return trace.response.empty() || (trace.magnitude_db.size() == trace.response.size() &&
                                      trace.phase_deg.size() == trace.response.size());
}

void derive_db_phase(Trace& trace) {
    resolve_response(trace);
    if (!has_db_phase(trace))
        dsp::response_to_db_phase_into(trace.response, trace.magnitude_db, trace.phase_deg);
}

void drop_db_phase(Trace& trace) {
    // With no response to derive them from, dropped values could not be made again.
    if (trace.response.empty())
        return;
    trace.magnitude_db.clear();
    trace.phase_deg.clear();
}

bool compare_trace(const Trace& a, const Trace& b) {
    if (a.pending.has_value() != b.pending.has_value())
        return false;
    // Sharing one list settles equality without comparing the sections.
    if (a.pending && !(a.pending->sections == b.pending->sections ||
                       *a.pending->sections == *b.pending->sections))
        return false;
    // Dropped dB must not make equal curves differ, so they count only when both sides hold them.
    const bool both_hold = has_db_phase(a) && has_db_phase(b);
    return a.response == b.response &&
           (!both_hold || (a.magnitude_db == b.magnitude_db && a.phase_deg == b.phase_deg)) &&
           a.label == b.label && a.colour == b.colour && a.enabled == b.enabled &&
           a.frequencies == b.frequencies;
}

Colour item_colour(std::size_t index) {
    // Colours repeat after the fifth: index 5 gives the first again.
    return palette[index % palette.size()];
}
Colour new_filter_colour() {
    return rgb(66, 146, 198);
}
Colour chain_colour(bool muted) {
    return rgb(232, 224, 208, muted ? 0.45F : 0.85F);
}
Colour total_colour() {
    return rgb(66, 146, 198);
}
Colour crossover_colour(std::uint8_t side) {
    return side == 1 ? palette[2] : palette[0];
}

std::string trace_label(std::uint8_t source, bool muted) {
    std::string text = "Signal chain";
    // 255 leaves the bare label; source 2 when muted gives "Signal chain: Left + Right, muted".
    if (source != 255) {
        // Sources past the table do not occur; they read as no source.
        const std::string_view name =
            source < source_names.size() ? source_names[source] : source_names[3];
        text = fmt::format("Signal chain: {}", name);
    }
    if (muted)
        text += ", muted";
    return text;
}

} // namespace merovane::chart
