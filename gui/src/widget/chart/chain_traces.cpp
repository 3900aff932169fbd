#include "gui/widget/chart/chain_traces.h"

#include "base/panic.h"
#include "dsp/numeric.h"
#include "gui/widget/chart/trace_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace merovane::chart {
namespace {

void multiply(dsp::Response& product, const dsp::Response& factor) {
    const std::size_t n = std::min(product.size(), factor.size());
    for (std::size_t i = 0; i < n; ++i)
        product[i] *= factor[i];
}

void multiply(dsp::Response& product, const std::vector<std::complex<double>>& factor,
              std::size_t count) {
    const std::size_t n = std::min({product.size(), factor.size(), count});
    for (std::size_t i = 0; i < n; ++i)
        product[i] *= factor[i];
}

double gain_factor(float gain_db, bool inverted) {
    const double g = std::pow(10.0, static_cast<double>(gain_db) / 20.0);
    return inverted ? -g : g;
}

double rate_hz(const dsp::Grid& grid) {
    return dsp::sample_rate_hz(grid.rate());
}

} // namespace

const ChainResponse* ChainResponseCache::find(const InputChain& chain, const dsp::Grid& grid) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->frequencies == grid.frequencies() && it->chain == chain) {
            std::rotate(it, it + 1, entries_.end());
            return &entries_.back().response;
        }
    }
    return nullptr;
}

void ChainResponseCache::insert(const InputChain& chain, const dsp::Grid& grid,
                                ChainResponse response) {
    if (entries_.size() == capacity)
        entries_.erase(entries_.begin());
    entries_.push_back({chain, grid.frequencies(), std::move(response)});
}

dsp::Response Evaluator::stage_response(const ChainStage& stage) {
    ++evaluations;
    return dsp::cascade_response(stage.sections, grid);
}

const dsp::Response* Evaluator::row_response(const ChainStage& stage, std::size_t index) const {
    if (!items || index >= items->row_cache.size() || index >= items->traces.size())
        return nullptr;
    const Trace& row = items->traces[index];
    if (row.pending || row.frequencies != grid.frequencies() ||
        !(items->row_cache[index].stage == stage))
        return nullptr;
    return &row.response;
}

namespace {

// Only reads its arguments: rows are moved side by side.
Trace moved_row_trace(const ChainStage& stage, const dsp::Grid& grid,
                      const std::vector<std::size_t>& shared, const Trace& on_before,
                      Colour colour) {
    Trace trace;
    trace.response =
        dsp::cascade_response_reusing(stage.sections, grid, shared, on_before.response);
    // The dB and degrees follow only where they were held.
    if (has_db_phase(on_before) && !on_before.response.empty()) {
        dsp::DbPhase db_phase = dsp::response_to_db_phase_reusing(
            trace.response, shared, on_before.magnitude_db, on_before.phase_deg);
        trace.magnitude_db = std::move(db_phase.magnitude_db);
        trace.phase_deg = std::move(db_phase.phase_deg);
    }
    trace.frequencies = grid.frequencies();
    trace.colour = colour;
    trace.enabled = stage.enabled;
    return trace;
}

// How a row's trace on the grid before becomes its trace on `grid` in
// place: the points that moved to another index (ahead: read from a later
// index; behind: from an earlier one) and the new points, which are
// evaluated. A view change keeps every row's buffers this way, however few
// points the grids share and whatever their sizes.
struct GridPatch {
    std::vector<std::size_t> ahead;
    std::vector<std::size_t> behind;
    dsp::GatheredPoints fresh;
    const std::vector<std::size_t>* shared = nullptr;
    std::size_t before_size = 0;
};

// None when `shared` does not cover the grid.
std::optional<GridPatch> grid_patch(const dsp::Grid& grid, const std::vector<std::size_t>& shared,
                                    std::size_t before_size) {
    const std::size_t size = grid.size();
    if (shared.size() < size)
        return std::nullopt;
    GridPatch patch;
    patch.shared = &shared;
    patch.before_size = before_size;
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t j = shared[i];
        if (j == i)
            continue;
        if (j == dsp::no_shared_point)
            fresh.push_back(i);
        else
            (j > i ? patch.ahead : patch.behind).push_back(i);
    }
    // Gathered once for all the rows patched.
    patch.fresh = dsp::gather_points(grid, std::move(fresh));
    return patch;
}

// Moves values within `v` as `patch` says, `v` holding the values on the
// grid before and left `size` long. The shared points ascend, so reading
// ahead in ascending order and behind in descending order never reads a
// place already written. Within the capacity the buffer already has, this
// allocates nothing.
template <class T>
void shift_in_place(std::vector<T>& v, const GridPatch& patch, std::size_t size) {
    const auto& shared = *patch.shared;
    if (v.size() < size)
        v.resize(size);
    for (const std::size_t i : patch.ahead)
        v[i] = v[shared[i]];
    for (auto it = patch.behind.rbegin(); it != patch.behind.rend(); ++it)
        v[*it] = v[shared[*it]];
    v.resize(size);
}

// `trace`, a row's trace on the grid before, made its trace on `grid` in
// place: only the new points are evaluated, and their dB and degrees only
// when the trace holds those. False, with the trace untouched, when its
// response does not span the grid before.
bool patch_row_trace(Trace& trace, const ChainStage& stage, const dsp::Grid& grid,
                     const GridPatch& patch, Colour colour) {
    const std::size_t n = grid.size();
    const std::size_t m = patch.before_size;
    if (trace.response.size() != m)
        return false;
    const bool with_db_phase = m > 0 && has_db_phase(trace);
    shift_in_place(trace.response, patch, n);
    if (with_db_phase) {
        shift_in_place(trace.magnitude_db, patch, n);
        shift_in_place(trace.phase_deg, patch, n);
        dsp::cascade_response_into(stage.sections, patch.fresh, trace.response, trace.magnitude_db,
                                   trace.phase_deg);
    } else {
        drop_db_phase(trace);
        dsp::cascade_response_into(stage.sections, patch.fresh, trace.response);
    }
    trace.frequencies = grid.frequencies();
    trace.colour = colour;
    trace.enabled = stage.enabled;
    return true;
}

} // namespace

const std::shared_ptr<const dsp::Grid>& Evaluator::shared_grid() {
    if (!grid_shared || grid_shared->frequencies() != grid.frequencies())
        grid_shared = std::make_shared<const dsp::Grid>(grid);
    return grid_shared;
}

const std::vector<std::size_t>& Evaluator::shared_with_before() {
    if (!shared)
        shared = dsp::shared_points(grid, *before);
    return *shared;
}

std::optional<dsp::FirGridSamples> Evaluator::fir_samples(const FirStage& fir) {
    if (!fir.enabled || fir.size() == 0)
        return std::nullopt;
    ++evaluations;
    return dsp::sample_fir_spectrum(fir_cache, fir.taps, fir.size(), grid, plans);
}

ChainResponse Evaluator::input_chain_response(const InputChain& chain) {
    if (const ChainResponse* hit = chain_cache.find(chain, grid))
        return *hit;
    dsp::Response h(grid.size(), {gain_factor(chain.gain_db, chain.inverted), 0.0});
    for (std::size_t k = 0; k < chain.eq.size(); ++k) {
        const ChainStage& stage = chain.eq[k];
        if (!stage.enabled)
            continue;
        if (const dsp::Response* known = row_response(stage, k))
            multiply(h, *known);
        else
            multiply(h, stage_response(stage));
    }
    double delay = 0.0;
    if (auto fir = fir_samples(chain.fir)) {
        multiply(h, *fir->samples, fir->count);
        delay = fir->estimated_delay;
    }
    ChainResponse result{std::make_shared<const dsp::Response>(std::move(h)), delay};
    chain_cache.insert(chain, grid, result);
    return result;
}

Trace make_trace(dsp::Response response,
                 const std::shared_ptr<const std::vector<float>>& frequencies, Colour colour,
                 bool enabled) {
    Trace trace;
    dsp::DbPhase db_phase = dsp::response_to_db_phase(response);
    trace.response = std::move(response);
    trace.magnitude_db = std::move(db_phase.magnitude_db);
    trace.phase_deg = std::move(db_phase.phase_deg);
    trace.frequencies = frequencies;
    trace.colour = colour;
    trace.enabled = enabled;
    return trace;
}

void rotate_by_delay(dsp::Response& response, const std::vector<float>& frequencies,
                     double delay_samples, double fs, double sign) {
    const std::size_t n = std::min(response.size(), frequencies.size());
    const double w = sign * 2.0 * std::numbers::pi * delay_samples / fs;
    for (std::size_t i = 0; i < n; ++i)
        response[i] *= std::polar(1.0, w * static_cast<double>(frequencies[i]));
}

namespace {

// Whether `trace` lies on the grid `eval.grid` replaced, at the same rate.
bool moved_on(const Evaluator& eval, const Trace& trace) {
    return eval.before && eval.before->rate() == eval.grid.rate() &&
           trace.frequencies == eval.before->frequencies();
}

// Rows a refresh evaluates are handed out in groups only when there are
// enough of them to outweigh starting the groups.
constexpr std::size_t most_row_groups = 8;
constexpr std::size_t least_rows_for_groups = 16;

// A row whose stage changed, its response left to whoever reads it, in the
// storage of `reused` (its trace before, whatever it held).
Trace fresh_row_trace(Trace reused, const ChainStage& stage,
                      const std::shared_ptr<const dsp::Grid>& grid, Colour colour) {
    defer_response(reused, std::make_shared<const std::vector<dsp::Section>>(stage.sections), grid);
    reused.label.reset();
    reused.colour = colour;
    reused.enabled = stage.enabled;
    return reused;
}

// A row left out on the grid before, left out on `grid`: nothing to work out.
Trace moved_pending_row(Trace trace, const std::shared_ptr<const dsp::Grid>& grid, Colour colour,
                        bool enabled) {
    trace.pending->grid = grid;
    trace.frequencies = grid->frequencies();
    trace.colour = colour;
    trace.enabled = enabled;
    return trace;
}

ItemTraces eq_traces(Evaluator& eval, const EqChainInput& input, std::vector<RowRecord>& row_cache,
                     std::vector<Trace>& previous) {
    ItemTraces out;
    EqStabilityReport report;
    const auto& freqs = eval.grid.frequencies();
    const std::size_t rows = input.rows.size();
    enum class Source : std::uint8_t { Kept, Moved, Fresh };
    std::vector<Source> sources(rows, Source::Fresh);
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < rows; ++i) {
        const ChainStage& stage = input.rows[i];
        const bool unchanged = i < row_cache.size() && i < previous.size() &&
                               row_cache[i].stage == stage &&
                               row_cache[i].frequencies == previous[i].frequencies;
        if (unchanged && previous[i].frequencies == freqs) {
            sources[i] = Source::Kept;
            continue;
        }
        // A new grid, mostly the old points: only the new ones are evaluated.
        if (unchanged && moved_on(eval, previous[i]))
            sources[i] = Source::Moved;
        // A row that left its values out only moves on, which is too little
        // work to hand to another thread.
        if (sources[i] != Source::Moved || !previous[i].pending)
            work.push_back(i);
    }
    const std::vector<std::size_t>* shared = nullptr;
    std::optional<GridPatch> patch;
    if (std::find(sources.begin(), sources.end(), Source::Moved) != sources.end()) {
        shared = &eval.shared_with_before();
        // The rows that hold their values are patched where they lie: a step
        // of one filter moves a few points, a view change most of them. Rows
        // that left theirs out only move on.
        bool any_held = false;
        for (std::size_t i = 0; i < rows && !any_held; ++i)
            any_held = sources[i] == Source::Moved && !previous[i].pending;
        if (any_held)
            patch = grid_patch(eval.grid, *shared, eval.before->size());
    }

    // Each row's trace and stability depend on that row alone.
    out.traces.resize(rows);
    std::vector<StabilityEntry> fresh_stability(rows);
    const dsp::Grid& grid = eval.grid;
    const std::shared_ptr<const dsp::Grid>& shared_grid = eval.shared_grid();
    std::size_t moved_on_alone = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        if (sources[i] == Source::Moved && previous[i].pending) {
            out.traces[i] = moved_pending_row(std::move(previous[i]), shared_grid, item_colour(i),
                                              input.rows[i].enabled);
            ++moved_on_alone;
        }
    }
    for_each_side_by_side(
        work.size(), most_row_groups, least_rows_for_groups, eval.run, [&](std::size_t k) {
            const std::size_t i = work[k];
            const ChainStage& stage = input.rows[i];
            if (sources[i] == Source::Moved) {
                if (patch && patch_row_trace(previous[i], stage, grid, *patch, item_colour(i)))
                    out.traces[i] = std::move(previous[i]);
                else
                    out.traces[i] =
                        moved_row_trace(stage, grid, *shared, previous[i], item_colour(i));
                return;
            }
            fresh_stability[i] = stage_stability(stage, grid.rate());
            out.traces[i] = fresh_row_trace(i < previous.size() ? std::move(previous[i]) : Trace{},
                                            stage, shared_grid, item_colour(i));
        });
    eval.evaluations += work.size() + moved_on_alone;

    out.row_cache.reserve(rows);
    out.carry.kept.assign(rows, false);
    out.carry.moved.assign(rows, false);
    if (shared) {
        out.carry.before = eval.before->frequencies();
        out.carry.shared = *shared;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const ChainStage& stage = input.rows[i];
        switch (sources[i]) {
        case Source::Kept:
            out.row_cache.push_back(std::move(row_cache[i]));
            out.traces[i] = std::move(previous[i]);
            out.carry.kept[i] = true;
            break;
        case Source::Moved:
            // The record's stage equals the row's: only its grid moved on.
            out.row_cache.push_back(std::move(row_cache[i]));
            out.row_cache.back().frequencies = freqs;
            out.carry.moved[i] = true;
            break;
        case Source::Fresh:
            out.row_cache.push_back({stage, freqs, std::move(fresh_stability[i])});
            break;
        }
        report.rows.push_back(out.row_cache.back().stability);
    }
    if (input.new_filter) {
        out.new_filter =
            make_trace(eval.stage_response(*input.new_filter), freqs, new_filter_colour(), true);
        report.new_filter = stage_stability(*input.new_filter, eval.grid.rate());
    }
    out.stability = std::move(report);
    return out;
}

ItemTraces crossover_traces(Evaluator& eval, const CrossoverChainInput& input) {
    ItemTraces out;
    CrossoverStabilityReport report;
    const auto& freqs = eval.grid.frequencies();
    if (input.high_pass) {
        out.traces.push_back(make_trace(eval.stage_response(*input.high_pass), freqs,
                                        crossover_colour(0), input.high_pass->enabled));
        report.high_pass = stage_stability(*input.high_pass, eval.grid.rate());
    }
    if (input.low_pass) {
        out.traces.push_back(make_trace(eval.stage_response(*input.low_pass), freqs,
                                        crossover_colour(1), input.low_pass->enabled));
        report.low_pass = stage_stability(*input.low_pass, eval.grid.rate());
    }
    out.stability = std::move(report);
    return out;
}

ItemTraces fir_traces(Evaluator& eval, const FirChainInput& input) {
    ItemTraces out;
    out.stability = FirStabilityReport{};
    const auto& freqs = eval.grid.frequencies();
    // The editor shows the filter even while switched off.
    FirStage shown = input.fir;
    shown.enabled = true;
    if (auto fir = eval.fir_samples(shown)) {
        dsp::Response h(fir->samples->begin(),
                        fir->samples->begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(fir->count, fir->samples->size())));
        h.resize(eval.grid.size(), {0.0, 0.0});
        if (fir->estimated_delay != 0.0)
            rotate_by_delay(h, *freqs, fir->estimated_delay, rate_hz(eval.grid), 1.0);
        out.traces.push_back(
            make_trace(std::move(h), freqs, new_filter_colour(), input.fir.enabled));
    } else {
        Trace flat = unity_trace(freqs);
        flat.colour = new_filter_colour();
        // An empty filter passes the signal unchanged; one that cannot be
        // shown takes no part in the total.
        flat.enabled = input.fir.enabled && input.fir.size() == 0;
        out.traces.push_back(std::move(flat));
    }
    return out;
}

bool all_muted(const std::vector<InputChain>& inputs) {
    return std::all_of(inputs.begin(), inputs.end(), [](const InputChain& c) { return c.muted; });
}

} // namespace

ItemTraces item_traces(Evaluator& eval, const ChainInput& input,
                       const std::vector<RowRecord>& row_cache,
                       const std::vector<Trace>& previous) {
    if (!std::holds_alternative<EqChainInput>(input))
        return item_traces(eval, input, std::vector<RowRecord>{}, std::vector<Trace>{});
    std::vector<RowRecord> records = row_cache;
    std::vector<Trace> copy = previous;
    return item_traces(eval, input, std::move(records), std::move(copy));
}

ItemTraces item_traces(Evaluator& eval, const ChainInput& input, std::vector<RowRecord>&& row_cache,
                       std::vector<Trace>&& previous) {
    if (const auto* eq = std::get_if<EqChainInput>(&input))
        return eq_traces(eval, *eq, row_cache, previous);
    if (const auto* crossover = std::get_if<CrossoverChainInput>(&input))
        return crossover_traces(eval, *crossover);
    return fir_traces(eval, std::get<FirChainInput>(input));
}

bool chain_muted(const SignalChain& chain) {
    if (const auto* input = std::get_if<InputChain>(&chain))
        return input->muted;
    const auto& output = std::get<OutputChain>(chain);
    if (output.source == source_none)
        return false;
    return output.muted || (!output.inputs.empty() && all_muted(output.inputs));
}

Trace chain_trace(Evaluator& eval, const SignalChain& chain) {
    const auto& freqs = eval.grid.frequencies();
    const double fs = rate_hz(eval.grid);
    const bool muted = chain_muted(chain);
    if (const auto* input = std::get_if<InputChain>(&chain)) {
        const ChainResponse r = eval.input_chain_response(*input);
        dsp::Response h = *r.response;
        if (r.delay != 0.0)
            rotate_by_delay(h, *freqs, r.delay, fs, 1.0);
        Trace trace = make_trace(std::move(h), freqs, chain_colour(muted), true);
        trace.label = trace_label(255, muted);
        return trace;
    }
    const auto& output = std::get<OutputChain>(chain);
    if (output.spdif) {
        Trace flat = unity_trace(freqs);
        flat.colour = new_filter_colour();
        flat.enabled = false;
        flat.label = spdif_bypass_label;
        return flat;
    }
    dsp::Response h(eval.grid.size(), {0.0, 0.0});
    const bool every_input_muted = all_muted(output.inputs);
    std::optional<double> input_delay;
    for (const InputChain& input : output.inputs) {
        if (input.muted && !every_input_muted)
            continue;
        const ChainResponse r = eval.input_chain_response(input);
        const std::size_t n = std::min(h.size(), r.response->size());
        for (std::size_t i = 0; i < n; ++i)
            h[i] += (*r.response)[i];
        // A NaN delay never wins.
        if (!input_delay || std::isnan(*input_delay) || r.delay < *input_delay)
            input_delay = r.delay;
    }
    const double g = gain_factor(output.gain_db, output.inverted);
    for (auto& value : h)
        value *= g;
    for (std::size_t k = 0; k < output.eq.size(); ++k) {
        const ChainStage& stage = output.eq[k];
        if (!stage.enabled)
            continue;
        if (const dsp::Response* known = eval.row_response(stage, k))
            multiply(h, *known);
        else
            multiply(h, eval.stage_response(stage));
    }
    if (output.high_pass && output.high_pass->enabled)
        multiply(h, eval.stage_response(*output.high_pass));
    if (output.low_pass && output.low_pass->enabled)
        multiply(h, eval.stage_response(*output.low_pass));
    double fir_delay = 0.0;
    if (auto fir = eval.fir_samples(output.fir)) {
        multiply(h, *fir->samples, fir->count);
        fir_delay = fir->estimated_delay;
    }
    // The delay setting is a pure delay: adding it and removing it again
    // with the rest of the path's delay cancel, so only the inputs' and the
    // FIR's delays are rotated out (one rotation instead of two).
    const double removed = input_delay.value_or(0.0) + fir_delay;
    if (removed != 0.0)
        rotate_by_delay(h, *freqs, removed, fs, 1.0);
    Trace trace =
        make_trace(std::move(h), freqs, chain_colour(muted), output.source != source_none);
    trace.label = trace_label(output.source, muted);
    return trace;
}

} // namespace merovane::chart
