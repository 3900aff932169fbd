// Evaluating the open editor's stages and a channel's signal chain on the
// chart's grid: responses, the traces made of them, and their stability.
#pragma once

#include "dsp/fft_plans.h"
#include "dsp/fir_response.h"
#include "dsp/grid.h"
#include "dsp/response.h"
#include "gui/widget/chart/chain_input.h"
#include "gui/widget/chart/chain_stability.h"
#include "gui/widget/chart/side_by_side.h"
#include "gui/widget/chart/total_product.h"
#include "gui/widget/chart/trace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace merovane::chart {

// An input chain's response on a grid and the FIR delay it carries (samples).
struct ChainResponse {
    dsp::SharedSamples response;
    double delay = 0.0;
};

// The responses of the last two input chains, keyed by the whole chain (FIR
// taps by identity) and the grid's frequency array, so that editing an
// output does not re-evaluate its source inputs: one refresh looks up at
// most an output's two sources. Least recently used first; a hit moves to
// the back, a third chain drops the front one.
class ChainResponseCache {
public:
    static constexpr std::size_t capacity = 2;

    [[nodiscard]] const ChainResponse* find(const InputChain& chain, const dsp::Grid& grid);
    void insert(const InputChain& chain, const dsp::Grid& grid, ChainResponse response);
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        InputChain chain;
        std::shared_ptr<const std::vector<float>> frequencies;
        ChainResponse response;
    };
    std::vector<Entry> entries_;
};

// What one evaluation pass works with. `evaluations` counts every response
// actually computed (a stage cascade or a FIR sampling), so a
// refresh that reuses everything leaves it unchanged. An input chain found in
// `chain_cache` costs nothing.
struct ItemTraces;
struct Evaluator {
    const dsp::Grid& grid;
    dsp::FirSpectrumCache& fir_cache;
    ChainResponseCache& chain_cache;
    dsp::FftPlans& plans;
    std::uint64_t& evaluations;
    // The grid the last traces lie on, when `grid` replaced it: a row
    // unchanged since is evaluated at the points `grid` adds alone.
    const dsp::Grid* before = nullptr;
    // The open editor's rows as just evaluated: a chain's EQ stage equal to
    // the row at its place takes that row's response.
    const ItemTraces* items = nullptr;
    // shared_points(grid, *before), made when first needed.
    std::optional<std::vector<std::size_t>> shared{};
    // Runs independent evaluations, such as the rows of an EQ editor.
    RunSideBySide run = run_in_order;
    // `grid`, shared by the rows whose responses are left out until read;
    // made when first needed unless the caller keeps one across refreshes.
    std::shared_ptr<const dsp::Grid> grid_shared{};

    [[nodiscard]] const std::shared_ptr<const dsp::Grid>& shared_grid();

    // shared_points(grid, *before); `before` must be set.
    [[nodiscard]] const std::vector<std::size_t>& shared_with_before();

    [[nodiscard]] dsp::Response stage_response(const ChainStage& stage);
    // The response of the chain's EQ stage `index` already evaluated as the
    // editor's row, or none.
    [[nodiscard]] const dsp::Response* row_response(const ChainStage& stage,
                                                    std::size_t index) const;
    // The FIR's samples on the grid with its delay; none when disabled,
    // empty or not showable.
    [[nodiscard]] std::optional<dsp::FirGridSamples> fir_samples(const FirStage& fir);
    [[nodiscard]] ChainResponse input_chain_response(const InputChain& chain);
};

// A trace of `response` on `frequencies`.
[[nodiscard]] Trace make_trace(dsp::Response response,
                               const std::shared_ptr<const std::vector<float>>& frequencies,
                               Colour colour, bool enabled);

// A row's evaluated stage and the grid it was evaluated on, kept so an
// unchanged row is not evaluated again. Its trace is the one the chart holds
// (the row's entry of the last item traces), not a copy: rows are the bulk
// of an EQ chart's memory.
struct RowRecord {
    ChainStage stage;
    std::shared_ptr<const std::vector<float>> frequencies;
    StabilityEntry stability;
};

// Everything the open editor's items give the chart.
struct ItemTraces {
    std::vector<Trace> traces;
    std::optional<Trace> new_filter;
    StabilityReport stability;
    std::vector<RowRecord> row_cache; // EQ only
    // Per EQ row, how its trace relates to the previous one: the same
    // (kept), or the same values carried onto a grid that moved.
    TraceCarry carry;
};

// Item traces of the open editor. `row_cache` and `previous` are the row
// cache and the traces of the last item traces made for this editor: an EQ
// row whose stage is unchanged takes its trace from `previous`, as it is
// when it lies on the grid, or carried onto the grid from the one before.
[[nodiscard]] ItemTraces item_traces(Evaluator& eval, const ChainInput& input,
                                     const std::vector<RowRecord>& row_cache,
                                     const std::vector<Trace>& previous);
// The same, taking the records and traces it reuses out of `row_cache` and
// `previous` (left empty there) instead of copying them: a long list's rows
// are most of the chart's memory. A row evaluated afresh is made in the
// storage its trace in `previous` had.
[[nodiscard]] ItemTraces item_traces(Evaluator& eval, const ChainInput& input,
                                     std::vector<RowRecord>&& row_cache,
                                     std::vector<Trace>&& previous);

// Whether the chain plays nothing: an input by its flag; an output with a
// source when it is muted or all of its (at least one) source inputs are.
[[nodiscard]] bool chain_muted(const SignalChain& chain);

inline constexpr const char* spdif_bypass_label = "Signal chain: bypassed (S/PDIF output)";

// The chain's trace, its pure delays removed.
[[nodiscard]] Trace chain_trace(Evaluator& eval, const SignalChain& chain);

// Multiplies response[i] by exp(sign j 2 pi f_i d / fs).
void rotate_by_delay(dsp::Response& response, const std::vector<float>& frequencies,
                     double delay_samples, double fs, double sign);

} // namespace merovane::chart
