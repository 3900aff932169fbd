/*
 * Builds the rows for cycle use, chip temperature and fault counters from one ADSP record.
 * dsp_health_page sets the cycles against the budget from telemetry_block_budget, then sends each
 * counter through counter_row to fault_counter_value, which judges it against a baseline captured
 * earlier. A counter's index is the link between its value, its description and its baseline, so
 * these must keep the same order.
 */
#include "gui/screen/telemetry/dsp_health_page.h"

#include "gui/screen/telemetry/text_formats.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

// This entry is a bitmask, so it is shown in hex and is not compared with the baseline; a
// difference between two masks would mean nothing.
constexpr std::size_t last_sport_error = 2;
// This count arrives in its own optional field and not in block_c, so it also has its own baseline
// field and its own baseline state.
constexpr std::size_t lock_losses = 8;

struct CounterText {
    std::string_view label;
    std::string_view description;
};

constexpr std::array<CounterText, 9> counter_texts = {{
    {"Overruns", "Rx blocks arrived faster than the main loop consumed them"},
    {"SPORT errors", "SPORT hardware error events, plus Tx/Rx phase-wait timeouts"},
    {"Last SPORT error", "Hardware error bitmask of the most recent SPORT error, not a count"},
    {"Accelerator faults",
     "FIR/IIR accelerator completion timeouts, queue failures and bad events"},
    {"Biquad resets", "Biquad state zeroed after diverging (NaN, infinite or huge)"},
    {"Unknown commands", "Unrecognised SPI command or parameter bytes"},
    {"Biquad nudges", "Biquad poles nudged inside the unit circle at profile parse, the profile "
                      "as designed being unrealisable in float32"},
    {"Profiles rejected", "Profiles refused for exceeding a pool or task-count limit"},
    {"S/PDIF lock losses", "S/PDIF receiver loss-of-lock events; each one arms a 100 ms mute "
                           "hold-off in the DSP"},
}};

TelemetryRow counter_row(std::size_t index, std::uint8_t value,
                         const FaultCounterBaseline& baseline) {
    const CounterText& text = counter_texts[index];
    return TelemetryRow{std::string(text.label),
                        {fault_counter_value(index, value, baseline),
                         {std::string(text.description), TextRole::Muted}},
                        false};
}

} // namespace

// Cycles available for one block of 512 samples at a 1 GHz clock. At 96 kHz this is
// 512,000,000,000 / 96,000 = 5,333,333, and at 192 kHz 2,666,666, fractions dropped. The product
// needs 64 bits, though the quotient fits in 32.
std::uint32_t telemetry_block_budget(bool rate_192k) {
    constexpr std::uint64_t clock_hz = 1'000'000'000;
    return static_cast<std::uint32_t>(clock_hz * 512 / (rate_192k ? 192'000 : 96'000));
}

TelemetryText fault_counter_value(std::size_t index, std::uint8_t value,
                                  const FaultCounterBaseline& baseline) {
    if (index == last_sport_error)
        return {fmt::format("0x{:02X}", value), TextRole::Default};
    // A baseline taken without a lock-loss count still serves the other counters, but for lock
    // losses it counts as no baseline.
    const bool has_baseline = index == lock_losses ? baseline.state == BaselineState::WithLockLoss
                                                   : baseline.state != BaselineState::None;
    if (!has_baseline)
        return {fmt::format("{}   (no baseline yet)", value), TextRole::Default};
    const std::uint8_t base =
        index == lock_losses ? baseline.lock_losses : baseline.counters[index];
    // Equality also covers a counter that went round by exactly 256, which cannot be told from one
    // that did not move.
    if (value == base)
        return {fmt::format("{}   (unchanged since opened)", value), TextRole::Default};
    // The counters wrap at 255, so the change is taken modulo 256.
    const auto delta = static_cast<std::uint8_t>(value - base);
    // With a base of 250 and a value of 4, the narrowing cast turns -246 into 10, so the row reads
    // +10 and not a negative change.
    return {fmt::format("{}   (+{} since opened)", value, delta), TextRole::Danger};
}

DspHealthPage dsp_health_page(const dsp_protocol::ADSPData& adsp,
                              const FaultCounterBaseline& baseline) {
    DspHealthPage page;
    // 5,600,000 cycles at 96 kHz show as 105.0% of the budget. The danger role below compares the
    // whole cycle counts and not the rounded percentage, so a tiny overrun can read 100.0% and
    // still be marked.
    const std::uint32_t budget = telemetry_block_budget(adsp.rate_192k);
    const float percent =
        static_cast<float>(adsp.total_cycles) / static_cast<float>(budget) * 100.0F;
    page.cycle_rows = {
        text_row("Block number", fmt::format("{}", adsp.block_number)),
        text_row("Sampling rate", adsp.rate_192k ? "192kHz" : "96kHz"),
        text_row("Total cycles",
                 fmt::format("{} / {} ({:.1f}% of budget)", format_thousands(adsp.total_cycles),
                             format_thousands(budget), percent),
                 adsp.total_cycles > budget ? TextRole::Danger : TextRole::Default),
        text_row("FIR accelerator", format_thousands(adsp.fir_cycles)),
        text_row("IIR accelerator", format_thousands(adsp.iir_cycles)),
    };
    // The decoder keeps °C; the unit's raw figure is in exact 1/128 steps.
    const auto raw = static_cast<std::int32_t>(std::lround(adsp.chip_temperature * 128.0F));
    // Both figures come from the rounded raw value, so they always agree: 45.5 °C gives raw 5824,
    // and 5824 / 128 is 45.5 again.
    page.temperature_rows = {
        text_row("Chip temperature",
                 fmt::format("{:.1f} °C   (raw {})", static_cast<float>(raw) / 128.0F, raw)),
    };
    // The position in block_c is used directly as the counter index, so block_c must not outgrow
    // the description table or run into the lock-loss entry.
    for (std::size_t i = 0; i < adsp.block_c.size(); ++i)
        page.fault_rows.push_back(counter_row(i, adsp.block_c[i], baseline));
    // Without a reported count the row is left out, since a zero would claim that no lock was
    // lost.
    if (adsp.lockloss_count)
        page.fault_rows.push_back(counter_row(lock_losses, *adsp.lockloss_count, baseline));
    return page;
}

} // namespace merovane::screen::telemetry
