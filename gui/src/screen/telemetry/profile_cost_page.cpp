/*
 * Sets the predicted cost of a profile beside the cycles the device measured. profile_cost_page
 * runs the draft and the on-device estimate through load_verdict_table, which yields either a
 * reason why there is no cost or a full table from report_table. The measured part is added last
 * and depends on which inputs are present; its note tells the reader whether the measurement and
 * the prediction concern the same profile.
 */
#include "gui/screen/telemetry/profile_cost_page.h"

#include "gui/screen/telemetry/text_formats.h"

#include <fmt/format.h>
#include <limits>

namespace merovane::screen::telemetry {

namespace {

using sharc_cycles::LoadReport;
using sharc_cycles::Verdict;

// Adds without wrapping. The test subtracts from the maximum so that it cannot overflow itself:
// with a at the maximum and b at 1, a is above maximum - 1 and the result stays at the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// Totals one field over all channels; the field is passed as a pointer to member, so taps,
// sections and bands share this loop and its saturation.
template <typename Summaries, typename Field>
std::uint64_t sum_of(const Summaries& channels, Field field) {
    std::uint64_t total = 0;
    for (const auto& channel : channels)
        total = saturating_add(total, channel.*field);
    return total;
}

// Engine names without an entry here are shown as they are.
std::string engine_display(std::string_view name) {
    if (name == "core")
        return "the core";
    if (name == "iira")
        return "the IIR accelerator";
    if (name == "fira")
        return "the FIR accelerator";
    return std::string(name);
}

TelemetryRow verdict_row(const LoadReport& report, Verdict verdict) {
    // Returns before any cycle figure is asked for, so a report that breaks a limit shows its
    // verdict without a percentage.
    if (verdict == Verdict::ExceedsLimit)
        return text_row("Verdict", std::string(sharc_cycles::to_string(verdict)), TextRole::Danger);
    // A worst case of 4,000,000 cycles in a budget of 5,000,000 reads 80.0%.
    const double percent =
        report.worst_case_cycles() / static_cast<double>(report.block_budget()) * 100.0;
    // Only Fits and LittleHeadroom have milder roles; a verdict that is neither falls through to
    // danger.
    const TextRole role = verdict == Verdict::Fits             ? TextRole::Default
                          : verdict == Verdict::LittleHeadroom ? TextRole::Warning
                                                               : TextRole::Danger;
    return text_row(
        "Verdict",
        fmt::format("{} ({:.1f}% of the block budget)", sharc_cycles::to_string(verdict), percent),
        role);
}

// The verdict decides the middle of the table: either the list of exceeded limits or the three
// cycle rows. The verdict row before it and the resource and engine rows after it are present in
// both cases.
LoadVerdictTable report_table(const LoadReport& report) {
    LoadVerdictTable table;
    const Verdict verdict = report.verdict();
    const std::uint64_t budget = report.block_budget();
    table.rows.push_back(verdict_row(report, verdict));
    if (verdict == Verdict::ExceedsLimit) {
        // All exceeded limits share one row, one text for each, stacked because the last argument
        // turns off the side-by-side layout.
        TelemetryRow limits{"Exceeded limits", {}, false};
        for (const auto& limit : report.exceeded_limits())
            limits.value.push_back(
                {fmt::format("{}: {} of {} {} ({})", limit.label, format_thousands(limit.used),
                             format_thousands(limit.limit), limit.unit, limit.source),
                 TextRole::Danger});
        table.rows.push_back(std::move(limits));
    } else {
        const double worst = report.worst_case_cycles();
        table.rows.push_back(
            text_row("Worst case", fmt::format("{} of {} cycles, with the model's {:.0f}% margin",
                                               format_cycles(worst), format_thousands(budget),
                                               report.max_margin * 100.0)));
        table.rows.push_back(
            text_row("Nominal", fmt::format("{} cycles, before the margin",
                                            format_cycles(report.worst_nominal_cycles()))));
        // The subtraction is done in double so that it can go below zero: a budget of 5,000,000
        // and a worst case of 5,200,000 leave -200,000, where unsigned arithmetic would wrap to a
        // huge number.
        table.rows.push_back(
            text_row("Headroom",
                     fmt::format("{} cycles", format_cycles(static_cast<double>(budget) - worst))));
    }
    using sharc_cycles::ChannelSummary;
    table.rows.push_back(text_row(
        "FIR taps", fmt::format("{} input, {} output",
                                format_thousands(sum_of(report.inputs, &ChannelSummary::taps)),
                                format_thousands(sum_of(report.outputs, &ChannelSummary::taps)))));
    table.rows.push_back(
        text_row("Biquad sections",
                 fmt::format("{} input, {} output",
                             format_thousands(sum_of(report.inputs, &ChannelSummary::sections)),
                             format_thousands(sum_of(report.outputs, &ChannelSummary::sections)))));
    // Inputs and outputs are merged into one figure here, so the last addition has to saturate as
    // well as the two sums.
    table.rows.push_back(
        text_row("Bands used",
                 format_thousands(saturating_add(sum_of(report.inputs, &ChannelSummary::bands),
                                                 sum_of(report.outputs, &ChannelSummary::bands)))));
    table.rows.push_back(text_row("Limited by", limiting_engine_text(report)));
    table.engine_rows = {
        text_row("Core", format_cycles(report.core.total())),
        text_row("IIR accelerator", format_cycles(report.iira.total())),
        text_row("FIR accelerator", format_cycles(report.fira.total())),
    };
    return table;
}

// True only for a report that lists constants not taken from the bench. An estimate that holds a
// reason instead of a report has no figures to qualify, so it gives false.
bool rests_on_estimates(const LoadEstimate& estimate) {
    const auto* report = std::get_if<LoadReport>(&estimate);
    return report != nullptr && !report->non_bench_constants.empty();
}

} // namespace

std::string_view to_string(CostUnavailable reason) {
    switch (reason) {
    case CostUnavailable::DraftExceedsProfileLimit:
        return "cost unavailable: the draft exceeds a profile limit, so it is not a profile the "
               "device could be sent";
    case CostUnavailable::NoDevice:
        return "cost unavailable: this profile has no device behind it to have been written to";
    case CostUnavailable::StillBeingRead:
        return "cost unavailable: this profile is still being read from the device";
    case CostUnavailable::NoBlockBudget:
        return "cost unavailable: the profile carries a sampling rate the block budget cannot be "
               "derived from";
    }
    // Reached only by a value outside the named reasons, so the caller still gets a usable text.
    return "cost unavailable";
}

std::string limiting_engine_text(const LoadReport& report) {
    // Strictly greater only, so a tie names the earlier engine; the totals
    // are the engines' compensated sums.
    const sharc_cycles::Engine* kept = &report.core;
    // The running maximum starts at the core, so the core is named unless an accelerator beats it.
    double kept_total = report.core.total();
    for (const sharc_cycles::Engine* engine : {&report.iira, &report.fira}) {
        const double total = engine->total();
        // With totals of 900 for the core and 1,200 for both accelerators, the IIR accelerator
        // replaces the core and the FIR accelerator, being equal, does not replace it.
        if (total > kept_total) {
            kept = engine;
            kept_total = total;
        }
    }
    return engine_display(kept->name);
}

// Returns a table with either the unavailable text or rows, never both. The std::get at the end
// relies on the early return having dealt with the other alternative; it throws if the estimate
// does not hold a report.
LoadVerdictTable load_verdict_table(const LoadEstimate& estimate) {
    if (const auto* reason = std::get_if<CostUnavailable>(&estimate)) {
        LoadVerdictTable table;
        table.unavailable = TelemetryText{std::string(to_string(*reason)), TextRole::Muted};
        return table;
    }
    return report_table(std::get<LoadReport>(estimate));
}

// Both pointers may be null: no adsp means nothing has been measured, and no settings means the
// running profile is unknown.
ProfileCostPage profile_cost_page(const DspLoadEstimates& estimates,
                                  const dsp_protocol::ADSPData* adsp,
                                  const dsp_protocol::GlobalSettings* settings) {
    ProfileCostPage page;
    const std::string predicted = dsp_protocol::to_string(estimates.profile);
    page.intro = fmt::format(
        "What one audio block of {} costs, predicted from the profile and measured by the device. "
        "The prediction is an estimate: every figure below carries the model's margin.",
        predicted);
    // One estimate with unmeasured constants is enough to mark the whole page provisional.
    page.provisional =
        rests_on_estimates(estimates.draft) || rests_on_estimates(estimates.on_device);
    page.draft = load_verdict_table(estimates.draft);
    page.on_device = load_verdict_table(estimates.on_device);
    // The predictions are already in place by now, so they are shown even when there is no
    // measurement.
    if (adsp == nullptr) {
        page.measured_note = {std::string(nothing_measured_text), TextRole::Muted};
        return page;
    }
    page.measured_rows = std::vector<TelemetryRow>{
        text_row("Total cycles", format_thousands(adsp->total_cycles)),
        text_row("FIR accelerator", format_thousands(adsp->fir_cycles)),
        text_row("IIR accelerator", format_thousands(adsp->iir_cycles)),
    };
    // The measured rows stay on the page in each of these cases; only the note changes, saying how
    // far they can be compared with the prediction.
    if (settings == nullptr) {
        page.measured_note = {"The device has not reported which profile it is running.",
                              TextRole::Muted};
    } else if (settings->active_profile == estimates.profile) {
        page.measured_note = {
            fmt::format("The device is running {}, so these are what the On device prediction "
                        "above describes. The draft is only comparable once it has been saved.",
                        dsp_protocol::to_string(settings->active_profile)),
            TextRole::Muted};
    } else {
        // The only note in the warning role, because here the two sets of figures look comparable
        // but belong to different profiles.
        page.measured_note = {
            fmt::format("The device is running {}, not {}, so these are the cost of a different "
                        "profile and cannot be compared with the prediction above.",
                        dsp_protocol::to_string(settings->active_profile), predicted),
            TextRole::Warning};
    }
    return page;
}

} // namespace merovane::screen::telemetry
